/*
 * Measures JSON nesting in one pass over the characters, without recursion, so deep text costs no
 * extra stack.
 */
#include "engine/src/json_depth.h"

#include <algorithm>

namespace engine {

int jsonNestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            // A backslash shields exactly one character, so an escaped quote keeps the string
            // open.
            if (escaped) escaped = false;
            else if (ch == '\\') escaped = true;
            else if (ch == '"') inString = false;
            continue;
        }
        if (ch == '"') inString = true;
        else if (ch == '[' || ch == '{') deepest = std::max(deepest, ++depth);
        else if (ch == ']' || ch == '}') --depth;
    }
    return deepest;
}

}  // namespace engine
