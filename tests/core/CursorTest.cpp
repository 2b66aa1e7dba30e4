// The byte cursor every object decoder reads with: each read at and past the
// end of its bytes, in both forms, sub-cursors with their own end, and the
// file offsets its failures name.

#include "base/psException.h"
#include "package/pkgByteCursor.h"
#include "package/pkgPackage.h"
#include "support/PackageBuilder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// The bytes lie at file offset 0x1000, after two bytes the cursor skips
// first: failures name 0x00001002 and on.
constexpr uint64_t Base = 0x1000;
// Skipping these two bytes first puts every case at position 2, so the position and file-offset
// checks also prove that each read starts where the cursor stands rather than at the buffer's
// start.
const std::vector<uint8_t> Prefix = {0xEE, 0xEE};

// One read exercised in both forms: the throwing form's value or message goes in Expected, and the
// Try form must agree on success and consume nothing on failure.
struct ReadCase
{
    // The bytes after the prefix; the cursor's size ends exactly at the last of them.
    std::vector<uint8_t> Bytes;
    // The read as its throwing form, its value as text.
    std::function<std::string(pkgByteCursor&)> Read;
    // The same as its Try form; false where the value does not fit.
    std::function<bool(pkgByteCursor&, std::string&)> Try;
    std::string Expected; // the value, or the message thrown
    size_t Taken;         // the bytes read; 0 where the read fails
};

// Values are compared as text: a uint8_t is promoted to int, so 127 prints as digits rather than a
// character, and a float prints with six decimals, hence 1.000000.
template <typename T> std::string Text(T value)
{
    return std::to_string(value);
}

// The message each overrun in this table produces; at is the field's start offset as the cursor
// formats it, such as 0x00001002.
std::string PastEnd(const char* at)
{
    return std::string("Field at ") + at + " runs past the end of the data";
}

