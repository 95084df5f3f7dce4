#!/usr/bin/env bash
# Frame times of a read in a real window under Xvfb, with each renderer:
#   tests/bench/window_bench.sh [ORBELUNE] [UNTIL] [OUT_DIR]
# ORBELUNE defaults to build/app/orbelune, UNTIL to page:4 (the first pages; page:20 for a
# whole read). The window is 1280 x 960 on a larger virtual screen. For each renderer it
# prints the per-page summary of --frame-stats (frame times in ms), the peak resident
# memory and the time from start to the first frame. Not part of CTest: it runs in real time.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${1:-build/app/orbelune}
until=${2:-page:4}
out=${3:-$(mktemp -d /tmp/orbelune-bench-XXXXXX)}
mkdir -p "$out"
command -v xvfb-run >/dev/null || { echo "window_bench: needs xvfb-run (package xvfb)"; exit 2; }

for renderer in software opengl; do
  stats="$out/$renderer.jsonl"
  SDL_RENDER_DRIVER=$renderer SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1600x1200x24" \
    /usr/bin/time -v -o "$out/$renderer.time" \
    "$bin" --device 1280x960@Desktop --seed 7 --autoplay --until "$until" --frame-stats "$stats" \
    >"$out/$renderer.log" 2>&1 || { echo "$renderer: the run failed (see $out/$renderer.log)"; continue; }
  peak=$(awk '/Maximum resident/ {print int($6 / 1024)}' "$out/$renderer.time")
  echo "== $renderer, until $until: peak memory $peak MB"
  python3 - "$stats" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if '"summary"' in l]
print(f"{'page':>6} {'frames':>7} {'p50':>7} {'p95':>7} {'p99':>7} {'max':>8} {'>33ms':>6}")
for r in rows:
    print(f"{r['summary']:>6} {r['frames']:>7} {r['p50']:>7.1f} {r['p95']:>7.1f} {r['p99']:>7.1f} {r['max']:>8.1f} {r['over33']:>6}")
    if 'first_frame_ms' in r:
        print(f"start to first frame: {r['first_frame_ms']:.0f} ms")
PY
done
echo "(frame statistics in $out)"
