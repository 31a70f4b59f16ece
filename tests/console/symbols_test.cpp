// Command lines through the dispatcher: output, variable values and the
// registration rules.
#include <string>
#include <vector>
#include "consolefixture.h"

namespace {

std::vector<std::string> seen;
int32_t echo(const CommandArgs *call) {
    std::string joined;
    // The bar shows where the line was split: "a|b" is two arguments and "a b" is one. An empty
    // argument still leaves its bar, as in "|y". The command's own name is not among them.
    for (int32_t i = 0; i < call->count; i++) joined += (i ? "|" : "") + std::string(call->args[i]);
    seen.push_back(joined);
    return 0;
}
// A result of 1 makes the dispatcher print the function's help text, while the command itself
// still returns 0.
int32_t askforhelp(const CommandArgs *) { return 1; }

// The console writes straight into these two through the addresses given in SetUp, so a test can
// read the result here.
char name[8] = "none";
int32_t level = 3;

class SymbolTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        OSD_FitScreen(640, 480);  // row limit 58
        seen.clear();
        // The values outlast a test, so they are put back before each one.
        std::snprintf(name, sizeof name, "none");
        level = 3;
        ASSERT_EQ(OSD_RegisterFunction("echo", 0, nullptr, echo), 0);
        // Its handler is echo, but with fewer than two arguments the help text is printed instead.
        ASSERT_EQ(OSD_RegisterFunction("needtwo", 2, "needtwo: wants two", echo), 0);
        ASSERT_EQ(OSD_RegisterFunction("askforhelp", 0, "askforhelp: says so", askforhelp), 0);
        // The capacity includes the ending NUL, so at most seven characters are kept.
        ASSERT_EQ(OSD_AddVariable("name", OSD_STRING, name, sizeof name, nullptr), 0);
        ASSERT_EQ(OSD_AddVariable("level", OSD_INTEGER, &level, 1, nullptr), 0);
    }
};

struct DispatchCase {
    const char *line;
    int result;
    const char *output;
    uint32_t rows;  // osdrows afterwards (20 unless the line sets it)
};

// Numbers follow the C prefixes: 0x10 is 16 and 010 is 8. One that does not read to its end, such
// as 12abc or 08, is refused whole and leaves 20, while one out of range is moved to the nearest
// limit, 1 or 58. Only the command before the first semicolon runs. The result is -1 for an
// unknown name or an empty command; a bad value or too few arguments still gives 0.
const DispatchCase dispatchcases[] = {
    {"osdrows", 0, "osdrows = 20\n", 20},
    {"OSDROWS 5", 0, "", 5},
    {"osdrows 0x10", 0, "", 16},
    {"osdrows 010", 0, "", 8},
    {"osdrows 12abc", 0, "", 20},
    {"osdrows 08", 0, "", 20},
    {"osdrows 0x", 0, "", 20},
    {"osdrows \"\"", 0, "", 20},
    {"osdrows 500", 0, "", 58},
    {"osdrows 99999999999", 0, "", 58},
    {"osdrows 0", 0, "", 1},
    {"osdrows 7; help", 0, "", 7},
    {"  osdrows   9  ", 0, "", 9},
    {"help;osdrows", 0, "help: displays help on the named symbol\n", 20},
    {"help osdrows", 0, "\"osdrows\" is an integer variable\n", 20},
    {"help name", 0, "\"name\" is a string variable\n", 20},
    {"help echo", 0, "(no description for this function)\n", 20},
    {"help nosuch", 0, "Help Error: \"nosuch\" is not a defined variable or function\n", 20},
    {"nosuch 1 2", -1, "Error: \"nosuch\" is not a defined variable or function\n", 20},
    {"\"os\"drows", -1, "Error: \"os\" is not a defined variable or function\n", 20},
    {"   ", -1, "", 20},
    {";osdrows 4", -1, "", 20},
    {"needtwo one", 0, "needtwo: wants two\n", 20},
    {"askforhelp", 0, "askforhelp: says so\n", 20},
    {"name", 0, "name[8] = \"none\"\n", 20},
    {"level", 0, "level = 3\n", 20},
    {"listsymbols", 0,
     "Symbol listing\n  Functions:\n     dumptesselinfo\n     listsymbols\n     help\n     echo\n"
     "     needtwo\n     askforhelp\n\n  Variables:\n     osdrows\n     name\n     level\n",
     20},
};

