/*
 * Tests the two cell filters. psMathEx compiles a number expression, optionally negated with '!',
 * and compares cells read as numbers against it. psRegExFilter compiles a pattern with flags from
 * psRegExOptions and matches cells; ExactText builds a pattern that matches one cell alone. In
 * either filter a failed Compile returns false, leaves IsValid false and may log one error.
 */
#include "controls/psMathEx.h"
#include "controls/psRegExFilter.h"
#include "controls/psRegExOptions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST(NumberFilter, Expressions)
{
    // Logged is whether Compile logged exactly one error; Value and Negated are checked only when
    // Valid holds.
    struct Case
    {
        const char* Text;
        bool Valid;
        bool Logged;
        int32_t Value;
        bool Negated;
    };
    // In an expression "010" is decimal 10, while a cell "010" reads as octal 8 (next test).
    // Values out of range clamp, so "2147483648" gives 2147483647. Blank text and a lone "!" are
    // invalid without a logged error, while malformed text such as "0X1F" logs one.
    const Case cases[] = {
        {"42", true, false, 42, false},
        {"  42 ", true, false, 42, false},
        {"\t-7\r\n", true, false, -7, false},
        {"+5", true, false, 5, false},
        {"010", true, false, 10, false},
        {"0x1f", true, false, 31, false},
        {"0x1F", true, false, 31, false},
        {"-0x10", true, false, -16, false},
        {"!0", true, false, 0, true},
        {"!-0x10", true, false, -16, true},
        {"2147483648", true, false, 2147483647, false},
        {"99999999999999", true, false, 2147483647, false},
        {"-0xFFFFFFFFF", true, false, -2147483647 - 1, false},
        {"", false, false, 0, false},
        {"   ", false, false, 0, false},
        {"!", false, false, 0, false},
        {"0X1F", false, true, 0, false},
        {"0x", false, true, 0, false},
        {"0xG1", false, true, 0, false},
        {"! 5", false, true, 0, false},
        {"5 6", false, true, 0, false},
        {"abc", false, true, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Text);
        psMathEx filter;
        LogCapture log;
        EXPECT_EQ(filter.Compile(c.Text, 4), c.Valid);
        EXPECT_EQ(filter.IsValid(), c.Valid);
        EXPECT_EQ(log.Texts(wxLOG_Error).size(), c.Logged ? 1u : 0u);
        if (c.Valid)
        {
            EXPECT_EQ(filter.GetValue(), c.Value);
            EXPECT_EQ(filter.IsNegated(), c.Negated);
        }
    }

    psMathEx filter;
    LogCapture log;
    // The message quotes what follows the '!', space included, and shows both accepted forms.
    filter.Compile("! 5", 0);
    EXPECT_EQ(log.Texts(wxLOG_Error).at(0),
              "Invalid number ' 5', use: '[!][+-]123' or '[!][+-]0xABC'");
}

TEST(NumberFilter, CellsConvertLikeStrtol)
{
    struct Case
    {
        const char* Expression;
        const char* Cell;
        bool Passes;
    };
    // A cell converts as strtol with base 0 would: "0x80000000" clamps to 2147483647, and "Actor"
    // or "" read as 0, so "!0" rejects "Actor" while "0" passes "".
    const Case cases[] = {
        {"42", "42", true},
        {"42", "43", false},
        {"!0", "0", false},
        {"!0", "7", true},
        {"!0", "Actor", false}, // no leading number: 0
        {"0", "", true},
        {"255", "0x000000FF", true},
        {"0xff", "255", true},
        {"8", "010", true}, // a cell with a leading zero reads as octal
        {"2147483647", "0x80000000", true},
        {"2147483647", "0xFFFFFFFF", true},
        {"-1", "-1", true},
        {"-16", "-0x10", true},
    };
    for (const Case& c : cases)
    {
        psMathEx filter;
        ASSERT_TRUE(filter.Compile(c.Expression, 0));
        EXPECT_EQ(filter.Matches(c.Cell, 0), c.Passes) << c.Expression << " on " << c.Cell;
    }
}

