#!/usr/bin/env bash
# The book is whole: every module exists while the book lives, so no code asks whether one
# does (`if (book.plist)`, `book.gal && ...`, `!b.animpresets`, `book.device ? ... : ...`),
# none is taken out or put in afterwards (`book.plist.reset()`, `book.plist = ...`), and the
# custom owner of a module that could be missing is gone.
#   whole_book.sh SOURCE_DIR
set -uo pipefail
root=${1:?usage: whole_book.sh SOURCE_DIR}
mods='device|config|gal|sc_table|registry|audio_list|page_list|settings|textmodule|page_text|page_tran|page_prompts|audio_playlist|gui_nav|gui_menu|plist|animpresets|animpresets2|rigtrigger|particleDesigner|particles1|particles2|transition_color|audio|page_cycle'
# A book reached by name: book, book_, b, bk, book(), with any owner before it (me->book, f.book()).
bk='([A-Za-z_0-9]+(\.|->))*(book|book_|b|bk|book\(\))\.'
mod="$bk($mods)\\b"
fail=0
report() {  # report WHAT HITS
  if [ -n "$2" ]; then
    echo "$1:"
    echo "$2"
    fail=1
  fi
}
code() { grep -vE '^[^:]+:[0-9]+:\s*//'; }  # leaves out comment lines of grep -n output
src=("$root/book" "$root/app" "$root/tests" "$root/tools")
files() { grep -rnE --include='*.cpp' --include='*.h' "$@" "${src[@]}" | code; }

report "a module of the book tested for null" \
  "$(files "(^|[^*&A-Za-z_0-9.>])$mod *(\)|&&|\|\||\?|[!=]= *nullptr)|!$mod *([^-. ]|$)")"
report "a module of the book taken out or replaced" \
  "$(files "$mod(\.reset\(| = )")"
report "a custom owner of modules" \
  "$(files "\b(Module<|makeModule|ModuleDeleter|hasAudio\(\))")"

if [ "$fail" = 0 ]; then echo "the book is whole"; fi
exit "$fail"
