#pragma once
// The one seedable random source. Same seed, same sequence, on every platform.
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { seed_(seed); }
    void seed(uint64_t s) { seed_(s); }
    uint32_t next();                         // 32 random bits
    double unit();                           // [0, 1)
    int range(int lo, int hi);               // integer in [lo, hi], like math.random(lo, hi)
    int upTo(int n) { return range(1, n); }  // [1, n]
    float uniform(float lo, float hi);

private:
    void seed_(uint64_t s);
    uint64_t state_ = 0;
};

}  // namespace engine
