// The frame as the player sees it, on the demo board: the blended eye, the
// view-size keys and their window, every pixel of the frame drawn anew,
// the mirror's reflection against the directly drawn mirrored room, and
// captures of the frame's parts to look at.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>
#include "board.h"
#include "controls.h"
#include "fixed.h"
#include "frame.h"
#include "game.h"
#include "geometry.h"
#include "masked.h"
#include "net.h"
#include "platform.h"
#include "player.h"
#include "redirect.h"
#include "render.h"
#include "screen.h"
#include "statusbar.h"
#include "tables.h"
#include "tiles.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;

struct DemoFrame : ::testing::Test {
    fs::path start, dir;
    void SetUp() override {
        start = fs::current_path();
        dir = fs::temp_directory_path() / ("quillmoor_frame_" + std::to_string(getpid()));
        fs::create_directories(dir);
        fs::current_path(fs::path(TESSEL_BUILD_DIR) / "data");
        loadenginetables();
        loadbasepalette();
        ASSERT_EQ(loadpics("tiles000.art", 1 << 20), 0);
        loadvoxelmodel(0, "voxel000.qvx");
        loadvoxelmodel(1, "voxel001.qvx");
        makepermanenttile(34, 128, 128);
        makepermanenttile(WORKTILE, WORKTILESIZE, WORKTILESIZE);
        firstplayer = 0, nextplayer[0] = -1, playercount = 1, myplayer = 0, networkactive = 0, viewplayer = 0;
        setupboard("nukeland.map");
        ASSERT_GE(spawnplayersprite(0), 0);
        gameclock = 1000;  // past the title
        cameradistance = -1, tiltangle = 0, lowresview = 0;
    }
    void TearDown() override {
        fs::current_path(start);
        // QUILLMOOR_KEEPFRAMES keeps the captures to look at.
        if (!std::getenv("QUILLMOOR_KEEPFRAMES")) fs::remove_all(dir);
    }
    void capture() { capturescreen((dir / "captxxxx.tga").c_str(), 0); }
    void fillframe(uint8_t v) {
        lockframe();
        for (int y = 0; y < screenheight; y++) std::memset(framebase + int64_t(y) * rowpitch, v, size_t(screenwidth));
        unlockframe();
    }
    std::vector<uint8_t> snapshot() {
        std::vector<uint8_t> pixels(size_t(screenwidth) * screenheight);
        lockframe();
        for (int y = 0; y < screenheight; y++)
            std::memcpy(&pixels[size_t(y) * screenwidth], framebase + int64_t(y) * rowpitch, size_t(screenwidth));
        unlockframe();
        return pixels;
    }
    void standat(int32_t x, int32_t y, int16_t angle) {
        plroldx[0] = plrx[0] = x, plroldy[0] = plry[0] = y, plroldangle[0] = plrangle[0] = angle;
        int16_t s = plrsector[0];
        tracksector(x, y, &s);
        ASSERT_GE(s, 0);
        plrsector[0] = s;
        plroldz[0] = plrz[0] = floorzat(s, x, y) - 8192;
        plroldpitch[0] = plrpitch[0] = 100;
        sprites[plrsprite[0]].worldx = x, sprites[plrsprite[0]].worldy = y, sprites[plrsprite[0]].worldz = plrz[0] + 8192;
        setspritesector(plrsprite[0], s);
        keepspriteoldposition(plrsprite[0]);
    }
};

TEST_F(DemoFrame, TheEyeBlendsBetweenTheLastTwoTicks) {
    const struct { int32_t blend, oldx, x, oldangle, angle, wantx, wantangle; } cases[] = {
        {70000, 1000, 2000, 100, 300, 2000, 300},       // a late frame: the newest tick exactly
        {65536, 1000, 2000, 100, 300, 2000, 300},
        {65535, 1000, 2000, 100, 300, 1000 + int32_t((int64_t(1000) * 65535) >> 16), 100 + int32_t((int64_t(200) * 65535) >> 16)},
        {0, 1000, 2000, 100, 300, 1000, 100},            // below 1: the previous tick
        {-50, 1000, 2000, 100, 300, 1000, 100},
        {32768, 1000, 2000, 2040, 8, 1500, 0},           // the short way round, through 2047 and 0
        {16384, 1000, 2000, 2040, 8, 1250, 2044},
        {49152, -2000, 2000, 8, 2040, 1000, 2044},       // and back the other way
    };
    for (const auto &c : cases) {
        plroldx[0] = c.oldx, plrx[0] = c.x, plroldangle[0] = int16_t(c.oldangle), plrangle[0] = int16_t(c.angle);
        const Eye e = frameeye(0, c.blend);
        EXPECT_EQ(e.x, c.wantx) << c.blend;
        EXPECT_EQ(e.angle, c.wantangle) << c.blend << " " << c.oldangle << "->" << c.angle;
    }
}

