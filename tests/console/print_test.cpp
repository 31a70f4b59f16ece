// The print routine's scroll-back: wrapping, carriage returns, the line
// limit, refitting to a new width, and the log copy.
#include <fstream>
#include "consolefixture.h"

using PrintTest = ConsoleTest;

TEST_F(PrintTest, SixtyCharactersAndALineFeedGiveAFullAndAnEmptyLine) {
    std::string sixty(60, 'x');
    OSD_Write("%s\n", sixty.c_str());
    EXPECT_EQ(OSD_LineCount(), 2);
    EXPECT_STREQ(OSD_Line(0), "");
    EXPECT_STREQ(OSD_Line(1), "");
    EXPECT_EQ(std::string(OSD_Line(2)), sixty);
}

TEST_F(PrintTest, LongTextWrapsAtTheColumnCount) {
    std::string text(130, 'a');
    // The marks sit where the second and third lines must begin: 130 = 60 + 60 + 10.
    text[60] = 'b';
    text[120] = 'c';
    OSD_Write("%s", text.c_str());
    EXPECT_EQ(OSD_LineCount(), 2);
    EXPECT_EQ(std::string(OSD_Line(0)), "c" + std::string(9, 'a'));
    EXPECT_EQ(OSD_Line(1)[0], 'b');
}

TEST_F(PrintTest, CarriageReturnOverwritesTheLineFromItsStart) {
    OSD_Write("abc\rX");
    EXPECT_STREQ(OSD_Line(0), "Xbc");
}

TEST_F(PrintTest, LineCountStopsAtTheLineLimitAndOldLinesFallOff) {
    for (int i = 0; i < 300; i++) OSD_Write("line %d\n", i);
    EXPECT_EQ(OSD_LineLimit(), 273);
    EXPECT_EQ(OSD_LineCount(), 273);
    EXPECT_STREQ(OSD_Line(1), "line 299");
    EXPECT_STREQ(OSD_Line(272), "line 28");
}

TEST_F(PrintTest, OutputLongerThanTheFormatBufferIsCut) {
    std::string huge(5000, 'z');
    std::string log = printed([&] { OSD_Write("%s", huge.c_str()); });
    // The log gets the cut text, not the full 5000 characters.
    EXPECT_EQ(log, std::string(1023, 'z'));
}

TEST_F(PrintTest, FittingToAWiderScreenKeepsTheTextAndChangesTheLimits) {
    OSD_Write("first\nsecond\n");
    OSD_FitScreen(640, 480);
    EXPECT_EQ(OSD_Columns(), 79);
    // Wider lines leave room for fewer of them: 60 * 273 = 16380 and 79 * 207 = 16353.
    EXPECT_EQ(OSD_LineLimit(), 207);
    EXPECT_EQ(OSD_LineCount(), 2);
    EXPECT_STREQ(OSD_Line(1), "second");
    EXPECT_STREQ(OSD_Line(2), "first");
    OSD_Write("%s", std::string(79, 'w').c_str());
    EXPECT_STREQ(OSD_Line(0), "");  // the 79th character wrapped
}

TEST_F(PrintTest, FittingToANarrowScreenCutsLinesAndLowersTheCount) {
    // At 59 characters no line wraps by itself, so each print fills exactly one.
    for (int i = 0; i < 273; i++) OSD_Write("%s\n", std::string(59, 'k').c_str());
    OSD_FitScreen(320, 200);  // 39 columns, 420 lines
    EXPECT_EQ(OSD_Columns(), 39);
    // Old lines are cut to the new width, not wrapped again.
    EXPECT_EQ(std::string(OSD_Line(1)), std::string(39, 'k'));
    OSD_FitScreen(16, 8);  // absurdly small: stays usable
    EXPECT_GE(OSD_Columns(), 5);
    EXPECT_GE(OSD_Rows(), 1u);
    OSD_Write("still prints\n");
}

TEST_F(PrintTest, TheLogHoldsEverythingPrintedAtOnce) {
    OSD_OpenLog(logpath.c_str());
    OSD_Write("kept %d\n", 1);
    // Read while the log is still open: nothing waits in a buffer.
    EXPECT_EQ(testfiles::readfile(logpath), "kept 1\n");
    OSD_OpenLog(logpath.c_str());  // a new start rewrites the file
    OSD_OpenLog(nullptr);
    std::ifstream again(logpath, std::ios::binary);
    EXPECT_EQ(again.peek(), std::ifstream::traits_type::eof());
}

TEST_F(PrintTest, AnUnopenableLogIsSimplyAbsent) {
    OSD_OpenLog("/nonexistent-directory/console.txt");
    OSD_Write("goes on\n");
    EXPECT_STREQ(OSD_Line(1), "goes on");
}
