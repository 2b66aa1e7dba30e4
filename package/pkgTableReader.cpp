#include "package/pkgTableReader.h"

#include "base/psException.h"
#include "package/pkgTableReaderUE12.h"
#include "package/pkgTableReaderUE3.h"

#include <cstdio>

namespace
{
// Whether the 4 bytes after the tag, of which the reader has read the first
// 2 (the version), begin a whole file's chunk header rather than a summary.
// The reader stays after the version; a file too short to tell is not one.
bool IsWholeFileCompression(pkgStreamReader& reader)
{
    const uint64_t at = reader.Tell();
    if (reader.Length() < at + 2)
        return false;
    reader.Seek(at - 2);
    const uint32_t word = reader.ReadUInt32();
    reader.Seek(at);
    return pkgTableReaderUE3::IsWholeFileCompression(word);
}
} // namespace

std::unique_ptr<pkgTableReader> pkgChooseTableReader(pkgStreamReader& reader,
                                                     pkgPackageContents& contents)
{
    pkgHeader& header = contents.Header;
    header.Signature = reader.ReadUInt32();
    if (header.Signature == pkgTableReaderUE3::SignatureBigEndian)
        throw exFail("Unsupported Format: big-endian package");
    if (header.Signature != pkgTableReaderUE12::Signature &&
        header.Signature != pkgTableReaderUE12::SignatureKillingFloor)
        throw exFail("Unknown Format");
    header.Version = reader.ReadUInt16();
    if (header.Signature == pkgTableReaderUE3::Signature && IsWholeFileCompression(reader))
        throw exFail("Unsupported Format: fully compressed package");
    if (header.Version < pkgVersion::Oldest)
        throw exFail("Unsupported Format");
    if (header.Version >= pkgVersion::UnrealEngine3)
        return std::make_unique<pkgTableReaderUE3>(reader, contents);
    return std::make_unique<pkgTableReaderUE12>(reader, contents);
}