TEST(ByteCursor, EveryReadAtAndPastTheEnd)
{
    // Each throwing lambda names its field Field, which is why every expected message begins with
    // that word.
    const auto u8 = [](pkgByteCursor& c) { return Text(c.U8("Field")); };
    const auto tryU8 = [](pkgByteCursor& c, std::string& out)
    {
        uint8_t v = 0;
        // The comma expression assigns only when TryU8 succeeds, so a failed read leaves out empty
        // and the lambda returns false.
        return c.TryU8(v) && (out = Text(v), true);
    };
    const auto u16 = [](pkgByteCursor& c) { return Text(c.U16("Field")); };
    const auto tryU16 = [](pkgByteCursor& c, std::string& out)
    {
        uint16_t v = 0;
        return c.TryU16(v) && (out = Text(v), true);
    };
    const auto u32 = [](pkgByteCursor& c) { return Text(c.U32("Field")); };
    const auto tryU32 = [](pkgByteCursor& c, std::string& out)
    {
        uint32_t v = 0;
        return c.TryU32(v) && (out = Text(v), true);
    };
    const auto i32 = [](pkgByteCursor& c) { return Text(c.I32("Field")); };
    const auto tryI32 = [](pkgByteCursor& c, std::string& out)
    {
        int32_t v = 0;
        return c.TryI32(v) && (out = Text(v), true);
    };
    const auto flt = [](pkgByteCursor& c) { return Text(c.Float("Field")); };
    const auto tryFlt = [](pkgByteCursor& c, std::string& out)
    {
        float v = 0;
        return c.TryFloat(v) && (out = Text(v), true);
    };
    const auto compact = [](pkgByteCursor& c) { return Text(c.Compact("Field")); };
    const auto tryCompact = [](pkgByteCursor& c, std::string& out)
    {
        int32_t v = 0;
        return c.TryCompact(v) && (out = Text(v), true);
    };
    // A Str's compact length also covers its final zeros: 0x05 takes 'a', 'b', 0xE9 and two zeros,
    // and 0xE9 comes back as the UTF-8 pair C3 A9; 0x83 means three UTF-16LE units, six bytes,
    // where AC 20 is the euro sign.
    const auto str = [](pkgByteCursor& c) { return c.Str("Field").utf8_string(); };
    const auto tryStr = [](pkgByteCursor& c, std::string& out)
    {
        wxString v;
        return c.TryStr(v) && (out = v.utf8_string(), true);
    };
    const auto skip3 = [](pkgByteCursor& c)
    {
        c.Skip(3, "Field");
        return std::string("skipped");
    };
    const auto trySkip3 = [](pkgByteCursor& c, std::string& out)
    { return c.TrySkip(3) && (out = "skipped", true); };
    const auto bytes2 = [](pkgByteCursor& c)
    {
        const pkgByteView v = c.Bytes(2, "Field");
        // Size and second byte: from {1, 2, 3} two bytes are taken and the second is 2, giving
        // 2:2, while the third stays unread.
        return Text(v.size()) + ":" + Text(v.data()[1]);
    };
    const auto tryBytes2 = [](pkgByteCursor& c, std::string& out)
    {
        pkgByteView v;
        return c.TryBytes(2, v) && (out = Text(v.size()) + ":" + Text(v.data()[1]), true);
    };
    const auto counted = [](pkgByteCursor& c)
    {
        const pkgByteView v = c.Counted("Field");
        // A compact count and then that many bytes: {0x03, 'a', 'b', 'c', 'd'} gives 3:abc and
        // leaves 'd' unread, so Taken is 4.
        return Text(v.size()) + ":" + std::string(v.begin(), v.end());
    };

    // Every failure names 0x00001002, where the field starts, even when the overrun comes later,
    // as with a compact index cut short in its fourth byte. Compact traces: {0x85} has the sign
    // bit 0x80 and value 5, giving -5; {0x40, 0x01} has the continuation bit 0x40 and six zero
    // bits, then 0x01 shifted left by six, giving 64.
    const ReadCase cases[] = {
        {{0x7F}, u8, tryU8, "127", 1},
        {{}, u8, tryU8, PastEnd("0x00001002"), 0},
        {{0x34, 0x12}, u16, tryU16, "4660", 2},
        {{0x34}, u16, tryU16, PastEnd("0x00001002"), 0},
        {{0x01, 0x02, 0x03, 0x84}, u32, tryU32, "2214789633", 4},
        {{0x01, 0x02, 0x03}, u32, tryU32, PastEnd("0x00001002"), 0},
        {{0xFE, 0xFF, 0xFF, 0xFF}, i32, tryI32, "-2", 4},
        {{0xFE, 0xFF, 0xFF}, i32, tryI32, PastEnd("0x00001002"), 0},
        {{0x00, 0x00, 0x80, 0x3F}, flt, tryFlt, "1.000000", 4},
        {{0x00, 0x00, 0x80}, flt, tryFlt, PastEnd("0x00001002"), 0},
        // Compact indexes: every width, and cut short in each byte.
        {{0x85}, compact, tryCompact, "-5", 1},
        {{0x40, 0x01}, compact, tryCompact, "64", 2},
        {{0xC0, 0x80, 0x01}, compact, tryCompact, "-8192", 3},
        {{0x40, 0x80, 0x80, 0x01}, compact, tryCompact, "1048576", 4},
        {{0x7F, 0xFF, 0xFF, 0xFF, 0x0F}, compact, tryCompact, "2147483647", 5},
        {{}, compact, tryCompact, PastEnd("0x00001002"), 0},
        {{0x40}, compact, tryCompact, PastEnd("0x00001002"), 0},
        {{0x40, 0x80}, compact, tryCompact, PastEnd("0x00001002"), 0},
        {{0x40, 0x80, 0x80}, compact, tryCompact, PastEnd("0x00001002"), 0},
        {{0x7F, 0xFF, 0xFF, 0xFF}, compact, tryCompact, PastEnd("0x00001002"), 0},
        // A Str: Windows-1252, or UTF-16LE for a negative length, without
        // its final zeros; its characters must all be there.
        {{0x05, 'a', 'b', 0xE9, 0, 0}, str, tryStr, "ab\xC3\xA9", 6},
        {{0x83, 'h', 0, 0xAC, 0x20, 0, 0}, str, tryStr, "h\xE2\x82\xAC", 7},
        {{0x00}, str, tryStr, "", 1},
        {{0x05, 'a', 'b', 'c', 0}, str, tryStr, PastEnd("0x00001002"), 0},
        {{0x82, 'h', 0, 0}, str, tryStr, PastEnd("0x00001002"), 0},
        {{0x7F, 0xFF, 0xFF, 0xFF, 0x0F}, str, tryStr, PastEnd("0x00001002"), 0},
        {{1, 2, 3}, skip3, trySkip3, "skipped", 3},
        {{1, 2}, skip3, trySkip3, PastEnd("0x00001002"), 0},
        {{1, 2, 3}, bytes2, tryBytes2, "2:2", 2},
        {{1}, bytes2, tryBytes2, PastEnd("0x00001002"), 0},
        // A byte count and its bytes.
        {{0x03, 'a', 'b', 'c', 'd'}, counted, nullptr, "3:abc", 4},
        {{0x00}, counted, nullptr, "0:", 1},
        {{0x05, 'a', 'b'},
         counted,
         nullptr,
         "Field at 0x00001002 claims 5 bytes; the object holds 2 more",
         0},
        {{0x85, 'a'},
         counted,
         nullptr,
         "Field at 0x00001002 claims -5 bytes; the object holds 1 more",
         0},
        {{0x40}, counted, nullptr, PastEnd("0x00001002"), 0},
    };
    for (const ReadCase& c : cases)
    {
        // The trace names the bytes and the expected text, because many cases share a read.
        SCOPED_TRACE(::testing::PrintToString(c.Bytes) + " -> " + c.Expected);
        std::vector<uint8_t> bytes = Prefix;
        bytes.insert(bytes.end(), c.Bytes.begin(), c.Bytes.end());
        // Only the bytes given: one more after them is never read.
        bytes.push_back(0x55);
        // The sentinel lies outside the cursor's size, so a read that strayed onto it would return
        // data instead of failing.
        const size_t size = bytes.size() - 1;

        // Base maps position 0 to file offset 0x1000, so after the prefix the field starts at
        // 0x1002.
        pkgByteCursor cursor(bytes.data(), size, Base);
        cursor.Skip(Prefix.size(), "Prefix");
        std::string value;
        try
        {
            // A thrown message takes the value's place, so a single comparison covers both
            // outcomes.
            value = c.Read(cursor);
        }
        catch (const exFail& e)
        {
            value = e.what();
        }
        EXPECT_EQ(value, c.Expected);
        // Positions are checked only after a successful read; a throwing read's position is left
        // unchecked.
        if (c.Taken > 0)
        {
            EXPECT_EQ(cursor.Position(), Prefix.size() + c.Taken);
            // FileOffset moves with Position: a U32 ends at 0x1000 + 2 + 4.
            EXPECT_EQ(cursor.FileOffset(), Base + Prefix.size() + c.Taken);
        }
        // Counted has no Try form in this table, so its cases stop after the throwing read.
        if (!c.Try)
            continue;
        // A fresh cursor, so the Try form starts exactly where the throwing form did.
        pkgByteCursor again(bytes.data(), size, Base);
        again.Skip(Prefix.size(), "Prefix");
        std::string tried;
        const bool read = c.Try(again, tried);
        // Success must hold exactly for the cases whose throwing form returned a value.
        EXPECT_EQ(read, c.Taken > 0);
        if (read)
        {
            EXPECT_EQ(tried, c.Expected);
        }
        // A failed read leaves the cursor where it was.
        EXPECT_EQ(again.Position(), Prefix.size() + c.Taken);
    }
}

