// Checks of world records that come from outside (boards, saved games):
// every index the engine later follows without checking.
#include <cstddef>
#include <vector>

#include "world.h"

const char *checkgeometry(const Sector *secs, int sectorcount, const Wall *wallrecords, int wallcount) {
    if (sectorcount < 0 || sectorcount > SECTORLIMIT) return "sector count out of range";
    if (wallcount < 0 || wallcount > WALLLIMIT) return "wall count out of range";
    std::vector<int16_t> owner(size_t(wallcount), -1);
    for (int s = 0; s < sectorcount; s++) {
        const Sector &sec = secs[s];
        if (sec.firstwall < 0 || sec.nwalls < 1 || sec.firstwall + sec.nwalls > wallcount)
            return "sector wall range outside the walls";
        for (int w = sec.firstwall; w < sec.firstwall + sec.nwalls; w++) {
            if (owner[size_t(w)] >= 0) return "two sectors share a wall";
            owner[size_t(w)] = int16_t(s);
        }
    }

    // Each wall of a sector must have exactly one predecessor inside the
    // sector: then loopnext permutes the range and every loop closes.
    std::vector<uint8_t> predecessors(size_t(wallcount), 0);
    for (int w = 0; w < wallcount; w++) {
        const Wall &wall = wallrecords[w];
        if (wall.loopnext < 0 || wall.loopnext >= wallcount) return "loop link outside the walls";
        if (owner[size_t(w)] >= 0 && owner[size_t(wall.loopnext)] != owner[size_t(w)])
            return "wall loop leaves its sector";
        if (++predecessors[size_t(wall.loopnext)] > 1) return "wall loop is not closed";

        bool solid = wall.otherwall == -1 && wall.othersector == -1;
        if (!solid) {
            if (wall.otherwall < 0 || wall.otherwall >= wallcount || wall.othersector < 0 ||
                wall.othersector >= sectorcount)
                return "wall neighbour out of range";
            if (owner[size_t(wall.otherwall)] != wall.othersector)
                return "wall neighbour does not belong to its sector";
        }
    }
    for (int w = 0; w < wallcount; w++)
        if (owner[size_t(w)] >= 0 && predecessors[size_t(w)] != 1) return "wall loop is not closed";
    return nullptr;
}

namespace {

constexpr int FREELIST = 1024;

// One kind of list (by sector or by status): every sprite on exactly one
// list, each walk ending, the back links matching and the sprite's own
// field naming its list.
const char *checklists(const Sprite *spr, const int16_t *first, const int16_t *prev, const int16_t *next,
                       int16_t Sprite::*field, std::vector<int16_t> &freeorder) {
    std::vector<uint8_t> seen(SPRITELIMIT, 0);
    int listed = 0;
    freeorder.clear();
    for (int list = 0; list <= FREELIST; list++) {
        int before = -1;
        for (int i = first[list]; i != -1; i = next[i]) {
            if (i < 0 || i >= SPRITELIMIT) return "sprite list link out of range";
            if (seen[size_t(i)]) return "sprite on two lists or a list that loops";
            seen[size_t(i)] = 1;
            listed++;
            if (prev[i] != before) return "sprite list back link wrong";
            if (spr[i].*field != list) return "sprite not on the list it names";
            if (list == FREELIST) freeorder.push_back(int16_t(i));
            before = i;
        }
    }
    if (listed != SPRITELIMIT) return "sprite on no list";
    return nullptr;
}

} // namespace

const char *checkspritelists(const Sprite *spr, const int16_t *firstsector, const int16_t *prevsector,
                             const int16_t *nextsector, const int16_t *firststatus, const int16_t *prevstatus,
                             const int16_t *nextstatus, int sectorcount) {
    std::vector<int16_t> freebysector, freebystatus;
    if (const char *why = checklists(spr, firstsector, prevsector, nextsector, &Sprite::sector, freebysector))
        return why;
    if (const char *why = checklists(spr, firststatus, prevstatus, nextstatus, &Sprite::status, freebystatus))
        return why;
    // Sprites enter and leave both free lists together.
    if (freebysector != freebystatus) return "the two free lists differ";
    for (int i = 0; i < SPRITELIMIT; i++)
        if (spr[i].sector != FREELIST && spr[i].sector >= sectorcount) return "sprite sector out of range";
    return nullptr;
}
