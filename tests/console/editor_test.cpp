// Key sequences through the console's editor: the line, the cursor, the
// history and the queue of entered lines.
#include <string>
#include <vector>
#include "consolefixture.h"

namespace {

enum : int32_t {
    // Extended keys carry 128 on top of a base code: UP is 72 + 128 = 200.
    ESC = 1, BKSP = 14, TAB = 15, ENTER = 28, CTRL = 29, SHIFT = 42, CAPS = 58, HOME = 199, UP = 200,
    PGUP = 201, LEFT = 203, RIGHT = 205, END = 207, DOWN = 208, PGDN = 209, INS = 210, DEL = 211, TOGGLE = 69,
};

// Scan codes for the characters the tests type (US layout, unshifted).
int32_t scancode(char c) {
    // Each string is a run of keys with consecutive codes, and firsts holds the code of its first
    // key: 'd' is the third key of its row, so 30 + 2 = 32.
    static const char *rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const int32_t firsts[] = {2, 16, 30, 43};
    if (c == ' ') return 57;
    for (int r = 0; r < 4; r++)
        for (int i = 0; rows[r][i]; i++)
            if (rows[r][i] == c) return firsts[r] + i;
    // Capitals and shifted signs are not in the rows. They fail the test but let it go on with
    // code 0; to type one, press SHIFT before the plain key.
    ADD_FAILURE() << "no key for " << c;
    return 0;
}

void press(int32_t key) { OSD_KeyEvent(key, 1); }
void release(int32_t key) { OSD_KeyEvent(key, 0); }
// Sends presses without releases, which is enough for characters. Shift and Ctrl differ: they stay
// in force until released.
void type(const std::string &text) {
    for (char c : text) press(scancode(c));
}
void enterline(const std::string &text) {
    type(text);
    press(ENTER);
}

// A step of a key sequence: text to type, or one key (with Ctrl held).
struct Step {
    // A null text marks a key step; otherwise the text is typed and the other fields are ignored.
    const char *text;
    int32_t key;
    bool ctrl;
    bool up = false;
};
// T types text, K presses a key without releasing it, C presses it with Ctrl held around it, and R
// releases it. A K(SHIFT) therefore shifts every later step until an R(SHIFT).
Step T(const char *text) { return {text, 0, false}; }
Step K(int32_t key) { return {nullptr, key, false}; }
Step C(int32_t key) { return {nullptr, key, true}; }
Step R(int32_t key) { return {nullptr, key, false, true}; }

struct EditCase {
    const char *what;
    std::vector<Step> steps;
    const char *line;
    int32_t cursor;
};

// Filled by record, which is a plain function with no test object to write to. SetUp empties it,
// so lines from an earlier test do not count.
std::vector<std::string> ran;
int32_t record(const CommandArgs *call) {
    ran.push_back(call->line);
    return 0;
}

class EditorTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        ran.clear();
        ASSERT_EQ(OSD_RegisterFunction("run", 0, nullptr, record), 0);
        // The editor gets keys only while the console is shown. If this press failed, the later
        // ones would go to the game, hence the fatal check after it.
        press(TOGGLE);
        ASSERT_TRUE(OSD_IsVisible());
    }
    void play(const std::vector<Step> &steps) {
        for (const Step &s : steps) {
            if (s.text) { type(s.text); continue; }
            if (s.up) { release(s.key); continue; }
            if (s.ctrl) press(CTRL);
            press(s.key);
            // Left down, Ctrl would turn the text of later steps into key combinations, which type
            // nothing.
            if (s.ctrl) release(CTRL);
        }
    }
};

const int32_t KEYU = 22, KEYW = 17;

// Taking the fixture as a base gives each row of the table its own fresh, shown console.
class Editing : public EditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(Editing, GivesTheLineAndCursor) {
    play(GetParam().steps);
    EXPECT_STREQ(OSD_EditLine(), GetParam().line);
    EXPECT_EQ(OSD_EditCursor(), GetParam().cursor);
}

