#!/usr/bin/env bash
# Sets up (packages, build, demo content) and reads the book in a window.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "orbelune: no display found (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "  Run it on a desktop, under 'xvfb-run ./run.sh', or headless:" >&2
  echo "  build/app/orbelune --headless --autoplay --until page:2 --trace -" >&2
  exit 1
fi
exec build/app/orbelune "$@"
