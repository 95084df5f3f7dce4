#!/bin/sh
# Formats the tracked C++ files (*.h, *.cpp) with the repository's .clang-format. The
# style is measured against clang-format 14 (Debian 12's clang-format package); other
# versions may break a few lines differently. CLANG_FORMAT names another binary.
#   tools/format.sh          rewrites the files in place
#   tools/format.sh --check  lists the files that differ from their formatted form and
#                            exits 1 when there is one; changes nothing
set -eu
cd "$(dirname "$0")/.."
fmt=${CLANG_FORMAT:-clang-format}
command -v "$fmt" >/dev/null 2>&1 || { echo "format.sh: $fmt not found (apt-get install clang-format)" >&2; exit 2; }
case ${1:-} in
  "")
    git ls-files -z -- '*.h' '*.cpp' | xargs -0 -r -n 20 -P 8 "$fmt" -i
    ;;
  --check)
    differ=$(git ls-files -z -- '*.h' '*.cpp' |
      xargs -0 -r -n 1 -P 8 sh -c '"$0" "$1" | cmp -s - "$1" || printf "%s\n" "$1"' "$fmt" | sort)
    [ -z "$differ" ] && exit 0
    printf '%s\n' "$differ"
    echo "format.sh: $(printf '%s\n' "$differ" | wc -l) file(s) differ from their formatted form" >&2
    exit 1
    ;;
  *)
    echo "usage: tools/format.sh [--check]" >&2
    exit 2
    ;;
esac
