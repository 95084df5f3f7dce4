/*
 * Steps a 64-bit state and scrambles it into one number per step; the integer, ranged and floating
 * draws all advance that same state, so a seed fixes the sequence.
 */
#include "engine/include/engine/random.h"

namespace engine {

// splitmix64: a small, portable generator with a full 64-bit period.
void Random::seed_(uint64_t s) { state_ = s; }

static uint64_t next64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t Random::next() { return uint32_t(next64(state_) >> 32); }

double Random::unit() { return double(next64(state_) >> 11) * (1.0 / 9007199254740992.0); }

int Random::range(int lo, int hi) {
    if (hi < lo) {
        const int t = lo;
        lo = hi;
        hi = t;
    }
    // Widening first keeps the subtraction from overflowing: 1 to 6 gives a span of 6, and the
    // full int range gives 2^32.
    const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t v;
    do v = next64(state_);
    while (v >= limit);
    return int(int64_t(lo) + int64_t(v % span));
}

float Random::uniform(float lo, float hi) { return float(lo + (double(hi) - lo) * unit()); }

}  // namespace engine
