#!/bin/sh
# Builds the libFuzzer targets with clang in the given build folder and runs each for a
# bounded time (default 30 s), seeded from the test fixtures. Exits non-zero on a crash.
#   tests/fuzz/run.sh BUILD_DIR [SECONDS]
set -eu
build=${1:?usage: run.sh BUILD_DIR [SECONDS]}
secs=${2:-30}
src=$(cd "$(dirname "$0")/../.." && pwd)
fixtures="$src/tests/fixtures"

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORBELUNE_FUZZ=ON -DORBELUNE_CONTENT=OFF -DORBELUNE_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_skeleton_json fuzz_atlas fuzz_emitter

seed() {  # seed NAME FILE... : a fresh seed folder with those files
  d="$build/fuzz/seeds/$1"
  rm -rf "$d"
  mkdir -p "$d"
  shift
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$d/"; done
  echo "$d"
}

status=0
for t in skeleton_json atlas emitter; do
  case $t in
    skeleton_json) seeds=$(seed $t "$fixtures"/skeleton/*.json) ;;
    atlas) seeds=$(seed $t "$fixtures"/skeleton/*.atlas) ;;
    emitter) seeds=$(seed $t "$fixtures"/particles/*.json) ;;
  esac
  corpus="$build/fuzz/corpus/$t"
  mkdir -p "$corpus" "$build/fuzz/artifacts"
  echo "== fuzz_$t for ${secs}s"
  if ! "$build/tests/fuzz/fuzz_$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
       -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/$t-" \
       "$corpus" "$seeds"; then
    echo "fuzz_$t: FAILED (see $build/fuzz/artifacts)"
    status=1
  fi
done
exit $status
