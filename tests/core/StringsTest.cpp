/*
 * Checks three string helpers. The first is a case-insensitive compare that folds only ASCII
 * letters. The second is a 32-bit strtol that clamps values outside int32 to its limits. The third
 * converts between Windows-1252 bytes and wxString and must give back every nonzero byte
 * unchanged.
 */
#include "base/psStrings.h"

#include <gtest/gtest.h>

TEST(Strings, StricmpFoldsAsciiLettersOnly)
{
    EXPECT_EQ(psStricmp("Actor", "aCTOR"), 0);
    EXPECT_LT(psStricmp("alpha", "Beta"), 0);
    EXPECT_LT(psStricmp("Beta", "gamma"), 0);
    EXPECT_LT(psStricmp("abc", "abcd"), 0);
    // '_' (0x5F) lies between 'Z' and 'a': folded to lower case, "A_" sorts before "AB".
    EXPECT_LT(psStricmp("A_", "AB"), 0);
    // Bytes above 0x7F compare unsigned and are not folded.
    EXPECT_GT(psStricmp("\xC9", "z"), 0);
    EXPECT_NE(psStricmp("\xC9", "\xE9"), 0);
}

TEST(Strings, Strtol32Saturates)
{
    struct Case
    {
        const char* Text;
        int Base;
        int32_t Value;
    };
    // Each row holds the text, the base and the expected result. Base 0 takes the base from the
    // prefix, so "010" reads as octal 8. Parsing stops at the first character that is not a digit,
    // so "  7x" gives 7 and "abc" gives 0. Anything past a limit clamps to it, so "0xFFFFFFFF"
    // gives 2147483647.
    const Case cases[] = {
        {"42", 10, 42},
        {"010", 10, 10},
        {"010", 0, 8},
        {"0x1F", 0, 31},
        {"-0x10", 16, -16},
        {"  7x", 0, 7},
        {"abc", 0, 0},
        {"2147483647", 0, 2147483647},
        {"2147483648", 10, 2147483647},
        {"0x80000000", 0, 2147483647},
        {"0xFFFFFFFF", 0, 2147483647},
        {"-2147483649", 10, -2147483647 - 1},
        {"99999999999999999999999", 10, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(psStrtol32(c.Text, nullptr, c.Base), c.Value) << c.Text;
}

TEST(Strings, Windows1252RoundTripsEveryByte)
{
    std::string all;
    // Byte 0 is left out, so wide[i] holds byte i + 1; that is why the checks below subtract one
    // from each byte value.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const wxString wide = psAnsiToWx(all);
    ASSERT_EQ(wide.length(), 255u);
    EXPECT_EQ(psWxToAnsi(wide), all);
    EXPECT_EQ(wide[0x80 - 1], wxUniChar(0x20AC)); // the euro sign
    EXPECT_EQ(wide[0x81 - 1], wxUniChar(0x81));   // undefined: Latin-1
    EXPECT_EQ(wide[0xE9 - 1], wxUniChar(0xE9));
    EXPECT_EQ(psAnsiToWx(std::string("Caf\xE9")).utf8_string(), "Caf\xC3\xA9");
}