// The cursor counts the characters before it, so it equals the length at the end of the line.
// Backspace in overwrite mode moves it from 3 to 2 but keeps the text. Ctrl with Left skips spaces
// and then a word: from 9 in "foo bar  " it lands on 4. Completion replaces just the word at the
// cursor, so "help li" becomes 5 + 11 = 16 characters, and it takes the symbol's own spelling:
// "OS" turns into "osdrows".
const EditCase editcases[] = {
    {"typing", {T("abc")}, "abc", 3},
    {"backspace before the cursor", {T("abc"), K(LEFT), K(LEFT), K(BKSP)}, "bc", 0},
    {"backspace at the start", {T("abc"), K(HOME), K(BKSP)}, "abc", 0},
    {"insert at home", {T("abc"), K(HOME), T("x")}, "xabc", 1},
    {"end after home", {T("abc"), K(HOME), K(END)}, "abc", 3},
    {"delete at the cursor", {T("abc"), K(HOME), K(DEL)}, "bc", 0},
    {"delete at the end", {T("abc"), K(DEL)}, "abc", 3},
    {"overwrite", {T("abc"), K(HOME), K(INS), T("xy")}, "xyc", 2},
    {"overwrite appends at the end", {T("ab"), K(INS), T("cd")}, "abcd", 4},
    {"overwrite backspace removes nothing", {T("abc"), K(INS), K(BKSP)}, "abc", 2},
    {"ctrl left over a word", {T("foo bar"), C(LEFT)}, "foo bar", 4},
    {"ctrl left over spaces and a word", {T("foo bar  "), C(LEFT)}, "foo bar  ", 4},
    {"ctrl right over a word and spaces", {T("foo  bar"), K(HOME), C(RIGHT)}, "foo  bar", 5},
    {"ctrl w deletes the word before", {T("foo bar  "), C(KEYW)}, "foo ", 4},
    {"ctrl u deletes before the cursor", {T("abc def"), K(LEFT), K(LEFT), K(LEFT), C(KEYU)}, "def", 0},
    {"other ctrl keys type nothing", {T("ab"), C(scancode('x'))}, "ab", 2},
    {"shift types shifted", {K(SHIFT), T("a1/")}, "A!?", 3},
    {"caps lock shifts digits too", {K(CAPS), T("a1")}, "A!", 2},
    {"caps lock and shift cancel", {K(CAPS), K(SHIFT), T("a1")}, "a1", 2},
    {"a released shift stops shifting", {K(SHIFT), T("a"), R(SHIFT), T("a")}, "Aa", 2},
    {"tab completes a prefix", {T("li"), K(TAB)}, "listsymbols", 11},
    {"tab completes ignoring case", {K(SHIFT), T("os"), K(TAB)}, "osdrows", 7},
    {"tab cycles and wraps", {T("r"), K(TAB)}, "run", 3},
    {"tab on nothing completes nothing", {K(TAB)}, "", 0},
    {"tab completes the word at the cursor", {T("help li"), K(TAB)}, "help listsymbols", 16},
    {"escape hides but keeps the line", {T("ab"), K(ESC)}, "ab", 2},
    {"page keys leave the line alone", {T("ab"), K(PGUP), K(PGDN)}, "ab", 2},
};

INSTANTIATE_TEST_SUITE_P(Keys, Editing, ::testing::ValuesIn(editcases));

TEST_F(EditorTest, TabCyclesThroughMatchesAndWraps) {
    // Gives "hel" a second match after the built-in help. Matches come in the order of the symbol
    // list, and the third Tab is back at the first.
    ASSERT_EQ(OSD_RegisterFunction("helpme", 0, nullptr, record), 0);
    type("hel");
    const char *expected[] = {"help", "helpme", "help", "helpme"};
    for (const char *e : expected) {
        press(TAB);
        EXPECT_STREQ(OSD_EditLine(), e);
    }
    type("x");  // any other key ends the cycle: the next Tab starts over
    press(TAB);
    // The x is added to "helpme", the last completion. No symbol starts with "helpmex", so Tab
    // leaves the line as it is.
    EXPECT_STREQ(OSD_EditLine(), "helpmex");
}

TEST_F(EditorTest, ALineTakesAtMost512Characters) {
    for (int i = 0; i < 600; i++) press(scancode('a'));
    EXPECT_EQ(std::string(OSD_EditLine()), std::string(512, 'a'));
    // Overwriting at the end of a line appends, so the limit has to hold in this mode as well.
    press(INS);
    press(scancode('b'));
    EXPECT_EQ(std::string(OSD_EditLine()), std::string(512, 'a'));
}

