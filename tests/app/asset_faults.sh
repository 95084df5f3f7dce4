#!/usr/bin/env bash
# Reads the whole book from copies of the demo assets with one asset folder damaged:
#   asset_faults.sh ORBELUNE MONKEY ASSETS FOLDER [DAMAGE...]
# For each damage (every file of FOLDER missing, empty, cut in half, garbage, or of
# another format; all five unless given) the book must read on to page 20 and exit 0,
# with --trace and without, and the trace must hold a diagnostic that names a file of
# FOLDER. (Headless, an image is decoded only when it is drawn, for a capture; a sprite
# sheet cut in half keeps its header, so nothing reads far enough to notice.)
set -uo pipefail
bin=$1 monkey=$2 assets=$3 folder=$4
shift 4
kinds=${*:-missing empty truncated garbage wrong-format}
work=$(mktemp -d /tmp/orbelune-faults-XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
for kind in $kinds; do
  root="$work/$kind"
  mkdir -p "$root"
  for d in "$assets"/*; do [ "$(basename "$d")" = "$folder" ] || ln -s "$d" "$root/"; done
  cp -r "$assets/$folder" "$root/$folder"
  "$monkey" damage "$root/$folder" "$kind" >/dev/null || exit 1
  run() { "$bin" --headless --assets "$root" --seed 7 --autoplay --until page:20 "$@" 2>"$work/stderr.txt"; }
  report() {
    echo "$folder $kind: $1"
    grep -vE '^\[orbelune\]' "$work/stderr.txt" | tail -20
    status=1
  }
  trace="$work/$kind.jsonl"
  run --trace "$trace"; rc=$?
  if [ $rc -ne 0 ]; then report "exit status $rc with --trace"; continue; fi
  grep -Eq '"ev":"page",("f":[0-9]+,)?"id":"20"' "$trace" || { report "page 20 never showed"; continue; }
  named=$(grep '"ev":"diag"' "$trace" | grep -F -c "$folder/" || true)
  if [ "$named" -eq 0 ] && [ "$folder/$kind" != sprites/truncated ]; then
    report "no diagnostic names a file of $folder/"; continue
  fi
  run; rc=$?
  if [ $rc -ne 0 ]; then report "exit status $rc without --trace"; continue; fi
  if grep -qE 'AddressSanitizer|UndefinedBehaviorSanitizer|runtime error:' "$work/stderr.txt"; then report "sanitizer report"; continue; fi
  echo "$folder $kind: read to page 20, $named diagnostics name its files${named:+, e.g. $(grep '"ev":"diag"' "$trace" | grep -F "$folder/" | head -1 | cut -c1-160)}"
done
exit $status
