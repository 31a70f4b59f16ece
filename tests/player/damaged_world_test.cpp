// A saved game is read back without checks, so the player's tick and the
// board scans meet world records of any value: they must stay inside
// their arrays and defined.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include "board.h"
#include "fixture.h"
#include "geometry.h"
#include "player.h"
#include "world.h"

namespace {

using namespace playertest;

// Overwrites raw bytes without regard to field borders, so one hit can spoil a single field or
// parts of two neighbours. The largest offset is sizeof(T) - width, which keeps the write inside
// the record.
template <class T> void damage(T &record, std::mt19937 &rng) {
    // Values at and just past likely limits. Half of the hits take one of these, the other half
    // any 32-bit value.
    static const int32_t extremes[] = {0, -1, 1, 1023, 1024, 8191, 8192, 32767, -32768, INT32_MAX, INT32_MIN};
    uint8_t *bytes = reinterpret_cast<uint8_t *>(&record);
    // One field's worth of bytes (1, 2 or 4) at any offset, within the record.
    size_t width = size_t(1) << (rng() % 3);
    size_t at = rng() % (sizeof(T) - width + 1);
    int32_t value = rng() % 2 ? extremes[rng() % std::size(extremes)] : int32_t(rng());
    // memcpy because the offset need not be aligned for an int32_t; only the first width bytes of
    // the value are used.
    std::memcpy(bytes + at, &value, width);
}

// Nothing is compared with an expected value: the test passes by getting through every round. A
// stray access shows as a crash, or as a report when built with a sanitizer.
TEST(DamagedWorld, TicksAndScansStayInBounds) {
    // The fixed seed makes a build repeat the same rounds, so a failing one can be reproduced.
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; round++) {
        makeboard({{0, 0, 4096, 4096}, {4096, 0, 8192, 4096}, {0, 4096, 4096, 8192, -8192, 0}});
        placeplayer(2048, 2048, int16_t(rng() & 2047), 0);
        for (int i = 0; i < 8; i++) {
            int s = allocsprite(int16_t(rng() % 3), int16_t(rng() % 12));
            if (s < 0) break;
            sprites[s].worldx = int32_t(rng() % 8192), sprites[s].worldy = int32_t(rng() % 8192);
            sprites[s].tile = int16_t(110 + rng() % 6);
        }
        // One to six hits a round, so that several damaged records can also act together.
        int hits = 1 + int(rng() % 6);
        for (int k = 0; k < hits; k++) {
            switch (rng() % 4) {
            case 0: damage(sectors[rng() % sectorcount], rng); break;
            case 1: damage(walls[rng() % wallcount], rng); break;
            case 2: {
                Sprite &sp = sprites[rng() % SPRITELIMIT];
                // damage may land on any byte, these two included. They are put back because the
                // sprite is already linked into the lists for its sector and status, and other
                // values would contradict those links.
                int16_t sector = sp.sector, status = sp.status;
                damage(sp, rng);
                sp.sector = sector, sp.status = status;  // the lists are the world's own concern
                break;
            }
            default: {
                int p = 0;
                int32_t *fields[] = {&plrx[p], &plry[p], &plrz[p], &plrpitch[p], &plrzspeed[p], &plrhealth[p],
                                     &plrmapzoom[p], &plrflyuntil[p], &plrlastshot[p]};
                *fields[rng() % std::size(fields)] = int32_t(rng()) ^ (rng() % 2 ? INT32_MIN : 0);
                int16_t *small[] = {&plrsector[p], &plrangle[p], &plrfountainwall[p], &plrdrinktimer[p],
                                    &plrslimetimer[p], &plrbombs[p], &neartarget.wall, &neartarget.sprite};
                *small[rng() % std::size(small)] = int16_t(rng());
                break;
            }
            }
        }
        scanboardsectors();
        scanboardwalls();
        prepareboardsprites();
        // Gives -1 to 2: the three sectors of the board and the number just below them.
        markreachable(int(rng() % 4) - 1);
        // Forty ticks let a damaged value travel into others, with random speeds and button bits
        // reaching many paths.
        for (int t = 0; t < 40; t++) {
            PlayerInput in{int8_t(rng()), int8_t(rng()), int8_t(rng()), 0, uint16_t(rng())};
            tick(in);
        }
    }
}

}  // namespace