TEST_F(EditorTest, HistoryKeepsSixteenLinesAndUpStepsBackThroughThem) {
    for (int i = 1; i <= 17; i++) {
        enterline("run " + std::to_string(i));
        // The queue is emptied after each line because it holds 16; the 17th would otherwise be
        // refused and never run.
        OSD_RunQueued();
    }
    EXPECT_EQ(ran.size(), 17u);
    EXPECT_EQ(OSD_HistoryCount(), 16);
    EXPECT_STREQ(OSD_HistoryLine(0), "run 17");
    // Index 0 is the newest. Seventeen lines in sixteen places push out "run 1", which leaves "run
    // 2" at index 15.
    EXPECT_STREQ(OSD_HistoryLine(15), "run 2");
    press(UP);
    EXPECT_STREQ(OSD_EditLine(), "run 17");
    // More presses than there are lines: Up stops at the oldest and does not wrap, so one Down
    // then gives "run 3".
    for (int i = 0; i < 20; i++) press(UP);
    EXPECT_STREQ(OSD_EditLine(), "run 2");
    press(DOWN);
    EXPECT_STREQ(OSD_EditLine(), "run 3");
    // Going down past the newest line ends on an empty one and stays there.
    for (int i = 0; i < 20; i++) press(DOWN);
    EXPECT_STREQ(OSD_EditLine(), "");
}

TEST_F(EditorTest, AnEmptyLineQueuesNothing) {
    press(ENTER);
    EXPECT_EQ(OSD_HistoryCount(), 0);
    OSD_RunQueued();
    EXPECT_TRUE(ran.empty());
}