TEST(ByteCursor, SubCursorsHaveTheirOwnEndAndTheFileOffsets)
{
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    // Offsets beyond 32 bits keep every digit.
    pkgByteCursor cursor(bytes.data(), bytes.size(), 0x123456780ull);
    // Afterwards the cursor is at position 1, file offset 0x123456781.
    EXPECT_EQ(cursor.U8("First"), 1);

    pkgByteCursor ahead;
    // The look-ahead cursor covers the next three bytes and starts at the parent's current file
    // offset.
    ASSERT_TRUE(cursor.TryLookAhead(3, ahead));
    EXPECT_EQ(cursor.Position(), 1u); // looking ahead skips nothing
    EXPECT_EQ(ahead.FileOffset(), 0x123456781ull);

    // Sub takes bytes 2, 3 and 4 and moves the parent past them, to position 4.
    pkgByteCursor sub = cursor.Sub(3, "Member");
    EXPECT_EQ(cursor.Position(), 4u);
    EXPECT_EQ(sub.Size(), 3u);
    EXPECT_EQ(sub.Position(), 0u);
    // Little-endian over the first two bytes: 2 then 3 give 0x0302.
    EXPECT_EQ(sub.U16("Pair"), 0x0302);
    // The byte after the sub-cursor's end is there, but not for it.
    try
    {
        // Two bytes are needed but one is left; the failure names the sub-cursor's base
        // 0x123456781 plus its position 2, and leaves that position where it was, as Left shows
        // next.
        sub.U16("Pair");
        ADD_FAILURE() << "read past the sub-cursor's end";
    }
    catch (const exFail& e)
    {
        EXPECT_STREQ(e.what(), "Pair at 0x123456783 runs past the end of the data");
    }
    EXPECT_EQ(sub.Left(), 1u);
    // The parent reads on from position 4, untouched by the sub-cursor's failure.
    EXPECT_EQ(cursor.U8("Next"), 5);

    pkgByteCursor none;
    // Three bytes remain (6, 7, 8), so four fail in both Try forms and the position stays 5.
    EXPECT_FALSE(cursor.TrySub(4, none));
    EXPECT_FALSE(cursor.TryLookAhead(4, none));
    EXPECT_EQ(cursor.Position(), 5u);
    try
    {
        // The message names the offset where the sub-cursor would have started.
        cursor.Sub(4, "Struct");
        ADD_FAILURE() << "a sub-cursor past the end";
    }
    catch (const exFail& e)
    {
        EXPECT_STREQ(e.what(), "Struct at 0x123456785 runs past the end of the data");
    }
    // Taking exactly the remaining three bytes succeeds and leaves the parent at its end.
    EXPECT_TRUE(cursor.TrySub(3, none));
    EXPECT_TRUE(cursor.AtEnd());

    // The text, then " at ", then the offset padded to eight upper-case hex digits, then the tail.
    EXPECT_EQ(pkgAtOffset("The text", 0xABC, " runs past the end of the data"),
              "The text at 0x00000ABC runs past the end of the data");
    // Without a tail the offset ends the message.
    EXPECT_EQ(pkgAtOffset("Structs nest deeper than any real package", 0),
              "Structs nest deeper than any real package at 0x00000000");
}