TEST(RegExFilter, OptionsAndSyntaxes)
{
    psRegExOptions options;
    // With 4 as the default and 2 | 8 after the changes, bit 4 goes when case matters, 8 comes
    // when back references are off, and Syntax 2 adds 2.
    EXPECT_EQ(options.Flags(), 4); // extended, case ignored, back references set
    options.CaseSensitive = true;
    options.BackReferences = false;
    options.Syntax = 2;
    EXPECT_EQ(options.Flags(), 2 | 8);

    struct Case
    {
        const char* Pattern;
        int Flags;
        const char* Cell;
        bool Passes;
    };
    // Flags 4 ignores case, so "abc" finds "ABC"; with 0 it does not. Patterns are typed in UTF-8,
    // while cells are Windows-1252 bytes.
    const Case cases[] = {
        {"abc", 4, "xABCx", true},
        {"abc", 0, "xABCx", false},
        {"^Act", 4, "Actor", true},
        {"^ctor", 4, "Actor", false},
        {"or$", 4, "Actor", true},
        {"a+", 4, "caab", true},
        {"a+", 2 | 4, "caab", false}, // basic syntax: '+' is a plain character
        {"a+", 2 | 4, "xa+y", true},
        {"a+", 1 | 4, "caab", true}, // advanced: as extended
        {"(ab)\\1", 4, "abab", true},
        {"(ab)\\1", 4 | 8, "abab", true},
        {"\xC3\xA9", 4, "Caf\xE9", true}, // é typed, stored as Windows-1252
        {"\xE2\x82\xAC", 4,
         "\x80"
         "5",
         true}, // the euro sign
    };
    for (const Case& c : cases)
    {
        psRegExFilter filter;
        ASSERT_TRUE(filter.Compile(wxString::FromUTF8(c.Pattern), c.Flags)) << c.Pattern;
        EXPECT_EQ(filter.Matches(c.Cell, 0), c.Passes) << c.Pattern << " on " << c.Cell;
    }
}

// The text from ExactText must compile in every syntax, match the cell itself, and reject a cell
// one character longer or shorter at either end.
TEST(RegExFilter, ExactTextPassesThatCellAloneInEverySyntax)
{
    // Cells full of what the syntaxes take as operators; each syntax, with
    // and without case.
    const char* const cells[] = {"Door", "a+b?(c)|{2}", "x.y*z^$", "[A-Z]\\1", "Tex'A.B'"};
    for (int flags : {0, 1, 2, 4, 2 | 4})
        for (const char* cell : cells)
        {
            psRegExFilter filter;
            const wxString text = filter.ExactText(cell, flags);
            ASSERT_TRUE(filter.Compile(text, flags)) << text << " flags " << flags;
            EXPECT_TRUE(filter.Matches(cell, 0)) << text << " flags " << flags;
            for (const std::string& other :
                 {std::string(cell) + "x", "x" + std::string(cell), std::string(cell).substr(1)})
                EXPECT_FALSE(filter.Matches(other.c_str(), 0))
                    << text << " flags " << flags << " on " << other;
        }
}

// A failed Compile after a good one leaves the filter invalid instead of keeping the old pattern,
// and the logged error quotes the bad pattern.
TEST(RegExFilter, APatternThatDoesNotCompileIsReportedAndInvalid)
{
    psRegExFilter filter;
    EXPECT_FALSE(filter.IsValid());
    ASSERT_TRUE(filter.Compile("ok", 4));
    EXPECT_TRUE(filter.IsValid());
    LogCapture log;
    EXPECT_FALSE(filter.Compile("(unclosed", 4));
    EXPECT_FALSE(filter.IsValid());
    ASSERT_EQ(log.Texts(wxLOG_Error).size(), 1u);
    EXPECT_NE(log.Texts(wxLOG_Error)[0].find("(unclosed"), std::string::npos);
}
} // namespace
