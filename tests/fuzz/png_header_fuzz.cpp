// The PNG header reader that measures images (text images among them) without decoding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/include/engine/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view b(reinterpret_cast<const char*>(bytes), size);
    auto s = engine::pngHeaderSize(b);
    if (s && (s->first <= 0 || s->second <= 0)) __builtin_trap();
    return 0;
}