class Dispatch : public SymbolTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(Dispatch, PrintsAndSetsAsExpected) {
    const DispatchCase &c = GetParam();
    int result = 0;
    // The result comes out through the reference capture, because printed returns only the log.
    std::string out = printed([&] { result = OSD_RunCommand(c.line); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(out, c.output);
    EXPECT_EQ(OSD_Rows(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Lines, Dispatch, ::testing::ValuesIn(dispatchcases));

struct ArgumentCase {
    const char *line;
    const char *arguments;  // as echo joins them
};

// Backslash escapes are resolved inside quotes. A missing closing quote is taken as the end of the
// line, and a semicolon ends the command even between quotes, so "cut;here" gives just cut. In
// "a""b" the second opening quote is the character that gets lost, so b" is read as a plain token
// and keeps its quote.
const ArgumentCase argumentcases[] = {
    {"echo", ""},
    {"echo a b  c", "a|b|c"},
    {"echo \"a b\" c", "a b|c"},
    {"echo \"x\\ny\\rz\\\"q\"", "x\ny\rz\"q"},
    {"echo \"open quote", "open quote"},
    {"echo \"trailing\\", "trailing"},
    {"echo \"cut;here\" more", "cut"},
    {"echo a;b c", "a"},
    {"echo 0x10 -4", "0x10|-4"},
    // The character right after a closing quote ends the token and is lost.
    {"echo \"a\"b c", "a|c"},
    {"echo \"a\"bc d", "a|c|d"},
    {"echo \"a\" b", "a|b"},
    {"echo \"a\"\"b\"", "a|b\""},
    {"echo \"a\";b", "a"},
    {"echo \"a\"", "a"},
    {"echo \"\"x y", "|y"},
};

class Arguments : public SymbolTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(Arguments, ReachTheHandlerSplitAndUnescaped) {
    EXPECT_EQ(OSD_RunCommand(GetParam().line), 0);
    // Fatal, because seen[0] must not be read when the handler was not called.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Lines, Arguments, ::testing::ValuesIn(argumentcases));

TEST_F(SymbolTest, AHandlerSeesAtMost512Arguments) {
    std::string line = "echo";
    for (int i = 0; i < 600; i++) line += " " + std::to_string(i);
    OSD_RunCommand(line.c_str());
    ASSERT_EQ(seen.size(), 1u);
    // 512 arguments are joined by 511 bars. The numbers start at 0, so the last one kept is 511.
    EXPECT_EQ(std::count(seen[0].begin(), seen[0].end(), '|'), 511);
    EXPECT_TRUE(seen[0].ends_with("|511"));
}

TEST_F(SymbolTest, VariablesTakeTheirTypesAndCapacity) {
    // Integers that do not fit are set to the nearest limit. A string variable takes one argument,
    // so "world" is dropped, and ten letters are cut to seven to leave room for the NUL in
    // name[8].
    struct { const char *line; const char *name; int32_t level; } cases[] = {
        {"level -5", "none", -5},
        {"level 0x7fffffff", "none", 0x7fffffff},
        {"level -99999999999", "none", INT32_MIN},
        {"name hello world", "hello", 3},
        {"name \"abcdefghij\"", "abcdefg", 3},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        std::snprintf(name, sizeof name, "none");
        level = 3;
        EXPECT_EQ(OSD_RunCommand(c.line), 0);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(level, c.level);
    }
    // The last row left level at 3, and the command without a value prints it.
    EXPECT_EQ(printed([] { OSD_RunCommand("level"); }), "level = 3\n");
}

TEST_F(SymbolTest, ValidatorsSeeAndMayRefuseValues) {
    // Static, so that the address given to the console stays valid after the test returns.
    static uint32_t even;
    even = 2;  // a repeated run starts from the same value
    // The validator gets a pointer to the new value, and -1 refuses it: 7 leaves the variable at
    // 2, while 010 is octal 8 and passes.
    auto onlyeven = [](void *v) -> int32_t { return *static_cast<uint32_t *>(v) % 2 ? -1 : 0; };
    ASSERT_EQ(OSD_AddVariable("even", OSD_INTEGER, &even, 0, onlyeven), 0);
    OSD_RunCommand("even 7");
    EXPECT_EQ(even, 2u);
    OSD_RunCommand("even 010");
    EXPECT_EQ(even, 8u);
}

struct RegistrationCase {
    const char *name;
    bool variable;
    const char *message;
};

// Functions and variables share one set of names compared without case, so "Help" and "OSDrows"
// both clash. The messages for variables also begin with OSD_RegisterFunction().
const RegistrationCase registrationcases[] = {
    {"2fast", false, "OSD_RegisterFunction(): first character of function name \"2fast\" must not be a numeral\n"},
    {"fast-run", false, "OSD_RegisterFunction(): illegal character in function name \"fast-run\"\n"},
    {"Help", false, "OSD_RegisterFunction(): \"Help\" is already defined as a function\n"},
    {"OSDrows", false, "OSD_RegisterFunction(): \"OSDrows\" is already defined as a variable\n"},
    {"", false, "OSD_RegisterFunction(): may not register a function with no name\n"},
    {nullptr, false, "OSD_RegisterFunction(): may not register a function with a null name\n"},
    {"9lives", true, "OSD_RegisterFunction(): first character of variable name \"9lives\" must not be a numeral\n"},
    {"sp ace", true, "OSD_RegisterFunction(): illegal character in variable name \"sp ace\"\n"},
    {"help", true, "OSD_RegisterFunction(): \"help\" is already defined as a function\n"},
    {nullptr, true, "OSD_RegisterFunction(): may not register a variable with a null name\n"},
};

class Registration : public SymbolTest, public ::testing::WithParamInterface<RegistrationCase> {};

TEST_P(Registration, RefusesWithItsMessageAndLeavesTheTableAlone) {
    const RegistrationCase &c = GetParam();
    static int32_t storage;
    ::testing::internal::CaptureStdout();
    int result = c.variable ? OSD_AddVariable(c.name, OSD_INTEGER, &storage, 0, nullptr)
                            : OSD_RegisterFunction(c.name, 0, nullptr, echo);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message);
    EXPECT_EQ(result, -1);
    int symbols = 0;
    for (const ConsoleSymbol *s = OSD_FirstSymbol(); s; s = s->next) symbols++;
    // Three built-in functions, osdrows and the five symbols from SetUp; a refused name must not
    // add a tenth.
    EXPECT_EQ(symbols, 9);
}

INSTANTIATE_TEST_SUITE_P(Names, Registration, ::testing::ValuesIn(registrationcases));

TEST_F(SymbolTest, MissingHandlersStorageAndTypesAreRefused) {
    static int32_t storage;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(OSD_RegisterFunction("nohandler", 0, nullptr, nullptr), -1);
    EXPECT_EQ(OSD_AddVariable("nostorage", OSD_INTEGER, nullptr, 0, nullptr), -1);
    // The storage is null here too, yet the message is about the type, so the type is checked
    // first.
    EXPECT_EQ(OSD_AddVariable("badtype", 2, nullptr, 0, nullptr), -1);
    // Capitals, an underscore and a digit after the first character are allowed, and success
    // prints nothing.
    EXPECT_EQ(OSD_AddVariable("valid_Name9", OSD_INTEGER, &storage, 0, nullptr), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "OSD_RegisterFunction(): may not register a null function\n"
              "OSD_RegisterFunction(): may not register a null variable\n"
              "OSD_RegisterFunction(): unrecognised variable type for \"badtype\"\n");
}

TEST_F(SymbolTest, LookupIgnoresCaseAndPrefixSearchContinues) {
    // Compares the pointers, so both spellings must find the very same symbol.
    EXPECT_EQ(OSD_LookupExact("HELP"), OSD_LookupExact("help"));
    EXPECT_EQ(OSD_LookupExact("hel"), nullptr);
    const ConsoleSymbol *first = OSD_LookupPrefix("L", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "listsymbols");
    // A search begins at the symbol given, or at the head of the list for null. Passing
    // first->next goes on behind the last match; passing first itself would find it again.
    const ConsoleSymbol *second = OSD_LookupPrefix("L", first->next);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->name, "level");
    EXPECT_EQ(second->next, nullptr);
    // A full name counts as its own prefix, but text longer than the name does not match.
    EXPECT_EQ(OSD_LookupPrefix("LEVEL", nullptr), second);
    EXPECT_EQ(OSD_LookupPrefix("levels", nullptr), nullptr);
}

TEST_F(SymbolTest, BuildFactsArePrinted) {
    std::string out = printed([] { OSD_RunCommand("dumptesselinfo"); });
    EXPECT_TRUE(out.starts_with("Tessel engine compilation:\n  CFLAGS: ")) << out;
    // The values differ from build to build, so only the labels are checked, and not their order.
    for (const char *field : {"\n  LIBS: ", "\n  Host: ", "\n  Compiler: ", "\n  Built: "})
        EXPECT_NE(out.find(field), std::string::npos) << field;
}

}  // namespace
