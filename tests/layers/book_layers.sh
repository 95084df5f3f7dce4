#!/usr/bin/env bash
# The book's layers run one way down: framework/ names no page, preset, script or the page
# cycle; presets/ and scripts/ name no page; none of them, nor pages/, names the book's
# assembly above them (the page cycle, settings); no source file name holds a space.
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
code() { grep -vE '^[^:]+:[0-9]+:\s*//'; }  # leaves out comment lines of grep -n output

# Includes of a higher layer.
top='page_cycle\.h|settings\.h|google\.h'
report "framework/ includes a page, preset, script or the page cycle" \
  "$(grep -rnE "#include \"book/(pages/|presets/|scripts/|$top)" "$book/framework")"
report "presets/ or scripts/ include a page or the page cycle" \
  "$(grep -rnE "#include \"book/(pages/|$top)" "$book/presets" "$book/scripts")"
report "pages/ include the page cycle" \
  "$(grep -rnE "#include \"book/($top)" "$book/pages")"

# Calls through the book's members of a higher layer: the book's header declares every
# module, so such a call needs no include in the file that makes it.
above='page_cycle|settings'
report "framework/ reaches a preset, script, page or the page cycle through the book" \
  "$(grep -rnE "(\.|->)($above|animpresets2|particles1|particles2|transition_color|sc_table)\b|\b(PageCycle|registerBookPages)\b" "$book/framework" | code)"
report "presets/, scripts/ or pages/ reach the page cycle through the book" \
  "$(grep -rnE "(\.|->)($above)\b|\bPageCycle\b" "$book/presets" "$book/scripts" "$book/pages" | code)"

# File names with a space.
report "file names with a space" \
  "$(find "$root/book" "$root/engine" "$root/app" "$root/tests" "$root/tools" "$root/content" -name '* *')"

if [ "$fail" = 0 ]; then echo "the book's layers run one way down"; fi
exit "$fail"
