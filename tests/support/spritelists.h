// The sprite lists as plain vectors, head first, so tests can compare them
// whole. A walk stops one past the sprite count, so a list damaged into a
// cycle shows up as too long instead of hanging the test.
#pragma once
#include <vector>
#include "world.h"

namespace spritelists {

inline std::vector<int> sectorlist(int sector) {
    std::vector<int> out;
    for (int i = firstinsector[sector]; i >= 0 && out.size() <= SPRITELIMIT; i = nextinsector[i]) out.push_back(i);
    return out;
}

inline std::vector<int> statuslist(int status) {
    std::vector<int> out;
    for (int i = firstinstatus[status]; i >= 0 && out.size() <= SPRITELIMIT; i = nextinstatus[i]) out.push_back(i);
    return out;
}

}  // namespace spritelists
