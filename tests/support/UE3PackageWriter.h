#pragma once

// Writes Unreal Engine 3 packages for the tests, byte by byte: the summary of
// the package's version (fields appear at the versions the readers know),
// the name, import and export tables with numbered names and 64-bit flags,
// the objects' data, and, where Compression is set, the tables and data
// stored in compressed chunks of blocks (zlib or LZO), as the games store
// them. Every field can be set, broken or left out:
//
//   UE3PackageWriter w;                     // version 868, licensee 0
//   const int32_t core = w.Import(UE3Import().ClassIn(w.NameOf("Core"))
//                                     .OfClass(w.NameOf("Package")).Named(w.NameOf("Engine")));
//   w.Export(UE3Export().Named(w.NameOf("Mesh"), 3).OfClass(core).Flags(0x0007000400000000), data);
//   w.Compression = 2;                      // LZO
//   w.Write(dir.File("Test.upk"));

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct UE3Name
{
    std::string Text;
    uint64_t Flags = 0x0007001000000000;
    // Stored as UTF-16LE (a negative length), the text's bytes taken as
    // characters.
    bool Utf16 = false;
    std::optional<int32_t> Length; // the stored length, when it must lie
    // UTF-16 code units to store (with Utf16) instead of Text's bytes, for
    // characters beyond 0xFF.
    std::u16string Units;
};

// An FName of a record: an index into the name table and a number (0: the
// bare name; N > 0 reads as the name, "_" and N - 1).
struct UE3NameRef
{
    int32_t Index = 0;
    int32_t Number = 0;
};

struct UE3Export
{
    int32_t Class = 0;
    int32_t Super = 0;
    int32_t Package = 0;
    UE3NameRef ObjectName;
    int32_t Archetype = 0;
    uint64_t ObjectFlags = 0;
    int32_t SerialSize = 0;
    int32_t SerialOffset = 0;
    // ComponentMap entries (written before version 543): a name and an export index.
    std::vector<std::pair<UE3NameRef, int32_t>> ComponentMap;
    uint32_t ExportFlags = 0;
    std::vector<int32_t> NetObjects;
    uint8_t PackageGuid[16] = {};
    uint32_t PackageFlags = 0;

    UE3Export& Named(int32_t name, int32_t number = 0)
    {
        ObjectName = UE3NameRef{name, number};
        return *this;
    }
    UE3Export& OfClass(int32_t cls) { return Class = cls, *this; }
    UE3Export& Extends(int32_t super) { return Super = super, *this; }
    UE3Export& In(int32_t outer) { return Package = outer, *this; }
    UE3Export& Flags(uint64_t flags) { return ObjectFlags = flags, *this; }
    UE3Export& Serial(int32_t size, int32_t offset)
    {
        SerialSize = size, SerialOffset = offset;
        return *this;
    }
};

struct UE3Import
{
    UE3NameRef ClassPackage;
    UE3NameRef ClassName;
    int32_t Package = 0;
    UE3NameRef ObjectName;

    UE3Import& ClassIn(int32_t package) { return ClassPackage = UE3NameRef{package, 0}, *this; }
    UE3Import& OfClass(int32_t cls) { return ClassName = UE3NameRef{cls, 0}, *this; }
    UE3Import& In(int32_t outer) { return Package = outer, *this; }
    UE3Import& Named(int32_t name, int32_t number = 0)
    {
        ObjectName = UE3NameRef{name, number};
        return *this;
    }
};

// A chunk entry of the summary (what the file's chunk table holds).
struct UE3Chunk
{
    int32_t UncompressedOffset = 0;
    int32_t UncompressedSize = 0;
    int32_t CompressedOffset = 0;
    int32_t CompressedSize = 0;
};

class UE3PackageWriter
{
public:
    uint32_t Signature = 0x9E2A83C1;
    uint16_t Version = 868;
    uint16_t Licensee = 0;
    uint32_t PackageFlags = 0; // 0x02000000 is added when compressed
    std::string FolderName = "None";
    uint8_t Guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    int32_t GenerationCount = 1;
    int32_t EngineVersion = 12791;
    int32_t CookerVersion = 0;
    uint32_t PackageSource = 0x12345678;
    std::vector<std::string> AdditionalPackages;
    // Texture allocations: each SizeX, SizeY, NumMips, Format, TexCreateFlags
    // and the export indexes.
    struct TextureAllocation
    {
        int32_t Fields[5] = {256, 256, 9, 5, 0};
        std::vector<int32_t> Exports;
        std::optional<int32_t> StoredExportCount; // stored instead of Exports' count
    };
    std::vector<TextureAllocation> TextureAllocations;

    std::vector<UE3Name> Names;
    std::vector<UE3Export> Exports;
    std::vector<UE3Import> Imports;

