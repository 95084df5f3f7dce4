#pragma once
// Asset files are untrusted: a parser refuses JSON nested deeper than it will ever need
// before handing the text to the JSON library, whose recursion has no limit of its own.
#include <string_view>

namespace engine {

// Deepest nesting of arrays and objects in `text`, counted without parsing (strings
// and their escapes are skipped).
int jsonNestingDepth(std::string_view text);

}  // namespace engine
