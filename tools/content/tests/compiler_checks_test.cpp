// The compiler's own checks: numbers in the sources read the same whatever
// their sign or leading zeros.
#include <gtest/gtest.h>

#include <string>

#include "sourcetext.h"

namespace {

// The check is not fatal: if parseint refuses the word, 12345 comes back and the caller's
// comparison fails too.
int32_t parsed(const std::string &word) {
    int32_t v = 12345;
    EXPECT_TRUE(parseint(word, -100000, 100000, v)) << word;
    return v;
}

TEST(CompilerChecks, LeadingZerosStayDecimalWithAnySign) {
    EXPECT_EQ(parsed("010"), 10);
    EXPECT_EQ(parsed("-010"), -10);
    EXPECT_EQ(parsed("+010"), 10);
    EXPECT_EQ(parsed("08"), 8);
    EXPECT_EQ(parsed("-09"), -9);
    EXPECT_EQ(parsed("0x10"), 16);
    EXPECT_EQ(parsed("-0X1f"), -31);
    EXPECT_EQ(parsed("-0"), 0);
}

TEST(CompilerChecks, WordsThatAreNotWholeNumbersAreRefused) {
    for (const char *word : {"", "-", "+", "0x", "-0x", " 5", "- 5", "5 ", "0x-5", "1e3", "12a", "--1", "0b1"}) {
        int32_t v = 12345;
        EXPECT_FALSE(parseint(word, -100000, 100000, v)) << '"' << word << '"';
        // A refused word must leave the output as it was.
        EXPECT_EQ(v, 12345);
    }
    int32_t v = 0;
    // The first value is one above the limit. The second has 20 digits, short enough to pass the
    // length check but too big for long long, so it tests the errno path.
    EXPECT_FALSE(parseint("100001", -100000, 100000, v));
    EXPECT_FALSE(parseint("99999999999999999999", -100000, 100000, v));
}

}  // namespace
