// How many random draws lie between two states of the generator: a played
// sound shows up as its pitch's draw.
#pragma once
#include <cstdint>
#include "geometry.h"

namespace actortest {

inline int drawsbetween(int32_t before, int32_t after) {
    uint32_t s = uint32_t(before);
    for (int n = 0; n <= 64; n++) {
        if (int32_t(s) == after) return n;
        s = s * 27584621u + 1u;
    }
    return -1;
}

// Counts the draws a call makes.
template <class Call> int drawsof(Call call) {
    int32_t before = randstate;
    call();
    return drawsbetween(before, randstate);
}

}  // namespace actortest
