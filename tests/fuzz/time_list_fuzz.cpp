// The time lists of --shot-at and --dump-tree-at.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/headless/runner.h"

// Feeds arbitrary bytes to parseTimeList and traps when an accepted list holds a time outside 0 to
// kMaxTimeMs; the negated comparison catches NaN as well.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    std::vector<double> times;
    if (engine::headless::parseTimeList(text, times))
        for (double t : times)
            if (!(t >= 0 && t <= engine::headless::kMaxTimeMs)) __builtin_trap();
    return 0;
}
