// The demo board against the set-up rules of the doors and effects it
// carries: each finds the walls and points its rule looks for, and the
// moving parts stay inside the space they move in.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "boardsource.h"
#include "config.h"
#include "enginetables.h"
#include "geometry.h"
#include "sourcetext.h"
#include "tables.h"

namespace {

// Compiles the board once and hands the same copy to every test that asks. A failed read or
// compile is reported by whichever test calls first. done is set even then, so there is no second
// try, and later tests work on whatever the compiler left in board.
const CompiledBoard &demo() {
    static CompiledBoard board;
    static bool done = false;
    if (!done) {
        std::string text, error;
        if (!readtextfile(std::string(TESSEL_SOURCE_DIR) + "/data/nukeland.board", text, error) ||
            !compileboard("nukeland.board", text, board, error))
            ADD_FAILURE() << error;
        done = true;
    }
    return board;
}

// Indexes come out in ascending sector order. The tests that look for a single door, pit or train
// check the size of this list before taking element 0.
std::vector<int> sectorsofkind(int kind) {
    std::vector<int> out;
    for (size_t s = 0; s < demo().sectors.size(); s++)
        if (demo().sectors[s].tagkind == kind) out.push_back(int(s));
    return out;
}

const Wall &wall(int i) { return demo().walls[size_t(i)]; }

// Starts inside out, with the lows at INT32_MAX and the highs at INT32_MIN, so the first point
// added sets all four sides and a box with no points contains nothing. strictlyinside leaves out
// the border and inside keeps it; the train test relies on that difference.
struct Box {
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    void add(int32_t x, int32_t y) { x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y); }
    bool strictlyinside(int32_t x, int32_t y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
    bool inside(int32_t x, int32_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
// Start points are enough, because each wall ends where its loopnext wall starts. Walls of inner
// loops count too, as they lie in the same firstwall..nwalls range.
Box boxof(int s) {
    Box b;
    const Sector &sec = demo().sectors[size_t(s)];
    for (int i = sec.firstwall; i < sec.firstwall + sec.nwalls; i++) b.add(wall(i).startx, wall(i).starty);
    return b;
}
// This is the mean of the corners, not the centre of the area, so extra points along one side pull
// it that way. The sums are 64-bit because adding up many coordinates could overflow 32 bits. The
// division drops the fraction, and the sector must have at least one wall.
void centreof(int s, int32_t &cx, int32_t &cy) {
    const Sector &sec = demo().sectors[size_t(s)];
    int64_t sx = 0, sy = 0;
    for (int i = sec.firstwall; i < sec.firstwall + sec.nwalls; i++) sx += wall(i).startx, sy += wall(i).starty;
    cx = int32_t(sx / sec.nwalls), cy = int32_t(sy / sec.nwalls);
}
// Goes back by index, not by loopnext: with firstwall 10 and 4 walls, the wall before 10 is 13.
// That is the neighbour on the outline only when the sector's walls form a single loop stored in
// order.
int before(int s, int w) { return w == demo().sectors[size_t(s)].firstwall ? w + demo().sectors[size_t(s)].nwalls - 1 : w - 1; }

// Finds the panel tips as walls starting on either centre line, which is why a stray point sharing
// just one coordinate with the centre would make the count wrong. The checks inside the loop then
// demand that both coordinates match.
TEST(DemoBoard, SlidingDoorByCentreOpensIntoItsPockets) {
    auto doors = sectorsofkind(9);
    ASSERT_EQ(doors.size(), 1u);
    int s = doors[0];
    int32_t cx, cy;
    centreof(s, cx, cy);
    const Sector &sec = demo().sectors[size_t(s)];
    std::vector<int> found;
    for (int i = sec.firstwall; i < sec.firstwall + sec.nwalls; i++)
        if (wall(i).startx == cx || wall(i).starty == cy) found.push_back(i);
    ASSERT_EQ(found.size(), 2u);
    // Both panel tips sit at the centre (shut); each opens by its own amount,
    // the two in opposite directions, and closing brings them back.
    int32_t moves[2];
    for (int k = 0; k < 2; k++) {
        int w = found[size_t(k)], p = before(s, w), n = wall(w).loopnext, nn = wall(n).loopnext;
        EXPECT_EQ(wall(w).startx, cx);
        EXPECT_EQ(wall(w).starty, cy);
        // Distance from the tip to the midpoint of its two neighbours. Opening shifts the tip and
        // both neighbours alike, and adding the move twice before halving adds it exactly once, so
        // dx can bring the tip back when the door closes.
        int32_t dx = ((wall(p).startx + wall(n).startx) >> 1) - wall(w).startx;
        ASSERT_NE(dx, 0);
        moves[k] = wall(nn).startx - wall(n).startx;
        int32_t openx = cx + moves[k];
        EXPECT_EQ(((wall(p).startx + moves[k] + wall(n).startx + moves[k]) >> 1) - openx, dx) << "closing restores";
        // Works out to the midpoint of p and n plus the step from n to nn, which equals nn only
        // when p and n share the same x, that is, when the panel's base is upright.
        EXPECT_EQ(openx + dx, wall(nn).startx) << "the open panel's base fills its pocket";
    }
    // A negative product means opposite signs and rules out a zero move as well. It is widened
    // first so that two large moves cannot overflow.
    EXPECT_LT(int64_t(moves[0]) * moves[1], 0);
    EXPECT_EQ(std::abs(moves[0]), 512);
}

// Each panel is a marked wall w whose face runs from w to w1, followed by w2 and w3, which give
// the travel: with w2 at x 100 and w3 at 612 the panel moves by 512. Here the midpoint of the face
// must sit on the centre, where the other sliding door has a single tip.
TEST(DemoBoard, SlidingDoorByPanelsOpensIntoItsPockets) {
    auto doors = sectorsofkind(16);
    ASSERT_EQ(doors.size(), 1u);
    int s = doors[0];
    int32_t cx, cy;
    centreof(s, cx, cy);
    const Sector &sec = demo().sectors[size_t(s)];
    std::vector<int> panels;
    for (int i = sec.firstwall; i < sec.firstwall + sec.nwalls; i++)
        if (wall(i).tagkind == 6) panels.push_back(i);
    ASSERT_EQ(panels.size(), 2u);
    int32_t moves[2];
    for (int k = 0; k < 2; k++) {
        int w = panels[size_t(k)], p = before(s, w), w1 = wall(w).loopnext, w2 = wall(w1).loopnext, w3 = wall(w2).loopnext;
        EXPECT_EQ((wall(w).startx + wall(w1).startx) >> 1, cx) << "shut: the panel face is at the centre";
        EXPECT_EQ((wall(w).starty + wall(w1).starty) >> 1, cy);
        int32_t dx = wall(p).startx - wall(w).startx;
        ASSERT_NE(dx, 0);
        moves[k] = wall(w3).startx - wall(w2).startx;
        // Open, the face has left the centre; closing puts it back at cx.
        EXPECT_NE(wall(w).startx + moves[k], cx);
        EXPECT_EQ(wall(p).startx + moves[k] - (wall(w).startx + moves[k]), dx);
    }
    EXPECT_LT(int64_t(moves[0]) * moves[1], 0);
}

// Turns the three free corners about the start of the hinge wall and tests each against the
// bounding box of the room, so a corner may touch the border but not cross it.
TEST(DemoBoard, SwingingDoorTurnsInsideItsRoom) {
    makesinetable(sinetable);  // rotateabout turns by the engine's sine table
    auto rooms = sectorsofkind(13);
    ASSERT_EQ(rooms.size(), 1u);
    int s = rooms[0];
    Box room = boxof(s);
    const Sector &sec = demo().sectors[size_t(s)];
    int hinges = 0;
    for (int w = sec.firstwall; w < sec.firstwall + sec.nwalls; w++) {
        if (wall(w).tagkind != 4) continue;
        hinges++;
        int q = w;
        for (int i = 0; i < 4; i++) q = wall(q).loopnext;
        ASSERT_EQ(q, w) << "the door is a loop of four walls";
        int j = w;
        for (int k = 1; k <= 3; k++) {
            j = wall(j).loopnext;
            // Steps through 43 angles, 2047, 2035 and so on down to 1543, so the corners are
            // tested along the swing and not just at its ends.
            for (int angle = 2047; angle >= 1536; angle -= 12) {
                int32_t x, y;
                rotateabout(wall(w).startx, wall(w).starty, wall(j).startx, wall(j).starty, angle, &x, &y);
                EXPECT_TRUE(room.inside(x, y)) << "corner " << k << " at angle " << angle << ": " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(hinges, 1);
}

// The marker has to lie on an edge of the platform's bounding box. The sector across the
// platform's first wall is taken as the pit, so that wall must be a portal.
TEST(DemoBoard, DriftingPlatformStartsMovingInsideItsPit) {
    auto platforms = sectorsofkind(12);
    ASSERT_EQ(platforms.size(), 1u);
    int s = platforms[0];
    const Sector &sec = demo().sectors[size_t(s)];
    Box a = boxof(s);
    int marker = -1;
    for (int w = sec.firstwall; w < sec.firstwall + sec.nwalls; w++)
        if (wall(w).tagkind == 3) marker = w;
    ASSERT_GE(marker, 0);
    bool moves = wall(marker).startx == a.x0 || wall(marker).startx == a.x1 || wall(marker).starty == a.y0 ||
                 wall(marker).starty == a.y1;
    EXPECT_TRUE(moves);
    int o = wall(sec.firstwall).othersector;
    ASSERT_GE(o, 0);
    Box b = boxof(o);
    int32_t fx = wall(sec.firstwall).startx, fy = wall(sec.firstwall).starty;
    // Compares the lowest and highest x the first corner can take with the platform still in the
    // pit. For a platform 0..1024 with fx 0 and a pit -512..2048 these are -512 and 1024. The
    // comparison is strict, so a pit exactly as wide as the platform fails for want of room to
    // move.
    EXPECT_LT(fx - a.x0 + b.x0, b.x1 - (a.x1 - fx));
    EXPECT_LT(fy - a.y0 + b.y0, b.y1 - (a.y1 - fy));
}

// Marked walls are told apart by position alone: strictly inside the sector's box they count as
// the marker, on its border as stops. The box is built from these same walls, so none can lie
// outside it.
TEST(DemoBoard, TrainHasAMarkerStopsAndACarriedCar) {
    auto trains = sectorsofkind(15);
    ASSERT_EQ(trains.size(), 1u);
    int s = trains[0];
    const Sector &sec = demo().sectors[size_t(s)];
    EXPECT_NE(sec.taglink, 0) << "link 0 would operate every door with no link";
    Box box = boxof(s);
    int markers = 0, stops = 0;
    for (int w = sec.firstwall; w < sec.firstwall + sec.nwalls; w++) {
        if (wall(w).tagkind != 5) continue;
        (box.strictlyinside(wall(w).startx, wall(w).starty) ? markers : stops)++;
    }
    EXPECT_EQ(markers, 1);
    EXPECT_GE(stops, 2);
    int carried = 0;
    for (size_t t = 0; t < demo().sectors.size(); t++) {
        if (int(t) == s) continue;
        // Only the first wall's start decides whether a sector counts as carried, so another
        // sector placed inside the train's box would raise the count.
        const Wall &first = wall(demo().sectors[t].firstwall);
        if (!box.strictlyinside(first.startx, first.starty)) continue;
        carried++;
        EXPECT_NE(demo().sectors[t].floorheight, sec.floorheight);
    }
    EXPECT_EQ(carried, 1);
}

// Every kind listed must occur at least once and fit its capacity, so removing the last sector of
// a kind from the board fails here too.
TEST(DemoBoard, EffectsFitTheGameTables) {
    const struct { int kind; size_t capacity; } tables[] = {{4, 64}, {10, 16}, {11, 16}, {12, 16}, {14, 4}, {15, 4}};
    for (const auto &t : tables) {
        auto list = sectorsofkind(t.kind);
        EXPECT_GE(list.size(), 1u) << t.kind;
        EXPECT_LE(list.size(), t.capacity) << t.kind;
    }
    for (int s : sectorsofkind(14)) EXPECT_LE(demo().sectors[size_t(s)].nwalls, 16);
    // Doors used by hand have no link; linked doors have a switch or trigger.
    for (int kind : {6, 7, 8, 9, 13, 16}) {
        bool byhand = false;
        for (int s : sectorsofkind(kind)) byhand |= demo().sectors[size_t(s)].taglink == 0;
        EXPECT_TRUE(byhand) << "kind " << kind;
    }
    // Collects every link that something on the board can set off, then looks up the links that
    // wait for one. Doors with link 0 are skipped because they are opened by hand, but sprites of
    // kind 2 get no such exemption.
    std::set<int> fired;
    for (const Wall &w : demo().walls)
        if (w.tagkind == 2) fired.insert(w.taglink);
    for (const Sprite &sp : demo().sprites)
        if (sp.tagkind == 4) fired.insert(sp.taglink);
    for (const Sector &s : demo().sectors)
        if (s.tagkind == 1 || s.tagkind == 2 || s.tagkind == 15) fired.insert(s.taglink);
    for (const Sector &s : demo().sectors)
        if ((s.tagkind == 6 || s.tagkind == 7 || s.tagkind == 8) && s.taglink) {
            EXPECT_TRUE(fired.count(s.taglink)) << s.taglink;
        }
    for (const Sprite &sp : demo().sprites)
        if (sp.tagkind == 2) {
            EXPECT_TRUE(fired.count(sp.taglink));
        }
}

// The reset before reading keeps values left by another test out of the comparison, and the one at
// the end puts the globals back for the tests that follow. A key missing from the file still
// passes if its reset value is the expected one.
TEST(DemoBoard, ShippedConfigurationReadsAsWritten) {
    resetconfig();
    ASSERT_EQ(readconfig((std::string(TESSEL_SOURCE_DIR) + "/data/game.cfg").c_str()), 0);
    EXPECT_EQ(cfgresolution, 8);
    EXPECT_EQ(cfgmusic, 1);
    EXPECT_EQ(cfgsamplerate, 4 * 16);
    EXPECT_DOUBLE_EQ(cfgmousesensitivity, 1.0);
    // Listed in the order of keybindings. If BINDINGCOUNT grows, the entries not written here
    // become 0 and the comparison shows which binding lacks a value.
    const uint8_t defaults[BINDINGCOUNT] = {0xc8, 0xd0, 0xcb, 0xcd, 0x2a, 0x9d, 0x1d, 0x39, 0x1e, 0x2c,
                                            0xd1, 0xc9, 0x33, 0x34, 0x9c, 0x1c, 0x0d, 0x0c, 0x0f};
    for (int i = 0; i < BINDINGCOUNT; i++) EXPECT_EQ(keybindings[i], defaults[i]) << keybindingnames[i];
    resetconfig();
}

}  // namespace
