#pragma once

// Writes package files for the tests: the fixtures are built here, byte by
// byte, so that every field of the format can be set, broken or left out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A name record. From version 64 on it is stored with its length in front;
// before, as its bytes and the zero byte alone.
struct TestName
{
    std::string Text; // bytes of the name
    uint32_t Flags = 0;
    bool Terminated = true;        // store a terminating zero byte after Text
    std::optional<int32_t> Length; // stored length, when it must lie
};

// A record of the export table, every field as it is written: fixtures set
// them by name, odd and broken values included, as in
// TestExport().Named(name).OfClass(cls).In(outer).Flags(0x4).Serial(10, 200).
struct TestExport
{
    int32_t Class = 0;
    int32_t Super = 0;
    int32_t Package = 0;
    int32_t ObjectName = 0;
    uint32_t ObjectFlags = 0;
    int32_t SerialSize = 0;
    int32_t SerialOffset = 0; // written only when SerialSize > 0

    TestExport& Named(int32_t name) { return ObjectName = name, *this; }
    TestExport& OfClass(int32_t cls) { return Class = cls, *this; }
    TestExport& Extends(int32_t super) { return Super = super, *this; }
    TestExport& In(int32_t outer) { return Package = outer, *this; }
    TestExport& Flags(uint32_t flags) { return ObjectFlags = flags, *this; }
    TestExport& Serial(int32_t size, int32_t offset)
    {
        SerialSize = size, SerialOffset = offset;
        return *this;
    }
};

// A record of the import table: TestImport().ClassIn(core).OfClass(cls).In(outer).Named(name),
// the class given by the names of its package and of itself.
struct TestImport
{
    int32_t ClassPackage = 0;
    int32_t ClassName = 0;
    int32_t Package = 0;
    int32_t ObjectName = 0;

    TestImport& ClassIn(int32_t package) { return ClassPackage = package, *this; }
    TestImport& OfClass(int32_t cls) { return ClassName = cls, *this; }
    TestImport& In(int32_t outer) { return Package = outer, *this; }
    TestImport& Named(int32_t name) { return ObjectName = name, *this; }
};

class PackageWriter
{
public:
    uint32_t Signature = 0x9E2A83C1;
    uint16_t Version = 69;
    uint16_t SubVersion = 0;
    uint32_t PackageFlags = 0;

    std::vector<TestName> Names;
    std::vector<TestExport> Exports;
    std::vector<TestImport> Imports;

    // Order of the tables in the file: 'N', 'E' and 'I'.
    std::string Order = "NEI";

    // Header values that override what the tables would give.
    std::optional<uint32_t> NameCount, NameOffset;
    std::optional<uint32_t> ExportCount, ExportOffset;
    std::optional<uint32_t> ImportCount, ImportOffset;

    // Adds a name and returns its name index.
    int32_t Name(const std::string& text, uint32_t flags = 0);
    // Adds a record and returns its object reference (v > 0 exports, v < 0 imports).
    int32_t Export(const TestExport& item);
    // Adds an export with serial data: they go right after the header, and
    // its SerialSize and SerialOffset are set to where they lie.
    int32_t Export(const TestExport& item, const std::vector<uint8_t>& data);
    int32_t Import(const TestImport& item);
    // Name index of text, added with flags if missing.
    int32_t NameOf(const std::string& text, uint32_t flags = 0);

    std::vector<uint8_t> Bytes() const;
    // Writes the package and returns the path.
    std::string Write(const std::string& path) const;

    // File offset of the serial data of an export added with its data.
    uint32_t DataOffset(int32_t reference) const;
    // File offset the data of the next export added with its data will
    // have (for data that hold file offsets of their own).
    uint32_t NextDataOffset() const;

    static void PutCompact(std::vector<uint8_t>& out, int32_t value);
    static void Put32(std::vector<uint8_t>& out, uint32_t value);
    static void Put16(std::vector<uint8_t>& out, uint16_t value);

private:
    struct SerialData
    {
        size_t Export; // position in Exports
        std::vector<uint8_t> Bytes;
    };
    std::vector<SerialData> m_data;
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// A package stored as Lineage II stores it: the 28-byte UTF-16LE header
// "Lineage2Ver" and the three characters of version, every package byte
// XORed with key, then a trailer of trailerSize bytes.
std::vector<uint8_t> Lineage2File(const std::vector<uint8_t>& package, const std::string& version,
                                  uint8_t key, size_t trailerSize = 20);