    // 0: stored plain; 1 zlib, 2 LZO: the tables and the data in chunks.
    uint32_t Compression = 0;
    // Stored as CompressionFlags, when it must differ from Compression.
    std::optional<uint32_t> CompressionFlags;
    // Uncompressed bytes of each chunk after the first (the first holds the
    // tables and the data that fit in it), and of each block.
    uint32_t ChunkSize = 0x100000;
    uint32_t BlockSize = 0x20000;

    // Header values that override what the tables would give.
    std::optional<uint32_t> NameCount, NameOffset;
    std::optional<uint32_t> ExportCount, ExportOffset;
    std::optional<uint32_t> ImportCount, ImportOffset;
    std::optional<int32_t> TotalHeaderSize;
    // Counts stored in the summary instead of those of the entries written
    // (hostile fixtures: a count that claims more than the file holds).
    std::optional<int32_t> StoredGenerationCount, StoredChunkCount;
    std::optional<int32_t> StoredAdditionalPackageCount, StoredTextureAllocationCount;
    // Bytes written after the summary's last field and before the tables
    // (what a licensee's extra field does to the layout).
    std::vector<uint8_t> AfterSummary;
    // Called on the chunk table before it is written: hostile fixtures
    // change offsets and sizes there.
    std::function<void(std::vector<UE3Chunk>&)> EditChunks;

    // Adds a name and returns its index.
    int32_t Name(const std::string& text, uint64_t flags = 0x0007001000000000);
    // Name index of text, added if missing.
    int32_t NameOf(const std::string& text);
    // Adds a record and returns its object reference (v > 0 exports, v < 0 imports).
    int32_t Export(const UE3Export& item);
    // Adds an export with its data: the data of such exports lie back to
    // back after the tables, and SerialSize and SerialOffset are set to
    // where they lie.
    int32_t Export(const UE3Export& item, const std::vector<uint8_t>& data);
    int32_t Import(const UE3Import& item);

    // The file's bytes: plain, or with the chunks compressed.
    std::vector<uint8_t> Bytes() const;
    // The uncompressed package (what Bytes gives when Compression is 0).
    std::vector<uint8_t> UncompressedBytes() const;
    // Writes the file and returns the path.
    std::string Write(const std::string& path) const;

    // Offset of an export's data in the uncompressed package (of one added
    // with its data).
    uint32_t DataOffset(int32_t reference) const;

    // Little-endian pieces, for the fixtures' object data.
    static void Put32(std::vector<uint8_t>& out, uint32_t value);
    static void Put64(std::vector<uint8_t>& out, uint64_t value);
    static void PutName(std::vector<uint8_t>& out, UE3NameRef name);
    static void PutString(std::vector<uint8_t>& out, const std::string& text);

    // One block compressed as the chunks hold it (zlib stream or raw LZO1X).
    static std::vector<uint8_t> CompressBlock(uint32_t method, const uint8_t* data, size_t size);
    // A chunk as it lies at its CompressedOffset: the header (tag, block
    // size, the blocks' compressed size, size), the block table and the
    // blocks, each of blockSize bytes but the last.
    static std::vector<uint8_t> CompressChunk(uint32_t method, const uint8_t* data, size_t size,
                                              uint32_t blockSize);

private:
    struct SerialData
    {
        size_t Export; // position in Exports
        std::vector<uint8_t> Bytes;
    };
    std::vector<SerialData> m_data;
};

// UE3 property tags for the fixtures' object data, in the layout of a
// version: TagWriter t(w, 868); t.Int("Count", 5); t.Bool("bOn", true);
// t.Struct("Location", "Vector", bytes); t.End();
class UE3TagWriter
{
public:
    UE3TagWriter(UE3PackageWriter& writer, uint16_t version);

    // A tag with its value bytes as given (any type name).
    UE3TagWriter& Tag(const std::string& name, const std::string& type,
                      const std::vector<uint8_t>& value, int32_t arrayIndex = 0);
    UE3TagWriter& Int(const std::string& name, int32_t value, int32_t arrayIndex = 0);
    UE3TagWriter& Float(const std::string& name, float value);
    UE3TagWriter& Bool(const std::string& name, bool value);
    UE3TagWriter& Name(const std::string& name, const std::string& value, int32_t number = 0);
    UE3TagWriter& Str(const std::string& name, const std::string& value);
    UE3TagWriter& Object(const std::string& name, int32_t reference);
    // A byte: with enumName "None" a 1-byte value (a number); else an FName
    // value (versions before 633 have no EnumName and always the FName).
    UE3TagWriter& Byte(const std::string& name, const std::string& enumName, uint8_t value,
                       const std::string& enumValue = "");
    UE3TagWriter& Struct(const std::string& name, const std::string& structName,
                         const std::vector<uint8_t>& value);
    UE3TagWriter& Array(const std::string& name, int32_t count,
                        const std::vector<uint8_t>& elements);
    // The "None" that ends the list; the bytes written so far.
    std::vector<uint8_t> End();
    std::vector<uint8_t>& Bytes() { return m_out; }

private:
    UE3PackageWriter& m_writer;
    uint16_t m_version;
    std::vector<uint8_t> m_out;
};
