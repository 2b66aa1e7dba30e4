#pragma once

#include "package/pkgTableReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The summary and the tables of Unreal Engine 3 packages (versions 200 and
// up): plain 32-bit numbers, names as an index and a number, 64-bit flags,
// and for a package stored in compressed chunks a chunked byte source put
// under the reader once the summary is read, so that the tables and the
// objects are read at their offsets in the uncompressed package. A summary
// that does not end where the tables (or the first chunk) begin is a
// licensee's layout and refused.
class pkgTableReaderUE3 : public pkgTableReader
{
public:
    static constexpr uint32_t Signature = 0x9E2A83C1;
    // A console package: the same tag stored big-endian.
    static constexpr uint32_t SignatureBigEndian = 0xC1832A9E;
    // The second word of a file compressed as a whole: the tag again or a
    // block size.
    static bool IsWholeFileCompression(uint32_t word)
    {
        return word == Signature || word == 0x00010000 || word == 0x00020000;
    }
    // The length of a name's string, at most, either way (8-bit or UTF-16).
    static constexpr int32_t LongestName = 1024;

    pkgTableReaderUE3(pkgStreamReader& reader, pkgPackageContents& contents);

    // Reads on from just after the version, which the choice has read into
    // the header.
    void Read() override;

private:
    // The summary after the version; every fault of it throws Refusal().
    void ReadSummary();
    [[noreturn]] void Refuse() const;
    // Bytes left after the position; a count of the summary that needs more
    // than them (or is negative) refuses the package.
    uint64_t Remaining() const;
    void CheckCount(int32_t count, uint64_t bytesEach) const;
    // An FString of the summary, whose bytes must lie in the file.
    std::string ReadSummaryString();

    // Primitive reads at the reader's position: each consumes exactly its
    // bytes or throws "Unexpected EOF".
    pkgTableReaderUE3& operator>>(uint32_t& value);
    pkgTableReaderUE3& operator>>(int32_t& value);
    // A 4-byte number kept where the pages show a compact index.
    pkgTableReaderUE3& operator>>(pkgCompactIndex& value);
    // An index and, from version 343, a number.
    pkgTableReaderUE3& operator>>(pkgNameRef& name);
    // 64-bit flags (32-bit before version 195).
    pkgTableReaderUE3& operator>>(uint64_t& flags);
    pkgTableReaderUE3& operator>>(pkgNameItem& item);
    pkgTableReaderUE3& operator>>(pkgImportItem& item);
    void ReadExport(pkgExportItem& item, pkgExportUE3& extra);
    // Moves past count entries of bytesEach bytes; a negative count or one
    // past the end of the package fails as a read past the end.
    void SkipEntries(int32_t count, uint64_t bytesEach);

    uint64_t Tell() const { return m_reader.Tell(); }
    // Reads a table's records from its offset with readRecord(record,
    // position); minRecordSize bounds what its count may reserve.
    template <class T, class ReadRecord>
    void ReadTable(T& table, uint32_t minRecordSize, ReadRecord readRecord);

    pkgStreamReader& m_reader;
    pkgPackageContents& m_contents;
    uint16_t m_version = 0;
    bool m_nameNumbers = false;
};
