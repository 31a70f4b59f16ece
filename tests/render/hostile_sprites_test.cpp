// Damaged sprites: random sprite records of every kind, with tile numbers,
// sectors and parents out of range, must never make the masked pass write
// outside the view window or trip the sanitizers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "masked.h"
#include "render.h"
#include "scene.h"
#include "tiles.h"

using namespace scene;

namespace {

// Runs two hundred random two-sector boards with damaged sprites and checks that the masked pass
// keeps to the view window. The order within a round matters: drawview draws the solid view and
// fills the sprite list, some parents in that list are then damaged, and drawmaskedpass draws the
// list and leaves it empty. The frame starts as sentinels, so a stray write shows as a changed
// byte. A copy taken between the two passes tells whether the masked pass drew anything.
TEST(HostileSprites, RandomSpritesStayInsideTheWindow) {
    Random r{777};
    // A small model in slot 3: tile numbers 3 and 259 reach it as voxels.
    std::vector<uint8_t> model(28 + 4 + 2 * 2 + 3 + 1, 0);
    // The last entry comes to 12; with the 24 taken off added back it is 36, the byte where the
    // slab is copied in.
    const int32_t header[7] = {1, 1, 1, 128, 128, 128, 28 + 4 + 4 - 24};
    std::memcpy(model.data(), header, sizeof header);
    const int16_t columns[2] = {0, 4};
    std::memcpy(model.data() + 32, columns, sizeof columns);
    const uint8_t slab[4] = {0, 1, 63, 40};
    std::memcpy(model.data() + 36, slab, 4);
    int drawn = 0;
    for (int round = 0; round < 200; round++) {
        reset(4);
        voxeldata[3][0] = model.data();
        voxelbytes[3][0] = int32_t(model.size());
        addsector(square(-4096, -4096, 0, 4096), -8192, 8192);
        addsector(square(0, -4096, 4096, 4096), r.range(-12000, 0), r.range(0, 12000));
        linkportals();
        const int portal = wallat(0, 0, -4096);
        // Bit 4 is forced on; 0x3ef leaves the other nine of the low ten bits random.
        walls[portal].flags = int16_t(0x10 | (r.next() & 0x3ef));
        walls[portal].masktile = int16_t(r.range(-3, 16));
        const int n = r.range(1, 60);
        for (int k = 0; k < n; k++) {
            const int i = addsprite(r.range(0, 1), r.range(-5000, 5000), r.range(-5000, 5000), r.range(-20000, 20000),
                                    int16_t(r.range(-5, 20) == 20 ? 259 : r.range(-5, 20)), int16_t(r.next()), r.range(0, 12));
            Sprite &p = sprites[i];
            p.flags = int16_t(p.flags & 0x7fff);
            p.stretchx = uint8_t(r.next());
            p.stretchy = uint8_t(r.next());
            p.shiftx = int8_t(r.next());
            p.shifty = int8_t(r.next());
            p.heading = int16_t(r.next());
            p.dark = int8_t(r.next());
            p.remap = uint8_t(r.range(0, 3));
            if (r.range(0, 5) == 0) p.sector = int16_t(r.range(-3, 2000));
        }
        // Each row has five bytes of padding past the width, and the check below covers them too.
        const int32_t w = 160, h = 100, pitch = 165;
        Frame f(w, h, pitch);
        const int32_t l = r.range(0, 40), t = r.range(0, 30), rr = r.range(60, w - 1), b = r.range(50, h - 1);
        setviewwindow(l, t, rr, b);
        drawview(r.range(-3000, -100), r.range(-3000, 3000), r.range(-7000, 7000), r.range(-512, 512), r.range(-100, 300), 0);
        // The damage has to fall between the two calls, since the list does not outlast
        // drawmaskedpass.
        for (int k = 0; k < viewspritecount; k++)
            if (r.range(0, 6) == 0) viewsprites[k].parent = int16_t(r.range(-5, 5000));
        const std::vector<uint8_t> solid = f.bytes;
        drawmaskedpass();
        drawn += solid != f.bytes;
        EXPECT_EQ(viewspritecount, 0);
        EXPECT_EQ(maskedwallcount, 0);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < pitch; x++)
                if (x < l || x > rr || y < t || y > b) {
                    ASSERT_EQ(f.at(x, y), SENTINEL) << "round " << round << " " << x << "," << y;
                }
    }
    // The table entries point into the local model, so they must be cleared before it is
    // destroyed.
    voxeldata[3][0] = nullptr;
    voxelbytes[3][0] = 0;
    EXPECT_GT(drawn, 100);  // damaged, not empty: most rounds draw sprites
}

} // namespace
