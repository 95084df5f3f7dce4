#!/usr/bin/env bash
# Reads the book headless with the demo assets and checks the trace:
#   read_book.sh ORBELUNE ASSETS TARGET_PAGE [--without FOLDER] [--sound EXT] [extra options...]
# The run must end as asked and show TARGET_PAGE. Normally it must also request no asset
# that is missing; with --without, the asset root lacks that folder (bad asset data must
# never stop the book) and missing files are expected. With --sound, every narration
# recording played is an EXT file and plays to its natural end.
set -euo pipefail
bin=$1 assets=$2 target=$3
shift 3
without=""
if [ "${1:-}" = "--without" ]; then without=$2; shift 2; fi
sound=""
if [ "${1:-}" = "--sound" ]; then sound=$2; shift 2; fi
work=$(mktemp -d /tmp/orbelune-read-XXXXXX)
trap 'rm -rf "$work"' EXIT
trace="$work/trace.jsonl"
root="$assets"
if [ -n "$without" ]; then
  root="$work/assets"
  mkdir "$root"
  for d in "$assets"/*; do [ "$(basename "$d")" = "$without" ] || ln -s "$d" "$root/"; done
fi
"$bin" --headless --assets "$root" --seed 7 --autoplay --until "page:$target" --trace "$trace" "$@" 2>/dev/null
grep -Eq "\"ev\":\"page\",\"f\":[0-9]+,\"id\":\"$target\"" "$trace" || { echo "page $target never showed"; exit 1; }
if [ -z "$without" ]; then
  missing=$(grep '"ev":"diag"' "$trace" | grep -E 'image missing|image sheet missing|cannot open|cannot read|cannot decode|cannot be read|cannot be decoded|font cannot|asset path refused| is missing|missing or no PNG|missing from the atlas|missing or unreadable|unreadable' || true)
  if [ -n "$missing" ]; then
    echo "assets requested but missing or unreadable:"
    echo "$missing" | sort -u | head -40
    exit 1
  fi
fi
if [ -n "$sound" ]; then
  vo=$(grep -c '"ev":"vo"' "$trace" || true)
  other=$(grep '"ev":"vo"' "$trace" | grep -vc "\.$sound\"" || true)
  ended=$(grep '"ch":1,' "$trace" | grep -Ec '"ev":"stop","f":[0-9]+,"natural":true' || true)
  [ "$vo" -gt 0 ] || { echo "no narration played"; exit 1; }
  [ "$other" -eq 0 ] || { echo "$other narration files are not .$sound"; exit 1; }
  [ "$ended" -ge "$vo" ] || { echo "only $ended of $vo narrations played to their end"; exit 1; }
  echo "$vo narrations, every one .$sound, every one to its end"
fi
echo "read to page $target${without:+ without $without}: $(grep -c '"ev":"page"' "$trace") pages shown"
