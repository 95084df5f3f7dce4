#!/usr/bin/env bash
# Generates the demo content a second time into a fresh folder and checks that every
# file is identical to the build's asset tree: the generator is deterministic. The tree's
# picture plan (pictures.json) is written by a read of the book, not by the generator.
#   regenerate.sh CONTENTGEN CONTENT_DIR ASSETS_DIR
set -euo pipefail
gen=$1 content=$2 assets=$3
work=$(mktemp -d /tmp/orbelune-regen-XXXXXX)
trap 'rm -rf "$work"' EXIT
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$gen" --content "$content" --out "$work/assets" >/dev/null
if ! diff -rq -x pictures.json "$work/assets" "$assets"; then
  echo "a second generation differs from the build's asset tree"
  exit 1
fi
echo "second generation identical: $(find "$work/assets" -type f | wc -l) files"
