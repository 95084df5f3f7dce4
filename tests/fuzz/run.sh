#!/bin/sh
# Builds the libFuzzer targets with clang in the given build folder and runs them side by
# side for a bounded time (default 30 s), each seeded from the test fixtures or the demo
# content. Exits non-zero when one of them crashed; prints each one's executions.
#   tests/fuzz/run.sh BUILD_DIR [SECONDS] [TARGET...]
set -eu
build=${1:?usage: run.sh BUILD_DIR [SECONDS] [TARGET...]}
secs=${2:-30}
shift; [ $# -gt 0 ] && shift
targets=${*:-skeleton_json atlas emitter text_layout png_header script time_list}
src=$(cd "$(dirname "$0")/../.." && pwd)
fixtures="$src/tests/fixtures"

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORBELUNE_FUZZ=ON -DORBELUNE_CONTENT=OFF -DORBELUNE_BENCH=OFF >/dev/null
cmake --build "$build" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)

seed() {  # seed NAME FILE... : a fresh seed folder with those files
  d="$build/fuzz/seeds/$1"
  rm -rf "$d"
  mkdir -p "$d"
  shift
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$d/"; done
  echo "$d"
}

for t in $targets; do
  case $t in
    skeleton_json) seeds=$(seed $t "$fixtures"/skeleton/*.json) ;;
    atlas) seeds=$(seed $t "$fixtures"/skeleton/*.atlas) ;;
    emitter) seeds=$(seed $t "$fixtures"/particles/*.json) ;;
    text_layout)
      # One byte of layout options, then a few blocks: the fixtures and the story cut in pieces.
      seeds=$(seed $t)
      for f in "$fixtures"/text/*.txt; do { printf '\011'; cat "$f"; } > "$seeds/fixture_$(basename "$f")"; done
      for f in "$src"/content/text/*_text.txt; do
        [ -f "$f" ] || continue
        split -l 12 -a 3 "$f" "$seeds/story_$(basename "$f" .txt)_"
      done
      for f in "$seeds"/story_*; do { printf '\011'; cat "$f"; } > "$f.txt" && rm "$f"; done ;;
    png_header) seeds=$(seed $t "$fixtures"/*/*.png) ;;
    script)
      seeds=$(seed $t "$src"/tests/app/*.script)
      printf '100 touch began 10 10 2\n120 touch moved 20 20 2\n140 touch ended 20 20 2\n200 tap-name a\n300 tilt 0 1 0\n' > "$seeds/touch.txt"
      printf 'part:3:2\n' > "$seeds/until.txt" ;;
    time_list) seeds=$(seed $t); printf '0,100.5,2000' > "$seeds/times.txt" ;;
    *) echo "run.sh: no fuzz target '$t'"; exit 2 ;;
  esac
  maxlen=65536 leaks=1
  # The book stays built across inputs (its diagnostics pile up): no leak check, which
  # would otherwise scan the heap after every input; and short files, laid out quickly.
  [ "$t" = text_layout ] && maxlen=4096 leaks=0
  corpus="$build/fuzz/corpus/$t"
  mkdir -p "$corpus" "$build/fuzz/artifacts" "$build/fuzz/logs"
  echo "== fuzz_$t for ${secs}s"
  ( if "$build/tests/fuzz/fuzz_$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -detect_leaks="$leaks" \
         -max_len="$maxlen" -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/$t-" \
         "$corpus" "$seeds" > "$build/fuzz/logs/$t.log" 2>&1; then
      echo ok > "$build/fuzz/logs/$t.status"
    else
      echo failed > "$build/fuzz/logs/$t.status"
    fi ) &
done
wait

status=0
for t in $targets; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
  if [ "$(cat "$build/fuzz/logs/$t.status")" = ok ]; then
    echo "fuzz_$t: ${runs} executions, no crash"
  else
    echo "fuzz_$t: FAILED (see $build/fuzz/artifacts and $build/fuzz/logs/$t.log)"
    tail -40 "$build/fuzz/logs/$t.log"
    status=1
  fi
done
exit $status