TEST_F(EditorTest, LinesEnteredInOneFrameRunInTheOrderTyped) {
    enterline("run a");
    enterline("run b");
    // Enter only queues a line; the handler is not called before OSD_RunQueued.
    EXPECT_TRUE(ran.empty());
    OSD_RunQueued();
    EXPECT_EQ(ran, (std::vector<std::string>{"run a", "run b"}));
    OSD_RunQueued();  // each line runs once
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(EditorTest, AFullQueueRefusesTheNewLineAndKeepsThePendingOnes) {
    for (int i = 1; i <= 16; i++) enterline("run " + std::to_string(i));
    // The log is open just for this one line, so it holds the warning alone.
    std::string out = printed([] { enterline("run 17"); });
    EXPECT_EQ(out, "Command Buffer Warning: Failed queueing command for execution. Buffer full.\n");
    // The refused line leaves the editor too; it does not wait there for another try.
    EXPECT_STREQ(OSD_EditLine(), "");
    OSD_RunQueued();
    ASSERT_EQ(ran.size(), 16u);
    EXPECT_EQ(ran.front(), "run 1");
    EXPECT_EQ(ran.back(), "run 16");
}

TEST_F(EditorTest, HiddenTheGameGetsEveryKeyShownOnlyTheToggle) {
    const int32_t keys[] = {scancode('a'), ENTER, UP, 0, 255};
    // The result is the key that is passed on to the game, and 0 means that the console kept it.
    for (int32_t k : keys) EXPECT_EQ(OSD_KeyEvent(k, 1), 0) << k;
    EXPECT_EQ(OSD_KeyEvent(TOGGLE, 1), TOGGLE);
    EXPECT_FALSE(OSD_IsVisible());
    for (int32_t k : keys) {
        EXPECT_EQ(OSD_KeyEvent(k, 1), k);
        EXPECT_EQ(OSD_KeyEvent(k, 0), k);
    }
    // The release is passed on but changes nothing, so it is the next press that shows the console
    // again.
    EXPECT_EQ(OSD_KeyEvent(TOGGLE, 0), TOGGLE);
    EXPECT_EQ(OSD_KeyEvent(TOGGLE, 1), TOGGLE);
    EXPECT_TRUE(OSD_IsVisible());
    EXPECT_EQ(OSD_KeyEvent(-5, 1), 0);  // nonsense codes are swallowed safely
    EXPECT_EQ(OSD_KeyEvent(100000, 1), 0);
}

TEST_F(EditorTest, TheWindowFollowsALongLine) {
    // 56 characters fit at 60 columns; the drawn part follows the cursor.
    struct Drawn { int32_t column; char c; };
    // Static, since a lambda without a capture can still use it; cleared below because it would
    // keep its contents if the test ran twice.
    static std::vector<Drawn> drawn;
    static int32_t cursorcolumn;
    drawn.clear();
    OSDDrawRoutines r{};
    r.drawchar = [](int32_t column, int32_t row, char c, int32_t, int32_t) {
        // Row 20 is the edit line, below the 20 rows of text. Its own text begins at column 3;
        // what is drawn before that is left out.
        if (row == 20 && column >= 3) drawn.push_back({column, c});
    };
    r.drawtext = [](int32_t, int32_t, const char *, int32_t, int32_t, int32_t) {};
    r.drawcursor = [](int32_t column, int32_t, int32_t, int32_t) { cursorcolumn = column; };
    OSD_SetDrawRoutines(r);
    std::string text;
    for (int i = 0; i < 70; i++) text += char('a' + i % 26);
    type(text);
    OSD_Render();
    // Of 70 characters the last 56 are drawn, text[14] to text[69], in columns 3 to 58. The cursor
    // stands behind them at 3 + 56 = 59.
    ASSERT_EQ(drawn.size(), 56u);
    EXPECT_EQ(drawn.back().c, text[69]);
    EXPECT_EQ(cursorcolumn, 59);
    drawn.clear();
    press(HOME);
    OSD_Render();
    ASSERT_EQ(drawn.size(), 56u);
    EXPECT_EQ(drawn.front().c, 'a');
    EXPECT_EQ(cursorcolumn, 3);
}

TEST_F(EditorTest, RenderDrawsTheNewestLinesUpwardAndScrollsBack) {
    static std::vector<std::pair<int32_t, std::string>> rows;
    static int32_t clearedrows;
    rows.clear();
    OSDDrawRoutines r{};
    r.drawtext = [](int32_t, int32_t row, const char *text, int32_t length, int32_t, int32_t) {
        std::string s(text, size_t(length));
        // Drops trailing blanks so that padding does not matter. For a blank row the search gives
        // npos, and npos + 1 is 0, so the whole string goes.
        s.erase(s.find_last_not_of(' ') + 1);
        rows.push_back({row, s});
    };
    r.drawchar = [](int32_t, int32_t, char, int32_t, int32_t) {};
    r.drawcursor = [](int32_t, int32_t, int32_t, int32_t) {};
    r.clearbackground = [](int32_t, int32_t n) { clearedrows = n; };
    OSD_SetDrawRoutines(r);
    OSD_Write("only\n");
    OSD_Render();
    // The line feed opened a new, empty line, which takes the bottom row 19 and puts "only" at 18.
    // Rows with no line to show are not drawn.
    EXPECT_EQ(rows, (std::vector<std::pair<int32_t, std::string>>{{19, ""}, {18, "only"}}));
    OSD_Reset();
    OSD_SetDrawRoutines(r);
    // The reset has hidden the console, and a hidden one draws nothing.
    press(TOGGLE);
    rows.clear();
    for (int i = 0; i < 30; i++) OSD_Write("line %d\n", i);
    OSD_Render();
    // The 20 rows of text and the edit line.
    EXPECT_EQ(clearedrows, 21);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[0], (std::pair<int32_t, std::string>{19, ""}));
    EXPECT_EQ(rows[1], (std::pair<int32_t, std::string>{18, "line 29"}));
    rows.clear();
    press(PGUP);
    OSD_Render();
    EXPECT_EQ(rows[0].second, "line 29");
    rows.clear();
    press(CTRL);
    press(HOME);
    OSD_Render();
    // Ctrl with Home puts the oldest line on the bottom row, with nothing above it left to draw.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].second, "line 0");
    // Ctrl is still down here, so End scrolls back to the newest lines instead of moving the
    // cursor.
    press(END);
    release(CTRL);
    rows.clear();
    OSD_Render();
    EXPECT_EQ(rows.size(), 20u);
    press(ESC);
    rows.clear();
    OSD_Render();
    EXPECT_TRUE(rows.empty());
}

}  // namespace
