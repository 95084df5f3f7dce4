#!/usr/bin/env bash
# Reads the whole book headless twice with the same seed, in each language, and requires
# byte-identical traces and screenshots:
#   same_trace.sh ORBELUNE ASSETS SCRIPT_DIR
# With ONCE=FILE in the environment, it instead reads once in each language and writes the
# hashes of the two traces to FILE (CI compares those of two builds).
set -euo pipefail
bin=$1 assets=$2 scripts=$3
work=$(mktemp -d /tmp/orbelune-same-XXXXXX)
trap 'rm -rf "$work"' EXIT
read_once() {  # read_once OUT_DIR [options...]
  local out=$1
  shift
  mkdir -p "$out/shots"
  "$bin" --headless --assets "$assets" --seed 11 --autoplay --until page:20 --trace "$out/trace.jsonl" \
    --shot-at 5000,60000,200000 --shots "$out/shots" "$@" 2>/dev/null
}
if [ -n "${ONCE:-}" ]; then
  read_once "$work/en"
  read_once "$work/fr" --script "$scripts/french.script"
  for lang in en fr; do echo "$lang $(sha256sum < "$work/$lang/trace.jsonl" | cut -d' ' -f1)"; done > "$ONCE"
  exit 0
fi
for lang in en fr; do
  opts=()
  [ "$lang" = fr ] && opts=(--script "$scripts/french.script")
  read_once "$work/$lang-1" "${opts[@]}"
  read_once "$work/$lang-2" "${opts[@]}"
  grep -Eq '"ev":"page","f":[0-9]+,"id":"20"' "$work/$lang-1/trace.jsonl" || { echo "$lang: page 20 never showed"; exit 1; }
  cmp "$work/$lang-1/trace.jsonl" "$work/$lang-2/trace.jsonl" || { echo "$lang: the traces differ"; exit 1; }
  # Every line's time is the time of its frame, to the last printed digit.
  python3 - "$work/$lang-1/trace.jsonl" <<'PY' || exit 1
import json, re, sys
for n, line in enumerate(open(sys.argv[1]), 1):
    e = json.loads(line)
    printed = re.search(r'"t":([^,}]+)', line).group(1)
    if float(printed) != e['f'] * 1000 / 60 or printed != repr(e['f'] * 1000 / 60):
        print(f'line {n}: t {printed} is not the time of frame {e["f"]}'); sys.exit(1)
PY
  for shot in "$work/$lang-1/shots"/*.png; do
    cmp "$shot" "$work/$lang-2/shots/$(basename "$shot")" || { echo "$lang: $(basename "$shot") differs"; exit 1; }
  done
  echo "$lang: $(wc -l < "$work/$lang-1/trace.jsonl") trace lines and $(ls "$work/$lang-1/shots" | wc -l) screenshots the same twice"
done
if cmp -s "$work/en-1/trace.jsonl" "$work/fr-1/trace.jsonl"; then echo "the languages read the same"; exit 1; fi