TEST_F(DemoFrame, ViewSizeKeysFollowTheWindowRuleInEveryMode) {
    const struct { int32_t w, h; } modes[] = {{320, 200}, {360, 240}, {640, 480}, {800, 600}, {1024, 768}};
    for (const auto &m : modes) {
        ASSERT_EQ(setgraphicsmode(0, m.w, m.h), 0);
        const int32_t W = screenwidth, H = screenheight;
        viewsize = W;
        setviewforsize();
        auto press = [](uint16_t button) {
            localinput.buttons = button;
            handleviewsizekeys();
            localinput.buttons = 0;
            handleviewsizekeys();
        };
        auto expectwindow = [&](const char *what) {
            if (viewsize > W) {
                EXPECT_EQ(viewleft, 0) << what;
                EXPECT_EQ(viewtop, 0) << what;
                EXPECT_EQ(viewright, W - 1) << what;
                EXPECT_EQ(viewbottom, H - 1) << what;
                return;
            }
            const int32_t x1 = (W - viewsize) >> 1, h = muldiv(viewsize, H - 32, W), y1 = ((H - 32) - h) >> 1;
            EXPECT_EQ(viewleft, x1) << what << " " << W << " " << viewsize;
            EXPECT_EQ(viewright, x1 + viewsize - 1) << what;
            EXPECT_EQ(viewtop, y1) << what << " " << W << " " << viewsize;
            EXPECT_EQ(viewbottom, y1 + h - 1) << what;
        };
        int32_t v = W;
        for (int i = 0; i < 40; i++) {  // down to the smallest
            press(BUTTONZOOMOUT);
            if (v > 64) v -= v >> 3;
            ASSERT_EQ(viewsize, v);
            expectwindow("out");
        }
        for (int i = 0; i < 40 && v < W; i++) {
            press(BUTTONZOOMIN);
            v += v >> 3;
            if (v > W) v = W;  // clamped; the whole screen only from exactly W
            ASSERT_EQ(viewsize, v);
            expectwindow("in");
        }
        press(BUTTONZOOMIN);
        EXPECT_EQ(viewsize, W + 1);
        expectwindow("whole screen");
        press(BUTTONZOOMIN);  // nothing further
        EXPECT_EQ(viewsize, W + 1);
        press(BUTTONZOOMOUT);  // the bar comes back first
        EXPECT_EQ(viewsize, W);
        expectwindow("bar back");
        // A held button acts once.
        localinput.buttons = BUTTONZOOMOUT;
        handleviewsizekeys();
        handleviewsizekeys();
        EXPECT_EQ(viewsize, W - (W >> 3));
        localinput.buttons = 0;
        handleviewsizekeys();
    }
}

// Whatever the frame held before, a composed frame draws every pixel: the
// view, the band around it and the bar. The frame is filled with a colour
// no picture uses between the two frames.
TEST_F(DemoFrame, NoPixelOfAnEarlierFrameSurvives) {
    // Two frames over two different fills: a pixel left undrawn keeps its
    // fill in both.
    auto check = [&](const char *what) {
        composeframe(0, FULLBLEND);
        fillframe(0x21);
        composeframe(0, FULLBLEND);
        std::vector<uint8_t> first = snapshot();
        fillframe(0xD7);
        composeframe(0, FULLBLEND);
        std::vector<uint8_t> second = snapshot();
        int stale = 0;
        for (size_t i = 0; i < first.size(); i++) stale += first[i] == 0x21 && second[i] == 0xD7;
        EXPECT_EQ(stale, 0) << what << " " << viewsize;
    };
    for (int32_t size : {-1, 0, 200, 96}) {
        viewsize = size < 0 ? screenwidth + 1 : size == 0 ? screenwidth : size;
        setviewforsize();
        showstatus(0);
        check("hall");
    }
    standat(4096, 21504, 1536);  // at the pool
    check("pool");
    standat(5120, 8192, 1024);  // at the mirror
    check("mirror");
}

