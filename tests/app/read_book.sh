#!/usr/bin/env bash
# Reads the book headless with the demo assets and checks the trace:
#   read_book.sh ORBELUNE ASSETS TARGET_PAGE [extra options...]
# The run must end as asked, show TARGET_PAGE, and request no asset that is missing.
set -euo pipefail
bin=$1 assets=$2 target=$3
shift 3
trace=$(mktemp /tmp/orbelune-read-XXXXXX.jsonl)
trap 'rm -f "$trace"' EXIT
"$bin" --headless --assets "$assets" --seed 7 --autoplay --until "page:$target" --trace "$trace" "$@"
grep -q "\"ev\":\"page\",\"id\":\"$target\"" "$trace" || { echo "page $target never showed"; exit 1; }
missing=$(grep '"ev":"diag"' "$trace" | grep -E 'image missing|image sheet missing|cannot open|cannot read|cannot decode|font cannot|asset path refused' || true)
if [ -n "$missing" ]; then
  echo "assets requested but missing or unreadable:"
  echo "$missing" | sort -u | head -40
  exit 1
fi
echo "read to page $target: $(grep -c '"ev":"page"' "$trace") pages shown"
