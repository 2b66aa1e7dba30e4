/*
 * Tests the flag-name tables. FindFlagTable picks a table by group name and falls back to the
 * Default table for a name it does not know. FlagsToText appends the names of the set bits, lowest
 * first, joined by ", "; a bit with two names shows both with "/", and a bit without a name shows
 * as "#" and its one-based number. The tables keep their address across lookups and threads, and
 * AddFlagName and NameUnnamedBits build a table by hand.
 */
#include "package/pkgFlags.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Returns only the names, since FlagsToText appends to what the string already holds.
std::string Text(const char* group, uint64_t flags)
{
    std::string text;
    FlagsToText(FindFlagTable(group), flags, text);
    return text;
}

TEST(FlagNames, TextsOfMasks)
{
    struct Case
    {
        const char* Group;
        uint32_t Flags;
        const char* Text;
    };
    // 0x180 sets the eighth and ninth bits counted from one, hence "#8, #9"; 0x80000001 sets the
    // first and the thirty-second, Transactional and DebugDestroy. A mask of 0 gives empty text.
    const Case cases[] = {
        {"ObjectFlags", 0x5, "Transactional, Public"},
        {"ObjectFlags", 0x400, "HighlightedName/EliminateObject"},
        {"ObjectFlags", 0xC04,
         "Public, HighlightedName/EliminateObject, InSingularFunc/RemappedName"},
        {"ObjectFlags", 0x180, "#8, #9"},
        {"ObjectFlags", 0x80000001, "Transactional, DebugDestroy"},
        {"ObjectFlags", 0x1000, "Suppress/StateChanged"},
        {"PackageFlags", 0x8001, "AllowDownload, Need"},
        {"PackageFlags", 0x20, "#6"},
        {"PackageFlags", 0x80000000, "#32"},
        {"Default", 0x3, "#1, #2"},
        {"Default", 0, ""},
        {"ObjectFlags", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.Group, c.Flags), c.Text) << c.Group << " " << c.Flags;
}

TEST(FlagNames, EveryTableNamesEverySingleBit)
{
    // Every one of the 32 bits gives some text in each table, a name or at least a "#n".
    for (const char* group : {"Default", "PackageFlags", "ObjectFlags"})
        for (int bit = 0; bit < 32; ++bit)
            EXPECT_FALSE(Text(group, 1u << bit).empty()) << group << bit;
    EXPECT_EQ(FindFlagTable("ObjectFlags").size(), 35u); // 32 bits, three of them named twice
}

TEST(FlagNames, TextIsAppended)
{
    std::string text = "x: ";
    FlagsToText(FindFlagTable("ObjectFlags"), 0x4, text);
    EXPECT_EQ(text, "x: Public");
}

TEST(FlagNames, UnknownGroupsFallBackToDefault)
{
    const pkgFlagTable& fallback = FindFlagTable("Default");
    EXPECT_EQ(&FindFlagTable("objectflags"), &fallback); // case matters
    EXPECT_EQ(&FindFlagTable("Banana"), &fallback);
    EXPECT_NE(&FindFlagTable("ObjectFlags"), &fallback);
    // 0x4 is the third bit, which the fallback table has no name for.
    EXPECT_EQ(Text("Banana", 0x4), "#3");
    EXPECT_EQ(Text("ObjectFlags", 0x4), "Public");
}

// The tables need no set-up: the first lookup of a run has its names.
TEST(FlagNames, FirstLookupHasTheNames)
{
    EXPECT_EQ(Text("ObjectFlags", 0x80004), "Public, Standalone");
    EXPECT_EQ(Text("PackageFlags", 0x1), "AllowDownload");
}

TEST(FlagNames, TablesStayWhereTheyAre)
{
    const pkgFlagTable* before = &FindFlagTable("ObjectFlags");
    FindFlagTable("PackageFlags");
    EXPECT_EQ(&FindFlagTable("ObjectFlags"), before);
    // Asking with the Unreal12 generation gives the same table object.
    EXPECT_EQ(&FindFlagTable("ObjectFlags", pkgGeneration::Unreal12), before);
}

// Export workers and the package set look names up side by side, each
// asking for other groups in turn.
TEST(FlagNames, ThreadsLookUpSideBySide)
{
    const char* const groups[] = {"ObjectFlags", "PackageFlags", "Default", "Banana"};
    // Banana falls back to Default, so both expect "#3".
    const char* const texts[] = {"Public", "ServerSideOnly", "#3", "#3"};
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    // Each thread starts at a different group and cycles through all four, so
                    // different groups are looked up at the same moment.
                    const int g = (t + i) % 4;
                    // Each thread counts into its own slot, so no counter is written by two
                    // threads.
                    if (Text(groups[g], 0x4) != texts[g])
                        ++wrong[static_cast<size_t>(t)];
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << "thread " << t;
}

TEST(FlagNames, HighBitsAreNamedWhereATableNamesThem)
{
    pkgFlagTable table;
    AddFlagName(table, uint64_t{1} << 40, "High");
    NameUnnamedBits(table, 64);
    std::string text;
    // Bits 0, 40 and 63 are set: bit 40 has its own name, and the other two get "#1" and "#64"
    // from NameUnnamedBits.
    FlagsToText(table, (uint64_t{1} << 40) | (uint64_t{1} << 63) | 1, text);
    EXPECT_EQ(text, "#1, High, #64");
    // Unreal Engine 1 and 2 flags have 32 bits.
    EXPECT_EQ(Text("ObjectFlags", uint64_t{1} << 40), "");
}

TEST(FlagNames, NameUnnamedBitsKeepsNamedOnes)
{
    pkgFlagTable table;
    AddFlagName(table, 0x2, "Two");
    // Names only bits 1, 3 and 4 here; the name already given to bit 2 stays.
    NameUnnamedBits(table, 4);
    std::string text;
    FlagsToText(table, 0xF, text);
    EXPECT_EQ(text, "#1, Two, #3, #4");
}
} // namespace