// The mirror's picture is the view from the eye reflected in the mirror
// wall, drawn directly and turned left to right.
TEST_F(DemoFrame, TheMirrorShowsTheFlippedViewOfTheReflectedEye) {
    ASSERT_GT(mirrorcount, 0);
    standat(5120, 8192, 1024);  // facing west, at the mirror
    composeframe(0, FULLBLEND);
    fillframe(0xEE);
    composeframe(0, FULLBLEND);  // the mirror was drawn last frame: reflected now
    capture();
    const int32_t W = screenwidth;
    const std::vector<uint8_t> got = snapshot();
    const int32_t first = mirrorleft, last = mirrorright, top = mirrortop, bottom = mirrorbottom;
    ASSERT_GT(last - first, 40) << "the mirror fills a good part of the view";

    // The expected picture: the reflected eye's view in a frame of its own.
    std::vector<uint8_t> want(size_t(W) * screenheight, 0);
    setrendertarget(want.data(), W, screenheight, W);
    setviewforsize();
    int32_t rx = plrx[0], ry = plry[0];
    int16_t ra = plrangle[0];
    mirrorview(plrx[0], plry[0], plrz[0], plrangle[0], 100, mirrorwalls[0], mirrorsectors[0], &rx, &ry, &ra);
    mirrorpass = 0;  // drawn as a plain view
    drawview(rx, ry, plrz[0], ra, 100, mirrorsectors[0] + SECTORLIMIT);
    for (int i = 0; i < viewspritecount; i++)
        if ((viewsprites[i].flags & 0x30) == 0) viewsprites[i].flags = int16_t(viewsprites[i].flags ^ 4);
    adjustviewsprites(rx, ry, FULLBLEND);
    drawmaskedpass();
    setrendertarget(nullptr, 0, 0, 0);

    int64_t same = 0, total = 0;
    for (int32_t y = top; y < bottom; y++)
        for (int32_t c = first + 2; c <= last - 2; c++) {  // the reflected view's column c
            const int32_t sx = viewleft + viewwidth - 1 - c, sy = viewtop + y;
            const int32_t dx = viewleft + c;
            same += got[size_t(sy) * W + sx] == want[size_t(sy) * W + dx];
            total++;
        }
    ASSERT_GT(total, 0);
    EXPECT_GT(same * 100, total * 95) << same << " of " << total;
}

TEST_F(DemoFrame, WaterDrawnWithoutAWaterSectorIsLeftAlone) {
    watercount = 0;
    marktiledrawn(166);
    standat(4096, 21504, 1536);  // looking at the pool
    composeframe(0, FULLBLEND);
    composeframe(0, FULLBLEND);  // finds no sector to reflect in, and draws on
    EXPECT_EQ(framepresented, 1);
}

// Captures to look at (QUILLMOOR_KEEPFRAMES=1 keeps them): the title, the
// bar, the mirror, the pool, the maps, the camera, two local players.
TEST_F(DemoFrame, CapturesOfEveryPart) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto frames = [&](int n) { for (int i = 0; i < n; i++) composeframe(0, FULLBLEND); };
    gameclock = 200;
    frames(1);
    capture();  // title
    gameclock = 1000;
    standat(4096, 8192, 1024);
    frames(2);
    capture();  // mirror with the player's model
    standat(4096, 20736, 1536);
    plrpitch[0] = plroldpitch[0] = 30;
    frames(2);
    capture();  // pool
    plrpitch[0] = plroldpitch[0] = 100;
    plrmapmode[0] = 1;
    frames(1);
    capture();  // line map over the view
    plrmapmode[0] = 2;
    frames(1);
    capture();  // textured map
    plrmapmode[0] = 3;
    standat(4096, 9216, 1024);
    cameradistance = 65536;
    frames(1);
    capture();  // third-person camera
    cameradistance = -1;
    keydown[210] = 1;  // Insert: a second local player
    frames(2);
    EXPECT_EQ(playercount, 2);
    capture();
    keydown[211] = 1;
    frames(1);
    EXPECT_EQ(playercount, 1);
    int count = 0;
    for (const auto &e : fs::directory_iterator(dir)) count += e.path().extension() == ".tga";
    EXPECT_EQ(count, 7);
}

}  // namespace
