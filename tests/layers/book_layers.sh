#!/usr/bin/env bash
# The book's layers run one way down: framework/ names no page, preset, script or the page
# cycle; presets/ and scripts/ name no page and not the page cycle; no source file name
# holds a space.
#   book_layers.sh SOURCE_DIR
set -uo pipefail
root=${1:?usage: book_layers.sh SOURCE_DIR}
book=$root/book
fail=0
report() {  # report WHAT HITS
  if [ -n "$2" ]; then
    echo "$1:"
    echo "$2"
    fail=1
  fi
}

# Includes of a higher layer.
report "framework/ includes a page, preset, script or the page cycle" \
  "$(grep -rnE '#include "book/(pages/|presets/|scripts/|page_cycle\.h|settings\.h|google\.h)' "$book/framework")"
report "presets/ or scripts/ include a page or the page cycle" \
  "$(grep -rnE '#include "book/(pages/|page_cycle\.h|settings\.h|google\.h)' "$book/presets" "$book/scripts")"

# Calls through the book's members of a higher layer (the book's header declares every
# module, so a call needs no include of its own to compile where the type is complete
# elsewhere). Comment lines are left out.
members='page_cycle|registerBookPages|animpresets2|particles1|particles2|transition_color|sc_table|settings'
report "framework/ reaches a preset, script, page or the page cycle through the book" \
  "$(grep -rnE "(\.|->)($members)\b|\b(PageCycle|registerBookPages)\b" "$book/framework" | grep -vE '^[^:]+:[0-9]+:\s*//')"

# File names with a space.
report "file names with a space" \
  "$(find "$root/book" "$root/engine" "$root/app" "$root/tests" "$root/tools" "$root/content" -name '* *')"

if [ "$fail" = 0 ]; then echo "the book's layers run one way down"; fi
exit "$fail"
