/*
 * Exercises the platform layer through its public calls: command line words, the standard output
 * log, video modes and frame locks, the palette, scripted input, keys, mouse and environment
 * switches. Most tests run a table of cases through the same few calls. Key and mouse state is
 * global, so tests that feed events do so between startinput and stopinput, and the key tests also
 * close the console, which would otherwise take the keys. Tests of key repeat replace the timer
 * with a variable they set by hand and put the normal source back at the end. The log test works
 * in a forked child, which keeps the redirected output, directory and environment away from the
 * test program.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "../support/testfiles.h"
#include "console.h"
#include "platform.h"

namespace {

// Builds a writable, zero-terminated argv as main would get it. The words are copied into strings
// while storage still exists, so it does not matter whether they point into it.
std::vector<std::string> split(std::vector<std::string> args) {
    std::vector<std::vector<char>> storage;
    std::vector<char *> argv;
    for (auto &a : args) {
        storage.emplace_back(a.begin(), a.end());
        storage.back().push_back(0);
    }
    for (auto &s : storage) argv.push_back(s.data());
    char *words[MAXARGUMENTS];
    int n = splitcommandline(int(argv.size()), argv.data(), words, MAXARGUMENTS);
    return std::vector<std::string>(words, words + n);
}

TEST(CommandLineWords, SplitAndCapped) {
    // The program name is replaced whatever it was. Blanks, tabs and the byte 0xE9 separate words,
    // quotes do not hold words together, and blank or empty arguments give none. The literal is
    // broken after \xe9 because the c would otherwise be read as another hex digit.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> words;
    } cases[] = {
        {{"q"}, {"tesselapp"}},
        {{"q", "a.map", "-net", "n.txt"}, {"tesselapp", "a.map", "-net", "n.txt"}},
        {{"q", "a\tb\xe9" "c"}, {"tesselapp", "a", "b", "c"}},
        {{"q", "\"my board\""}, {"tesselapp", "\"my", "board\""}},
        {{"q", "  ", ""}, {"tesselapp"}},
    };
    for (const auto &c : cases) EXPECT_EQ(split(c.args), c.words);
    std::vector<std::string> forty(1, "q");
    for (int i = 0; i < 40; i++) forty.push_back("w" + std::to_string(i));
    auto words = split(forty);
    // The name and w0 to w28 fill the 30 places; the remaining 11 words are dropped.
    ASSERT_EQ(words.size(), 30u);
    EXPECT_EQ(words[29], "w28");
    EXPECT_EQ(split({"q", std::string(20, 'a') + " " + std::string(50, 'b') + "  x"}).size(), 4u);
}

// Traces reach "stdout.txt" as they are written, so a process that dies
// without flushing still leaves them; without the variable nothing is written.
TEST(StandardOutput, LoggedUnbufferedOnlyWhenAsked) {
    namespace fs = std::filesystem;
    const struct { const char *value; bool logged; } cases[] = {
        {"TRUE", true}, {"true", true}, {"yes", false}, {nullptr, false}};
    for (const auto &c : cases) {
        fs::path dir = fs::temp_directory_path() / ("tessel_stdout_" + std::to_string(getpid()));
        fs::create_directories(dir);
        // Empties the stdio buffers before the fork, so that the child does not inherit pending
        // text that could end up in its own output.
        std::fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A failed assertion in the child would not reach the parent, so trouble is passed on
            // as exit status 2, which the check after waitpid turns into a failure.
            if (chdir(dir.c_str()) != 0) _exit(2);
            if (c.value) setenv("TESSEL_LOGSTDOUT", c.value, 1);
            else unsetenv("TESSEL_LOGSTDOUT");
            setupstandardoutput();
            std::printf("sendpacket(): a trace\n");
            _exit(0);  // no flush: what is not written at once is lost
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(fs::exists(dir / "stdout.txt"), c.logged) << (c.value ? c.value : "unset");
        EXPECT_EQ(testfiles::readfile(dir / "stdout.txt"), c.logged ? "sendpacket(): a trace\n" : "") << (c.value ? c.value : "unset");
        fs::remove_all(dir);
    }
}

struct VideoTest : ::testing::Test {
    void SetUp() override { startplatform(); }
};

TEST_F(VideoTest, FitMode) {
    // Windowed sizes are adjusted: 333 drops to 328, a multiple of 8, and 150 rises to 200.
    // Full-screen sizes move to a listed mode instead, so 700x500 becomes 640x480.
    const struct { int32_t w, h, fullscreen, rw, rh, result; } cases[] = {
        {333, 150, 0, 328, 200, 0},
        {700, 500, 1, 640, 480, 0},
        {5000, 5000, 0, MAXMODEWIDTH, MAXMODEHEIGHT, 0},
        {1920, 1080, 0, 1920, 1080, 0},  // a native mode as it is
        {640, 480, 1, 640, 480, 0},
        {100, 100, 1, 320, 200, 0},
        {1280, 992, 1, 1280, 960, 0},  // equally near 1280x1024 and 1280x960: the later entry
    };
    for (const auto &c : cases) {
        // The call overwrites its arguments with the fitted size, so it works on copies and the
        // case keeps the request for the messages.
        int32_t w = c.w, h = c.h;
        EXPECT_EQ(fitvideomode(&w, &h, c.fullscreen), c.result);
        EXPECT_EQ(w, c.rw) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.rh) << c.w << "x" << c.h;
    }
}

TEST_F(VideoTest, LocksNestAndPitchFollowsMode) {
    ASSERT_EQ(switchvideomode(640, 480, 0), 0);
    lockframe();
    // A row is longer than the mode is wide, and the surplus depends on the mode: 644 here, 641 in
    // full screen below. Pixels must therefore be addressed through rowpitch, not the width.
    EXPECT_EQ(rowpitch, 644);
    ASSERT_NE(framebase, nullptr);
    lockframe();
    unlockframe();
    // Two locks and one unlock leave the frame held; only the matching second unlock clears
    // framebase.
    EXPECT_NE(framebase, nullptr);
    framebase[0] = 7;
    framebase[rowpitch * 479 + 639] = 9;
    unlockframe();
    EXPECT_EQ(framebase, nullptr);
    showframe();
    int32_t w, h, pitch;
    const uint8_t *shown = shownframe(&w, &h, &pitch);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(shown[0], 7);
    // The shown copy has a pitch of its own, so the last pixel is looked up with that one and not
    // with rowpitch.
    EXPECT_EQ(shown[pitch * 479 + 639], 9);

    ASSERT_EQ(switchvideomode(640, 480, 1), 0);
    EXPECT_EQ(rowpitch, 641);
    // A width that is too large is refused here, whereas fitvideomode would have cut it to the
    // maximum.
    EXPECT_EQ(switchvideomode(MAXMODEWIDTH + 8, 480, 0), -1);
}

// Every real switch releases and reacquires the devices, which forgets held
// keys; a switch to the mode already current does nothing at all.
TEST_F(VideoTest, SwitchToCurrentModeChangesNothing) {
    startinput();
    // held tells whether key 30 survives the step. The second step repeats the mode and keeps it.
    // In the fourth, fullscreen goes from 1 to 7, but any nonzero value means the same, so that is
    // no switch either.
    const struct { int32_t w, h, fullscreen; uint8_t held; } steps[] = {
        {400, 300, 0, 0}, {400, 300, 0, 1}, {400, 300, 1, 0}, {400, 300, 7, 1}, {512, 384, 1, 0}};
    for (const auto &s : steps) {
        // Pressed again before each switch, so a released key can only be the work of the switch
        // that follows.
        keyevent(30, 1);
        ASSERT_EQ(switchvideomode(s.w, s.h, s.fullscreen), 0);
        EXPECT_EQ(keydown[30], s.held) << s.w << "x" << s.h << " " << s.fullscreen;
        EXPECT_EQ(modefullscreen, s.fullscreen ? 1 : 0);
    }
    stopinput();
}

TEST_F(VideoTest, ShowWhileLockedUnlocks) {
    ASSERT_EQ(switchvideomode(320, 200, 0), 0);
    lockframe();
    lockframe();
    testing::internal::CaptureStdout();
    showframe();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Frame still locked 2 times when showframe() called.\n");
    EXPECT_EQ(framebase, nullptr);
    // The forced unlock must leave the frame in a state where it can be locked again.
    lockframe();
    EXPECT_NE(framebase, nullptr);
    unlockframe();
}

TEST_F(VideoTest, PaletteRoundTripAndRange) {
    // Four bytes per colour: blue, green, red and one unused, with levels from 0 to 63. The
    // current palette holds them times 4, and readpalette divides them back, so 63 is stored as
    // 252 and read as 63.
    uint8_t in[8] = {63, 0, 10, 99, 1, 2, 3, 0};
    ASSERT_EQ(applypalette(254, 2, in), 0);
    EXPECT_EQ(currentpalette()[254 * 4 + 0], 40);   // red = 10 * 4
    EXPECT_EQ(currentpalette()[254 * 4 + 2], 252);  // blue = 63 * 4
    uint8_t out[8] = {};
    ASSERT_EQ(readpalette(254, 2, out), 0);
    EXPECT_EQ(out[0], 63);
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(out[6], 3);
    // Start and count together may not pass 256: 255 + 2 fails, as do a negative start and a count
    // of 257. A count of 0 succeeds without touching the pointer.
    EXPECT_EQ(applypalette(255, 2, in), -1);
    EXPECT_EQ(applypalette(-1, 1, in), -1);
    EXPECT_EQ(readpalette(0, 257, out), -1);
    EXPECT_EQ(applypalette(0, 0, nullptr), 0);
}

TEST(Script, LinesAndErrors) {
    const char *text =
        "# comment\n"
        "1 down 200\n"
        "\n"
        "3 up 200\n"
        "2 capture\n"
        "x down 5\n"       // bad count
        "2 down 300\n"     // code out of range
        "2 jump 5\n"       // unknown action
        "2 quit now\n"     // extra word
        "4 quit\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(setinputscript(text, std::strlen(text)), 4);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("line 6"), std::string::npos);
    EXPECT_NE(errors.find("line 9"), std::string::npos);
    // The key table is global, so keys left down by an earlier test would spoil the samples.
    std::memset(keydown, 0, sizeof keydown);
    // The leading number is the sample at which a line acts, counted from 1, not a delay after the
    // line before. So the capture comes at sample 2 although it is written below "3 up 200". Quit
    // presses key 1 at sample 4 and leaves it down. The capture request reads 0 again at sample 3
    // because taking it clears it.
    const struct { uint8_t forward, escape; int capture; } samples[] = {
        {1, 0, 0}, {1, 0, 1}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}};
    for (const auto &s : samples) {
        scriptbeforesample();
        EXPECT_EQ(keydown[200], s.forward) << scriptsamplecount();
        EXPECT_EQ(keydown[1], s.escape) << scriptsamplecount();
        EXPECT_EQ(takecapturerequest(), s.capture) << scriptsamplecount();
    }
    std::string huge(5000, '1');
    testing::internal::CaptureStderr();
    EXPECT_EQ(setinputscript(huge.data(), huge.size()), 1);
    testing::internal::GetCapturedStderr();
    setinputscript("", 0);
}

// Keys go to the console first: every test starts with it closed, whatever
// an earlier test of this program left open.
class Keys : public ::testing::Test {
protected:
    void SetUp() override { OSD_SetVisible(0); }
    void TearDown() override { OSD_SetVisible(0); }
};

TEST_F(Keys, QueueHoldsPressesOnly) {
    startinput();
    keyevent(30, 1);
    keyevent(30, 0);
    keyevent(31, 1);
    keyevent(999, 1);  // no such scan code: ignored
    EXPECT_EQ(keydown[30], 0);
    EXPECT_EQ(keydown[31], 1);
    // Each press adds two entries, the code and a 1; releases only change keydown. Two valid
    // presses therefore put the head at 4.
    ASSERT_EQ(keyqueuehead, 4);
    EXPECT_EQ(keyqueue[0], 30);
    EXPECT_EQ(keyqueue[1], 1);
    EXPECT_EQ(keyqueue[2], 31);
    for (int i = 0; i < 40; i++) keyevent(2, 1);
    // 40 presses add 80 entries to a ring of 64, so the head ends at 84 % 64 = 20.
    EXPECT_EQ(keyqueuehead, (4 + 80) % 64);
    stopinput();
}

}  // namespace

namespace {

uint64_t fakemicroseconds = 0;
// The timer source is a function without arguments, so the time it reports has to sit in a global.
uint64_t readfakemicroseconds() { return fakemicroseconds; }

TEST_F(Keys, HeldKeyRepeatsAfter250ThenEvery30) {
    settimersource(readfakemicroseconds, 1000000);
    startinput();
    fakemicroseconds = 5000000;
    keyevent(30, 1);
    // presses counts the first press and its repeats. A poll adds one repeat at most, and the next
    // is due 30 ms after that poll: at 400 only one comes although 120 ms have passed, and at 920
    // none, 20 ms after the one at 900.
    const struct { int ms; int presses; } polls[] = {
        {100, 1}, {249, 1}, {250, 2}, {279, 2}, {280, 3}, {400, 4}, {900, 5}, {920, 5}, {1100, 6}};
    for (const auto &p : polls) {
        fakemicroseconds = 5000000 + uint64_t(p.ms) * 1000;
        runkeyrepeat();
        EXPECT_EQ(keyqueuehead / 2, p.presses) << p.ms;
    }
    keyevent(30, 0);
    // Half a second would be enough for a repeat if the release had not ended it.
    fakemicroseconds += 500000;
    runkeyrepeat();
    EXPECT_EQ(keyqueuehead / 2, 6);
    EXPECT_EQ(keydown[30], 0);
    stopinput();
    settimersource(nullptr, 0);
}

// A re-press restarts the first delay; the latest press is the key that
// repeats, and letting go of another key does not stop it.
TEST_F(Keys, RepeatFollowsTheLatestPress) {
    settimersource(readfakemicroseconds, 1000000);
    startinput();
    enum { press, release, poll };
    // The press at 220 moves the first repeat to 470, so the poll at 400 adds nothing, though a
    // delay counted from time 0 would have run out. Key 31, pressed at 480, takes over and is due
    // at 730; releasing 30 at 500 does not disturb it.
    const struct { int ms, what, code, presses; } steps[] = {
        {0, press, 30, 1},   {200, release, 30, 1}, {220, press, 30, 2}, {400, poll, 0, 2},
        {470, poll, 0, 3},   {480, press, 31, 4},   {500, release, 30, 4}, {700, poll, 0, 4},
        {730, poll, 0, 5},
    };
    for (const auto &s : steps) {
        fakemicroseconds = 7000000 + uint64_t(s.ms) * 1000;
        if (s.what == poll) runkeyrepeat();
        else keyevent(s.code, s.what == press ? 1 : 0);
        EXPECT_EQ(keyqueuehead / 2, s.presses) << s.ms;
    }
    EXPECT_EQ(keyqueue[keyqueuehead - 2], 31);
    EXPECT_EQ(keydown[30], 0);
    stopinput();
    settimersource(nullptr, 0);
}

TEST(Mouse, LastMotionOfBatchAndWheelPulse) {
    startinput();
    // Within a batch the last motion of an axis replaces earlier ones: 5 and then 3 give 3, not 8.
    // Values beyond 16 bits are clamped, and taking the motion resets it.
    beginmousebatch();
    mouseaxisevent(0, 5);
    mouseaxisevent(0, 3);
    mouseaxisevent(1, -99999);
    int32_t dx, dy, buttons;
    takemousemotion(&dx, &dy);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, INT16_MIN);
    takemousemotion(&dx, &dy);
    EXPECT_EQ(dx, 0);
    mousebuttonevent(1, 1);
    mousewheelevent(1);
    // The wheel shows as button bit 32 for 16 polls and then goes by itself. Reading the buttons
    // does not shorten it, and the held button, bit 2, stays.
    for (int pass = 0; pass < 16; pass++) {
        takemousebuttons(&buttons);
        EXPECT_EQ(buttons, 2 | 32) << pass;
        pollinput();
    }
    takemousebuttons(&buttons);
    EXPECT_EQ(buttons, 2);
    stopinput();
}

}  // namespace

namespace {

// Holding a lock key or the console's toggle key acts once, however long it is held.
TEST_F(Keys, ToggleKeysDoNotRepeat) {
    settimersource(readfakemicroseconds, 1000000);
    startinput();
    for (int code : {58, 69, 70}) {
        fakemicroseconds = 9000000;
        const int before = keyqueuehead / 2;
        keyevent(code, 1);
        // Over this time an ordinary key would have added 22 repeats, the first at 250 ms.
        for (int ms = 0; ms <= 900; ms += 10) {
            fakemicroseconds = 9000000 + uint64_t(ms) * 1000;
            runkeyrepeat();
        }
        // The ring holds 32 presses, so the difference is taken modulo 32: from 31 to 0 is (0 + 32
        // - 31) % 32 = 1. The 23 presses of a repeating key would stay below 32 and still be
        // noticed.
        EXPECT_EQ((keyqueuehead / 2 + 32 - before) % 32, 1) << code;
        keyevent(code, 0);
        OSD_SetVisible(0);  // the console's toggle key opened it, if it runs
    }
    stopinput();
    settimersource(nullptr, 0);
}

}  // namespace

namespace {

// Every switch of the environment reads the same way; a value that is
// neither on nor off is said to be off rather than silently ignored.
TEST(EnvironmentSwitch, OneConvention) {
    // on is the answer expected, reported whether a complaint goes to stderr. Unset and empty are
    // plain ways to say off and stay silent; "yes" and "FILE" are off too, but with a message.
    const struct { const char *value; bool on, reported; } cases[] = {
        {"1", true, false}, {"TRUE", true, false}, {"true", true, false}, {"0", false, false},
        {"FALSE", false, false}, {"", false, false}, {nullptr, false, false}, {"yes", false, true},
        {"FILE", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) setenv("TESSEL_TESTSWITCH", c.value, 1);
        else unsetenv("TESSEL_TESTSWITCH");
        testing::internal::CaptureStderr();
        EXPECT_EQ(environmentflag("TESSEL_TESTSWITCH"), c.on);
        std::string said = testing::internal::GetCapturedStderr();
        // Looks only for the variable's name, so the wording of the message is free to change.
        EXPECT_EQ(said.find("TESSEL_TESTSWITCH") != std::string::npos, c.reported) << said;
    }
    unsetenv("TESSEL_TESTSWITCH");
}

}  // namespace
