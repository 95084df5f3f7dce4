#!/usr/bin/env bash
# Frame times of a read in a real window under Xvfb, with each renderer:
#   tests/bench/window_bench.sh [ORBELUNE] [UNTIL] [OUT_DIR]
# ORBELUNE defaults to build/app/orbelune, UNTIL to page:4 (the first pages; 367500 for a
# whole read, 734400 for two). The window is 1280 x 960 on a larger virtual screen. For each
# renderer it prints the per-page summary of --frame-stats for the first read (frame times in
# ms), the peak resident memory at the end of each read (when the logo shows again) and of the
# whole run, and the time from start to the first frame. RENDERERS="software opengl" by
# default. Not part of CTest: it runs in real time.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${1:-build/app/orbelune}
until=${2:-page:4}
out=${3:-$(mktemp -d /tmp/orbelune-bench-XXXXXX)}
mkdir -p "$out"
command -v xvfb-run >/dev/null || { echo "window_bench: needs xvfb-run (package xvfb)"; exit 2; }

for renderer in ${RENDERERS:-software opengl}; do
  stats="$out/$renderer.jsonl"
  rm -f "$stats" "$out/$renderer.mem"
  # The run under /usr/bin/time (peak of the whole run), sampled twice a second for the peak
  # so far and the page shown.
  SDL_RENDER_DRIVER=$renderer SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1600x1200x24" bash -c '
    /usr/bin/time -v -o "$1" "${@:4}" >"$2" 2>&1 &
    timer=$!
    pid=""
    while kill -0 "$timer" 2>/dev/null; do
      [ -n "$pid" ] || pid=$(pgrep -P "$timer" || true)
      if [ -n "$pid" ] && [ -r "/proc/$pid/status" ]; then
        hwm=$(awk "/VmHWM/ {print \$2}" "/proc/$pid/status" 2>/dev/null || true)
        last=$(tail -c 2000 "${@: -1}" 2>/dev/null | grep -o "\"t\":[0-9.]*,\"page\":\"[^\"]*\"" | tail -n 1 || true)
        [ -n "$hwm" ] && echo "$hwm $last" >>"$3"
      fi
      sleep 0.5
    done
    wait "$timer"' _ "$out/$renderer.time" "$out/$renderer.log" "$out/$renderer.mem" \
    "$bin" --device 1280x960@Desktop --seed 7 --autoplay --until "$until" --frame-stats "$stats" \
    || { echo "$renderer: the run failed (see $out/$renderer.log)"; continue; }
  peak=$(awk '/Maximum resident/ {print int($6 / 1024)}' "$out/$renderer.time")
  echo "== $renderer, until $until: peak memory $peak MB"
  python3 - "$stats" "$out/$renderer.mem" <<'PY'
import json, math, re, sys
frames = []
firsts = None
for line in open(sys.argv[1]):
    r = json.loads(line)
    if 'summary' in r:
        if r['summary'] == 'all' and 'first_frame_ms' in r:
            firsts = r['first_frame_ms']
    else:
        frames.append(r)
# Reads: a read ends where the logo shows after a page of the book.
reads, cur, prev = [], [], None
for r in frames:
    if r['page'] == 'logo' and prev not in (None, 'logo', 'lang', 'start') and cur:
        reads.append(cur)
        cur = []
    cur.append(r)
    prev = r['page']
if cur:
    reads.append(cur)
def pct(v, p):
    return v[max(0, math.ceil(p / 100 * len(v)) - 1)]
print(f"first read: {len(reads[0]) if reads else 0} frames (reads in the run: {len(reads)})")
print(f"{'page':>6} {'frames':>7} {'p50':>7} {'p95':>7} {'p99':>7} {'max':>8} {'>33ms':>6} {'1st3':>7}")
pages = {}
for r in (reads[0] if reads else []):
    pages.setdefault(r['page'], []).append(r['frame_ms'])
allv = []
for page, v in list(pages.items()) + [('all', None)]:
    if v is None:
        v = allv
    else:
        allv += v
    first3 = max(v[:3])  # the page's show: its first frames
    s = sorted(v)
    print(f"{page:>6} {len(s):>7} {pct(s, 50):>7.1f} {pct(s, 95):>7.1f} {pct(s, 99):>7.1f} {s[-1]:>8.1f} "
          f"{sum(1 for x in s if x > 33):>6} {first3:>7.1f}")
if firsts is not None:
    print(f"start to first frame: {firsts:.0f} ms")
# Peak memory at the end of each read: the last sample before the logo shows again.
samples = []
for line in open(sys.argv[2]):
    m = re.match(r'(\d+)(?: "t":([0-9.]+),"page":"([^"]*)")?', line)
    if m:
        samples.append((int(m.group(1)), float(m.group(2) or 0), m.group(3)))
ends = [rd[-1]['t'] for rd in reads[:-1]]
for i, t in enumerate(ends):
    before = [h for h, st, _ in samples if st and st <= t]
    if before:
        print(f"peak memory by the end of read {i + 1}: {max(before) // 1024} MB")
if samples:
    print(f"peak memory sampled over the run: {max(h for h, _, _ in samples) // 1024} MB")
PY
done
echo "(frame statistics in $out)"
