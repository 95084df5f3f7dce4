#!/usr/bin/env bash
# One seeded monkey run of the book, headless:
#   monkey.sh ORBELUNE MONKEY SEED LANG [--jumps] [--device WxH[@MODEL][:DPI]]
# MONKEY writes the script of random input for SEED; the book reads under it with
# autoplay. The run must end with exit 0 and no sanitizer report; without --jumps it
# must read on to page 20. A failing run keeps its script and says how to repeat it.
set -uo pipefail
bin=$1 monkey=$2 seed=$3 lang=$4
shift 4
jumps="" device=2048x1536@iPad
while [ $# -gt 0 ]; do
  case $1 in
    --jumps) jumps=1; shift ;;
    --device) device=$2; shift 2 ;;
    *) echo "monkey.sh: unknown option $1"; exit 2 ;;
  esac
done
# Content is 1536 high; its width follows the display's shape.
size=${device%%[@:]*}
width=$(awk -v w="${size%x*}" -v h="${size#*x}" 'BEGIN { printf "%.1f", 1536 * w / h }')
work=$(mktemp -d /tmp/orbelune-monkey-XXXXXX)
script="$work/script.txt" trace="$work/trace.jsonl" err="$work/stderr.txt"
if [ -n "$jumps" ]; then
  "$monkey" script --seed "$seed" --lang "$lang" --width "$width" --jumps --ms 90000 > "$script" || exit 1
  until=90000
else
  "$monkey" script --seed "$seed" --lang "$lang" --width "$width" --ms 600000 > "$script" || exit 1
  until=page:20
fi
"$bin" --headless --device "$device" --seed "$seed" --autoplay --script "$script" --until "$until" --trace "$trace" 2> "$err"
rc=$?
fail() {
  echo "monkey seed $seed ($lang, $device${jumps:+, page jumps}): $1"
  tail -30 "$err"
  echo "repeat: $bin --headless --device $device --seed $seed --autoplay --script $script --until $until --trace $trace"
  exit 1
}
[ $rc -eq 0 ] || fail "exit status $rc"
if grep -qE 'AddressSanitizer|UndefinedBehaviorSanitizer|LeakSanitizer|runtime error:' "$err"; then fail "sanitizer report"; fi
if [ -z "$jumps" ]; then
  grep -Eq '"ev":"page",("f":[0-9]+,)?"id":"20"' "$trace" || fail "page 20 never showed"
fi
echo "monkey seed $seed ($lang, $device${jumps:+, page jumps}): $(grep -c . "$script") script lines, $(grep -c '"ev":"touch"' "$trace") touches, $(grep -c '"ev":"page"' "$trace") pages shown, until $until"
rm -rf "$work"
