// Command line and network file.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "game.h"

namespace {

// Feeds tables of command lines and network file texts to the start-up parsers and compares what
// they leave behind. parse() builds an argv from a list of words, runs parsecommandline on it and
// copies the results into strings that outlast the argv. The network cases load a text, read the
// port first and the players after it, and pass a callback that only notes the hosts it is given.
// Those notes collect in `added`, which has to be emptied before each case.
struct Parsed {
    std::string board, netfile, problem;
    CommandAction action;
};

Parsed parse(std::vector<std::string> args) {
    // The pointers lead into the strings of `args`, which is this function's own copy, so they
    // stay writable and valid until the return has copied the results.
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    CommandLine out{};
    // Preset before parsing: a line without a board name must leave this one in place.
    std::snprintf(out.boardname, sizeof out.boardname, "%s", "nukeland.map");
    parsecommandline(int(argv.size()), argv.data(), &out);
    return {out.boardname, out.netfile ? out.netfile : "(none)", out.problem, out.action};
}

TEST(CommandLine, Cases) {
    const std::string longname(76, 'b');
    // 78 characters and a dot: no ".map" is added, so it fits where the 80 of longname with its
    // ending do not.
    const std::string dotted = longname + ".m";
    const struct {
        std::vector<std::string> args;
        const char *board;
        const char *netfile;  // nullptr: none
        const char *problem;  // the start of the refusal; "" for none
    } cases[] = {
        {{"q"}, "nukeland.map", nullptr, ""},
        {{"q", "castle"}, "castle.map", nullptr, ""},
        {{"q", "castle.brd"}, "castle.brd", nullptr, ""},
        {{"q", "maps.v2/castle"}, "maps.v2/castle", nullptr, ""},  // a dot anywhere keeps the name
        {{"q", "/srv/maps/castle"}, "/srv/maps/castle.map", nullptr, ""},  // an absolute path is a name
        {{"q", "first", "second"}, "second.map", nullptr, ""},
        {{"q", "-net", "n.txt", "b"}, "b.map", "n.txt", ""},
        {{"q", "/NET", "n.txt"}, "nukeland.map", "n.txt", ""},
        {{"q", "-Net", "-odd"}, "nukeland.map", "-odd", ""},
        {{"q", "b", "-net"}, "b.map", nullptr, "A network file name must follow -net"},
        {{"q", "-netx", "b", "-x"}, "b.map", nullptr, "Unknown option -netx"},
        {{"q", "ok", longname}, "ok.map", nullptr, "Board name too long"},  // 76 + ".map" does not fit
        {{"q", dotted}, dotted.c_str(), nullptr, ""},
    };
    for (const auto &c : cases) {
        // Parsing goes on after a refusal: "-netx b -x" still ends with b.map and reports -netx,
        // the first of its two bad options.
        Parsed got = parse(c.args);
        EXPECT_EQ(got.board, c.board) << c.args.back();
        EXPECT_EQ(got.netfile, c.netfile ? c.netfile : "(none)");
        EXPECT_EQ(got.problem.rfind(c.problem, 0), 0u) << got.problem;
        // An empty expected text is a prefix of whatever comes back, so the check above cannot
        // notice an unwanted refusal; this one does.
        EXPECT_EQ(got.problem.empty(), !*c.problem) << got.problem;
        // A refused line says COMMANDPLAY too, so the problem has to be looked at before the
        // action.
        EXPECT_EQ(got.action, COMMANDPLAY);
    }
    // Usage and version are answered whatever else the line holds.
    EXPECT_EQ(parse({"q", "-x", "--help"}).action, COMMANDHELP);
    EXPECT_EQ(parse({"q", "b", "-h"}).action, COMMANDHELP);
    EXPECT_EQ(parse({"q", "--version", "b"}).action, COMMANDVERSION);
}

std::vector<std::string> added;
int addok(const char *host) {
    added.push_back(host);
    return 0;
}
// The size is taken after the push, so the failing host is noted as well: of a, b and c, b returns
// -1 and c is never offered.
int addfailssecond(const char *host) {
    added.push_back(host);
    return added.size() == 2 ? -1 : 0;
}

struct NetCase {
    const char *text;
    int (*add)(const char *);
    int32_t port;
    int result;
    std::vector<std::string> hosts;
    int16_t thisplayer;
};

TEST(NetFile, Cases) {
    const std::string longhost(300, 'h');
    const std::string withlong = "port 1\nplayer " + longhost + "\nplayer b\n";
    const std::string longfirstkey = longhost + " 5\nplayer a\n";  // the whole first pair is consumed
    const NetCase cases[] = {
        {"port 20000\nplayer a\nplayer b:7\nthisplayer 1\n", addok, 20000, 0, {"a", "b:7"}, 1},
        // a first pair that is not "port" is lost
        {"player a\nplayer b\n", addok, 19014, 0, {"b"}, 0},
        {"", addok, 19014, 0, {}, 0},
        {"port", addok, 19014, 0, {}, 0},
        {"port 99999\nplayer a\n", addok, 19014, 0, {"a"}, 0},
        {"port 12x\nplayer a\n", addok, 19014, 0, {"a"}, 0},
        {"port 1 player a player b player c", addfailssecond, 1, -1, {"a", "b"}, 0},
        {"port 1\nnoise x\nplayer a\ndangling", addok, 1, 0, {"a"}, 0},
        {"port 1\nthisplayer 16\nplayer a\n", addok, 1, -1, {}, 0},  // not a player number
        {"port 1\nthisplayer -1\n", addok, 1, -1, {}, 0},
        {withlong.c_str(), addok, 1, -1, {}, 0},
        {longfirstkey.c_str(), addok, 19014, 0, {"a"}, 0},
    };
    // One object serves all cases, so setnetfiletext must also put the reading position back to
    // the start.
    static NetFile file;
    for (const NetCase &c : cases) {
        SCOPED_TRACE(c.text);
        added.clear();
        setnetfiletext(&file, c.text);
        int32_t port = 19014;
        int16_t thisplayer = 0;
        // Has to run before readnetplayers, which reads on from where this stops. An unusable port
        // such as 99999 keeps the preset 19014, yet its pair is used up.
        readnetport(&file, &port);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(readnetplayers(&file, c.add, &thisplayer), c.result);
        EXPECT_EQ(added, c.hosts);
        EXPECT_EQ(thisplayer, c.thisplayer);
    }
    EXPECT_EQ(opennetfile("/nonexistent/net.txt", &file), -1);
}

}  // namespace
