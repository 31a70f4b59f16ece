// readcontrols: held keys build up speeds, buttons copy held keys, the
// chat line takes the key presses.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "config.h"
#include "controls.h"
#include "game.h"
#include "platform.h"
#include "player.h"

namespace {

constexpr int FORWARD = 200, TURNLEFT = 203, TURNRIGHT = 205, STRAFE = 157, RUN = 42, STANDHIGH = 30;
constexpr int STANDLOW = 44, USE = 57, FIRE = 29, CHAT = 15, ENTER = 28, KEYA = 30, KEYB = 48, BACKSPACE = 14;
constexpr int BACKWARD = 208, STRAFELEFT = 51, STRAFERIGHT = 52, LOOKUP = 209, DIGIT3 = 4;

struct Controls : ::testing::Test {
    void SetUp() override {
        resetconfig();
        resetcontrols();
        std::memset(keydown, 0, sizeof keydown);
        keyqueuehead = keyqueuetail = 0;
        playercount = 1;
        networkwanted = 0;
    }
    void TearDown() override { std::memset(keydown, 0, sizeof keydown); }
    static void hold(const std::vector<int> &keys) {
        std::memset(keydown, 0, sizeof keydown);
        for (int k : keys) keydown[k] = 1;
    }
};

TEST_F(Controls, HeldKeysBuildUpSpeedsSampleBySample) {
    const struct {
        const char *what;
        std::vector<int> keys;
        std::vector<int> forward, strafe, turn;
    } cases[] = {
        {"forward", {FORWARD}, {18, 36, 54, 72, 90, 108, 119, 119, 119}, {0}, {0}},
        {"backward", {BACKWARD}, {-18, -36, -54, -72, -90, -108, -120, -120}, {0}, {0}},
        {"turn right", {TURNRIGHT}, {0}, {0}, {12, 24, 36, 48, 60, 72, 84, 91, 91}},
        {"turn left", {TURNLEFT}, {0}, {0}, {-12, -24, -36, -48, -60, -72, -84, -92, -92}},
        {"both turn keys cancel", {TURNLEFT, TURNRIGHT}, {0}, {0}, {0, 0, 0}},
        {"strafe key turns turning into strafing", {STRAFE, TURNLEFT}, {0}, {18, 36, 54}, {0, 0, 0}},
        {"strafe right", {STRAFERIGHT}, {0}, {-18, -36}, {0}},
        {"strafe keys cancel", {STRAFELEFT, STRAFERIGHT}, {0}, {0, 0}, {0}},
    };
    for (const auto &c : cases) {
        resetcontrols();
        hold(c.keys);
        size_t n = std::max({c.forward.size(), c.strafe.size(), c.turn.size()});
        for (size_t i = 0; i < n; i++) {
            readcontrols();
            auto at = [i](const std::vector<int> &v) { return i < v.size() ? v[i] : v.back(); };
            EXPECT_EQ(localinput.forward, at(c.forward)) << c.what << " sample " << i;
            EXPECT_EQ(localinput.strafe, at(c.strafe)) << c.what << " sample " << i;
            EXPECT_EQ(localinput.turn, at(c.turn)) << c.what << " sample " << i;
        }
    }
}

TEST_F(Controls, ButtonsCopyTheirKeys) {
    const struct { std::vector<int> keys; uint16_t buttons; } cases[] = {
        {{}, 0},
        {{STANDHIGH, RUN}, BUTTONSTANDHIGH | BUTTONRUN},
        {{STANDLOW, LOOKUP}, BUTTONSTANDLOW | BUTTONLOOKUP},
        {{USE, FIRE}, BUTTONUSE | BUTTONFIRE},
        {{50}, BUTTONMASTER},
        {{156}, BUTTON2DMODE},
    };
    for (const auto &c : cases) {
        hold(c.keys);
        readcontrols();
        EXPECT_EQ(localinput.buttons, c.buttons);
    }
    // A digit key picks the weapon once and is taken.
    hold({DIGIT3});
    readcontrols();
    EXPECT_EQ(inputweapon(localinput), 2);
    EXPECT_EQ(keydown[DIGIT3], 0);
    hold({});
    readcontrols();
    EXPECT_EQ(inputweapon(localinput), 2);
}

TEST_F(Controls, MouseTurnsWalksAndFiresOnPresses) {
    // Buttons per sample: 1 left, 2 right, 4 middle.
    const struct { int32_t weapon; std::vector<uint16_t> mouse; std::vector<uint16_t> bits; } cases[] = {
        {1, {1, 1, 0, 1}, {BUTTONFIRE, 0, 0, BUTTONFIRE}},                         // a press each time
        {0, {1, 1, 1, 0}, {BUTTONFIRE, BUTTONFIRE, BUTTONFIRE, 0}},                // held: weapon 0 keeps firing
        {1, {2, 6, 4, 0, 4}, {BUTTONUSE, BUTTONUSE, 0, 0, BUTTONUSE}},             // right or middle newly down
    };
    for (const auto &c : cases) {
        resetcontrols();
        weaponsel = c.weapon;
        for (size_t i = 0; i < c.mouse.size(); i++) {
            mousebuttons = c.mouse[i];
            readcontrols();
            EXPECT_EQ(localinput.buttons & (BUTTONFIRE | BUTTONUSE), c.bits[i]) << c.weapon << " sample " << i;
        }
    }
    mousebuttons = 0;
    resetcontrols();
    mousedx = 20, mousedy = -3;  // the speed record is clamped to a byte
    readcontrols();
    EXPECT_EQ(localinput.turn, 127);
    EXPECT_EQ(localinput.forward, 24);
}

TEST_F(Controls, ViewRollReturnsTowardsUprightBySixASample) {
    constexpr int ROLLLEFT = 26, ROLLRIGHT = 27, APOSTROPHE = 40;
    const struct { int32_t from; std::vector<int> keys; int32_t after; } cases[] = {
        {100, {}, 94},
        {4, {}, 0},
        {1024, {}, 1024},  // upside down stays
        {0, {ROLLLEFT}, 6},
        {0, {ROLLLEFT, RUN}, 18},  // Shift doubles the step
        // The keys' step is not wrapped; each return step is, after it moves:
        // -12 steps down to -13 and wraps to 2035, then 2036 .. 2040.
        {0, {ROLLRIGHT}, 2040},
        {5, {ROLLRIGHT}, 2045},   // -7 -> 2040, then 2041 .. 2045
        {2045, {ROLLLEFT}, 5},    // 2057 -> 2058 & 2047 = 10, then 9 .. 5
        {2040, {ROLLLEFT}, 0},    // 2052 -> 5, then 4 .. 0
        {1030, {ROLLRIGHT}, 1012},  // 1018 is past neither end: it falls towards 0
        {300, {APOSTROPHE}, 1536},
    };
    for (const auto &c : cases) {
        resetcontrols();
        tiltangle = c.from;
        hold(c.keys);
        readcontrols();
        EXPECT_EQ(tiltangle, c.after) << c.from;
    }
}

TEST_F(Controls, ChatLineTakesPressesAndStillJumps) {
    keyevent(CHAT, 1);
    readcontrols();
    ASSERT_TRUE(chattyping());
    EXPECT_EQ(keydown[CHAT], 0);
    keyevent(KEYA, 1);
    readcontrols();
    EXPECT_STREQ(typedtext, "a");
    EXPECT_EQ(localinput.buttons & BUTTONSTANDHIGH, BUTTONSTANDHIGH);  // 'a' is also the jump key
    keyevent(KEYA, 0);
    keyevent(42, 1);
    keyevent(KEYB, 1);
    readcontrols();
    keyevent(42, 0);
    EXPECT_STREQ(typedtext, "aB");
    keyevent(BACKSPACE, 1);
    keyevent(BACKSPACE, 0);
    readcontrols();
    EXPECT_STREQ(typedtext, "a");
    keyevent(ENTER, 1);
    readcontrols();
    EXPECT_FALSE(chattyping());
    EXPECT_EQ(typedlength, 0);
}

TEST_F(Controls, EnterOnAnEmptyLineAndBackspaceOnAnEmptyLineEndTyping) {
    for (int end : {ENTER, BACKSPACE}) {
        keyevent(CHAT, 1);
        readcontrols();
        keyevent(CHAT, 0);
        ASSERT_TRUE(chattyping());
        keyevent(end, 1);
        readcontrols();
        keyevent(end, 0);
        EXPECT_FALSE(chattyping()) << end;
        EXPECT_EQ(typedlength, 0);
    }
}

}  // namespace

