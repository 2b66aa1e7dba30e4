#include "package/pkgFlags.h"

#include <gtest/gtest.h>

namespace
{
std::string Text(const char* group, uint32_t flags)
{
    std::string text;
    FlagsToText(FindFlagTable(group), flags, text);
    return text;
}

TEST(FlagNames, TextsOfMasks)
{
    BuildFlagTables();
    struct Case
    {
        const char* Group;
        uint32_t Flags;
        const char* Text;
    };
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
    BuildFlagTables();
    for (const char* group : {"Default", "PackageFlags", "ObjectFlags"})
        for (int bit = 0; bit < 32; ++bit)
            EXPECT_FALSE(Text(group, 1u << bit).empty()) << group << bit;
    EXPECT_EQ(FindFlagTable("ObjectFlags").size(), 35u); // 32 bits, three of them named twice
}

TEST(FlagNames, TextIsAppended)
{
    BuildFlagTables();
    std::string text = "x: ";
    FlagsToText(FindFlagTable("ObjectFlags"), 0x4, text);
    EXPECT_EQ(text, "x: Public");
}

TEST(FlagNames, UnknownGroupsFallBackToDefault)
{
    BuildFlagTables();
    const pkgFlagTable& fallback = FindFlagTable("Default");
    EXPECT_EQ(&FindFlagTable("objectflags"), &fallback); // case matters
    EXPECT_EQ(&FindFlagTable("Banana"), &fallback);
    // The lookup memory holds the name asked for, not "Default".
    EXPECT_NE(&FindFlagTable("ObjectFlags"), &fallback);
    EXPECT_EQ(Text("Banana", 0x4), "#3");
    EXPECT_EQ(Text("ObjectFlags", 0x4), "Public");
}

TEST(FlagNames, RebuildingKeepsTablesHandedOutValid)
{
    BuildFlagTables();
    const pkgFlagTable* before = &FindFlagTable("ObjectFlags");
    BuildFlagTables();
    EXPECT_EQ(&FindFlagTable("ObjectFlags"), before);
    EXPECT_EQ(Text("ObjectFlags", 0x4), "Public");
}

TEST(FlagNames, NameUnnamedBitsKeepsNamedOnes)
{
    pkgFlagTable table;
    AddFlagName(table, 0x2, "Two");
    NameUnnamedBits(table, 4);
    std::string text;
    FlagsToText(table, 0xF, text);
    EXPECT_EQ(text, "#1, Two, #3, #4");
}
} // namespace
