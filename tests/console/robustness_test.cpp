// Arbitrary command lines and key sequences: under the sanitizers any read
// or write outside the console's buffers fails here.
#include <cstring>
#include <random>
#include "consolefixture.h"

namespace {

using RobustnessTest = ConsoleTest;

TEST_F(RobustnessTest, ArbitraryLinesDispatchSafely) {
    // A fixed seed repeats the same lines in every run, so a failure can be reproduced.
    std::mt19937 random(12345);
    const char alphabet[] = "osdrw help;\"\\ nx0x19-abc";
    for (int n = 0; n < 3000; n++) {
        std::string line;
        int length = int(random() % 40);
        // The - 1 leaves out the NUL that ends the array, which would cut a line short.
        for (int i = 0; i < length; i++) line += alphabet[random() % (sizeof alphabet - 1)];
        OSD_RunCommand(line.c_str());
    }
    // A random line may have set the row count, so only its range can be checked.
    OSD_RunCommand("osdrows");
    EXPECT_GE(OSD_Rows(), 1u);
    EXPECT_LE(OSD_Rows(), 20u);
}

TEST_F(RobustnessTest, ArbitraryKeysEditRenderAndRunSafely) {
    std::mt19937 random(777);
    OSDDrawRoutines r{};
    r.drawchar = [](int32_t, int32_t, char, int32_t, int32_t) {};
    r.drawtext = [](int32_t, int32_t, const char *, int32_t, int32_t, int32_t) {};
    r.drawcursor = [](int32_t, int32_t, int32_t, int32_t) {};
    OSD_SetDrawRoutines(r);
    OSD_KeyEvent(69, 1);
    for (int n = 0; n < 40000; n++) {
        // Goes up to 259, so codes that do not fit in a byte are tried as well.
        int32_t key = int32_t(random() % 260);
        if (key == 69 || key == 1) continue;  // stay shown
        OSD_KeyEvent(key, int32_t(random() % 4 != 0));
        // The three intervals differ, so running, drawing and resizing fall between edits in
        // changing order.
        if (n % 97 == 0) OSD_RunQueued();
        if (n % 53 == 0) OSD_Render();
        if (n % 5000 == 0) OSD_FitScreen(320 + int32_t(random() % 1300), 200 + int32_t(random() % 1000));
        ASSERT_GE(OSD_EditCursor(), 0);
        // The cursor may equal the length: it then stands behind the last character.
        ASSERT_LE(OSD_EditCursor(), int32_t(std::strlen(OSD_EditLine())));
    }
}

}  // namespace