namespace {

// End counts the look steps still waiting in the queue: from a pitch of 120
// with three look-down inputs queued (108 once simulated) it asks for two
// more steps and then stops at level, on the first player's machine (from
// the simulated pitch) and on another (from the predicted one).
TEST_F(Controls, EndLevelsCountingTheQueuedLookSteps) {
    for (bool slave : {false, true}) {
        SCOPED_TRACE(slave ? "predicted" : "simulated");
        resetcontrols();
        std::memset(inputqueue, 0, sizeof inputqueue);
        firstplayer = 0;
        myplayer = int16_t(slave ? 1 : 0);
        plrhealth[myplayer] = 100;
        const int32_t from = 120;  // five steps of 4 above level (100)
        (slave ? predpitch : plrpitch[myplayer]) = from;
        const int32_t start = 250;  // across the ring's wrap
        (slave ? predictplace : queuetail) = start;
        auto queue = [&](int n, uint16_t buttons) {
            for (int i = 0; i < n; i++) {
                inputqueue[queuehead[myplayer]][myplayer].buttons = buttons;
                queuehead[myplayer] = (queuehead[myplayer] + 1) & (INPUTQUEUESIZE - 1);
            }
        };
        queuehead[myplayer] = start;
        queue(3, BUTTONLOOKDOWN);  // 108 once they are simulated
        hold({207});
        int asked = 0;
        for (int sample = 0; sample < 6; sample++) {
            readcontrols();
            hold({});
            if (localinput.buttons & BUTTONLOOKUP) ADD_FAILURE() << "looked up at sample " << sample;
            bool down = localinput.buttons & BUTTONLOOKDOWN;
            asked += down;
            queue(1, localinput.buttons);
        }
        EXPECT_EQ(asked, (from - 100) / 4 - 3);
    }
    myplayer = 0;
    plrpitch[0] = predpitch = 100;
    queuetail = predictplace = queuehead[0] = queuehead[1] = 0;
}

}  // namespace
