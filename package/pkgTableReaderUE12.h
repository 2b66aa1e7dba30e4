#pragma once

#include "package/pkgTableReader.h"

#include <cstddef>
#include <cstdint>

// The header and tables of Unreal Engine 1 and 2 packages (versions 61 to
// 199): compact indexes, names ended by a zero byte before version 64 and
// with a length in front from it on, 32-bit flags.
class pkgTableReaderUE12 : public pkgTableReader
{
public:
    static constexpr uint32_t Signature = 0x9E2A83C1;
    // Killing Floor's packages: the same layout under another signature.
    static constexpr uint32_t SignatureKillingFloor = 0x9E2A83C2;

    pkgTableReaderUE12(pkgStreamReader& reader, pkgPackageContents& contents);

    void Read() override;

private:
    // Primitive reads at the reader's position: each consumes exactly its
    // bytes or throws.
    pkgTableReaderUE12& operator>>(uint8_t& value);
    pkgTableReaderUE12& operator>>(uint16_t& value);
    pkgTableReaderUE12& operator>>(uint32_t& value);
    pkgTableReaderUE12& operator>>(int32_t& value);
    pkgTableReaderUE12& operator>>(pkgCompactIndex& index);
    // A name index: a compact index, with no number.
    pkgTableReaderUE12& operator>>(pkgNameRef& name);
    // 32-bit flags.
    pkgTableReaderUE12& operator>>(uint64_t& flags);
    pkgTableReaderUE12& operator>>(pkgNameItem& item);
    pkgTableReaderUE12& operator>>(pkgExportItem& item);
    pkgTableReaderUE12& operator>>(pkgImportItem& item);

    uint64_t Tell() const { return m_reader.Tell(); }
    // Reads a table's records from its offset; minRecordSize bounds what
    // its count may reserve.
    template <class T> void ReadTable(T& table, uint32_t minRecordSize);
    // The length field of a name string, checked: 1 to 254.
    size_t ReadNameLength();
    // A name of the first versions: its bytes up to a zero byte, 254 at most.
    void ReadTerminatedName(pkgNameItem& item);
    [[gnu::noinline]] void ReadCompactSlow(pkgCompactIndex& index);

    pkgStreamReader& m_reader;
    pkgPackageContents& m_contents;
    bool m_namesHaveLength = false;
};
