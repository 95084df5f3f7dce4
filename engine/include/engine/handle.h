#pragma once
#include <cstdint>

namespace engine {

// A value handle into a pool: index + generation. A stale handle (its slot reused
// or released) refers to nothing and every operation on it does nothing.
template <class Tag>
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = null handle
    explicit operator bool() const { return generation != 0; }
    bool operator==(const Handle&) const = default;
};

}  // namespace engine