TEST(ByteCursor, NamesAndObjectReferencesMustNameARecord)
{
    PackageWriter writer;
    PackageBuilder builder(writer);
    // The first import is -1 and the first export 1, so negative numbers reach imports, positive
    // ones exports, and 0 names none.
    const int32_t core = builder.ImportPackage("Core");
    const int32_t thing = builder.Export("Thing");
    // Counted after the builder has added its names, so names - 1 is the last valid name index.
    const auto names = static_cast<int32_t>(writer.Names.size());
    ASSERT_EQ(core, -1);
    ASSERT_EQ(thing, 1);
    ASSERT_GT(names, 3);
    TempDir dir;
    LogCapture quiet;
    pkgPackage package;
    package.OpenFile(writer.Write(dir.File("Names.u")));

    // Each index is tried as a name and as an object: names run from 0 to names - 1, while objects
    // run from -1 (the only import) to 1 (the only export).
    const struct
    {
        int32_t Index;
        bool IsName;
        bool IsObject;
    } cases[] = {
        {0, true, true},          // the first name; None
        {1, true, true},          // the export
        {2, true, false},         // past the exports
        {names - 1, true, false}, // the last name
        {names, false, false},    // past the names
        {-1, false, true},        // the import
        {-2, false, false},       // past the imports
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Index);
        std::vector<uint8_t> bytes;
        // Written as a compact index, so negative indexes go through the same decoding as they
        // would in the file.
        PackageWriter::PutCompact(bytes, c.Index);
        bytes.push_back(0x55);
        const size_t size = bytes.size() - 1;

        // Base 0x40 is the offset the failure messages name.
        pkgByteCursor cursor(bytes.data(), size, 0x40);
        // 7 is a marker: a refused index must leave value untouched.
        int32_t value = 7;
        EXPECT_EQ(cursor.TryName(package, value), c.IsName);
        EXPECT_EQ(value, c.IsName ? c.Index : 7);
        // A refused index also leaves the cursor at 0, so the bytes can be read again another way;
        // an accepted one consumes the whole compact.
        EXPECT_EQ(cursor.Position(), c.IsName ? size : 0u);

        pkgByteCursor object(bytes.data(), size, 0x40);
        value = 7;
        EXPECT_EQ(object.TryObject(package, value), c.IsObject);
        EXPECT_EQ(value, c.IsObject ? c.Index : 7);
        EXPECT_EQ(object.Position(), c.IsObject ? size : 0u);

        pkgByteCursor thrown(bytes.data(), size, 0x40);
        std::string outcome;
        try
        {
            // The throwing forms give the same verdicts, with the caller's field text and the
            // offset in their messages.
            outcome = std::to_string(thrown.Name(package, "The FileType"));
        }
        catch (const exFail& e)
        {
            outcome = e.what();
        }
        EXPECT_EQ(outcome,
                  c.IsName ? std::to_string(c.Index) : "The FileType at 0x00000040 names no name");
        pkgByteCursor reference(bytes.data(), size, 0x40);
        try
        {
            outcome = std::to_string(reference.Object(package, "The palette"));
        }
        catch (const exFail& e)
        {
            outcome = e.what();
        }
        EXPECT_EQ(outcome, c.IsObject ? std::to_string(c.Index)
                                      : "The palette at 0x00000040 names no object");
    }
}
} // namespace
