#!/usr/bin/env bash
# Command lines, script lines and asset text from outside:
#   bad_input.sh ORBELUNE ASSETS
# Each bad command line ends at once with exit status 2 and a message that says what is
# wrong; text that is not UTF-8 (in an asset file, a script line, a page id) goes into the
# trace as U+FFFD and the run goes on.
set -uo pipefail
bin=$1 assets=$2
work=$(mktemp -d /tmp/orbelune-bad-XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
# expect STATUS MESSAGE OPTIONS...: the run exits with STATUS and prints MESSAGE (a fixed
# string) on standard error, within 60 s.
expect() {
  local status=$1 message=$2
  shift 2
  timeout 60 "$bin" --assets "$assets" "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  if [ "$rc" -ne "$status" ] || ! grep -qF -- "$message" "$work/err"; then
    echo "FAILED: $* -> exit $rc (want $status), stderr:"
    sed 's/^/    /' "$work/err" | head -5
    failed=1
  fi
}
h=(--headless --seed 1)
expect 2 "--shot-at: 'nan' is not a time" "${h[@]}" --shot-at nan --shots "$work/s"
expect 2 "--shot-at: '1e300' is not a time" "${h[@]}" --shot-at 100,1e300 --shots "$work/s"
expect 2 "--dump-tree-at: 'nan' is not a time" "${h[@]}" --dump-tree-at nan
expect 2 "--dump-tree-at: 'inf' is not a time" "${h[@]}" --dump-tree-at inf
expect 2 "--until: 'nan' is not a time" "${h[@]}" --until nan
expect 2 "--until: the part number of 'part:1:1e20' must be a whole number from 0 to" "${h[@]}" --until part:1:1e20
expect 2 "--until: the part number of 'part:1:2.5' must be a whole number" "${h[@]}" --until part:1:2.5
expect 2 "--until: there is no page '99'" "${h[@]}" --until page:99
expect 2 "--until: there is no page '99'" "${h[@]}" --until part:99:1
expect 2 "--device: a side of 65536 pixels is more than the renderer holds (16384)" "${h[@]}" --device 65536x65536 --shot-at 100 --shots "$work/s"
expect 2 "--device: a side of 20000 pixels is more than the renderer holds (16384)" "${h[@]}" --device 20000x1000
expect 2 "--seed: the seed must be a whole number from 0 to 18446744073709551615, not '-1'" --headless --seed -1
expect 2 "--seed: the seed must be a whole number from 0 to 18446744073709551615, not '1.5'" --headless --seed 1.5
expect 2 "--seed: the seed must be a whole number from 0 to 18446744073709551615, not '18446744073709551616'" --headless --seed 18446744073709551616
expect 2 "--window-shot is for a window; headless, take screenshots with --shot-at T --shots DIR" "${h[@]}" --window-shot "$work/x.png"
expect 2 "--frames is for a window; headless, end the run with --until T (ms)" "${h[@]}" --frames 10
printf '500 touch began 10 10 1e20\n' > "$work/id.script"
expect 2 "script line 1: the touch id must be a whole number from 0 to 2147483647" "${h[@]}" --script "$work/id.script"
printf '500 touch began 10 10 -3\n' > "$work/neg.script"
expect 2 "script line 1: the touch id must be a whole number from 0 to 2147483647" "${h[@]}" --script "$work/neg.script"
printf '500 tap 1e300 10\n' > "$work/xy.script"
expect 2 "script line 1: coordinate '1e300' out of range" "${h[@]}" --script "$work/xy.script"
printf '1e300 tap 10 10\n' > "$work/t.script"
expect 2 "script line 1: bad time '1e300'" "${h[@]}" --script "$work/t.script"

# one_line STATUS MESSAGE ENV... -- OPTIONS...: a window run with that environment exits
# with STATUS and says MESSAGE in exactly one line.
one_line() {
  local status=$1 message=$2
  shift 2
  local envs=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  env "${envs[@]}" timeout 60 "$bin" --assets "$assets" "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  if [ "$rc" -ne "$status" ] || [ "$(wc -l < "$work/err")" -ne 1 ] || ! grep -qF -- "$message" "$work/err"; then
    echo "FAILED: ${envs[*]} $* -> exit $rc (want $status), want one line with '$message', stderr:"
    sed 's/^/    /' "$work/err" | head -12
    failed=1
  fi
}
# No display: one line, and no window is a failed run.
one_line 2 "orbelune: no display" -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER \
  SDL_AUDIODRIVER=dummy -- --frames 5
# No sound device: one line, and the book reads silently.
one_line 0 "audio: no sound device" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa AUDIODEV=orbelune-none -- --frames 5

# Text that is not UTF-8: an atlas of garbage, a tap on a name and a page id of bad bytes.
root="$work/assets"
cp -r "$assets" "$root"
printf 'x\xff\n' > "$root/rigData/logo.atlas"
printf 'x\xff\n' > "$root/rigData/logo@2.atlas"
printf '500 tap-name \xff\xfe\n700 page \xc3\x28\n' > "$work/bytes.script"
timeout 60 "$bin" --headless --seed 1 --autoplay --until 8000 --assets "$root" --script "$work/bytes.script" \
  --trace "$work/trace.jsonl" --dump-tree-at 7000 >"$work/tree.json" 2>"$work/err"
rc=$?
if [ "$rc" -ne 0 ]; then echo "FAILED: the run with bad bytes exited $rc"; head -3 "$work/err"; failed=1; fi
python3 - "$work/trace.jsonl" "$work/tree.json" <<'PY' || failed=1
import json, sys
lines = open(sys.argv[1], 'rb').read().decode('utf-8').splitlines()  # strict: valid UTF-8
events = [json.loads(l) for l in lines]
diag = [e['msg'] for e in events if e['ev'] == 'diag']
want = ["named '\ufffd\ufffd'", 'logo@2.atlas: bad atlas: page "x\ufffd"', 'no page \ufffd(']
for w in want:
    if not any(w in m for m in diag):
        print('FAILED: no diagnostic with', ascii(w)); sys.exit(1)
if not any(e['ev'] == 'page' and e['id'] == 'logo' for e in events):
    print('FAILED: the run did not go on to the logo page'); sys.exit(1)
json.loads(open(sys.argv[2], 'rb').read().decode('utf-8'))
PY
[ "$failed" -eq 0 ] && echo "bad command lines refused with their messages; bad bytes written as U+FFFD"
exit "$failed"
