#include "package/pkgTableReader.h"

#include "base/psException.h"
#include "package/pkgTableReaderUE12.h"
#include "package/pkgTableReaderUE3.h"

#include <cstdio>

namespace
{
uint32_t Read32(pkgStreamReader& reader)
{
    uint8_t b[4];
    reader.Read(b, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

uint16_t Read16(pkgStreamReader& reader)
{
    uint8_t b[2];
    reader.Read(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
} // namespace

std::unique_ptr<pkgTableReader> pkgChooseTableReader(pkgStreamReader& reader,
                                                     pkgPackageContents& contents)
{
    pkgHeader& header = contents.Header;
    header.Signature = Read32(reader);
    if (header.Signature != pkgTableReaderUE12::Signature &&
        header.Signature != pkgTableReaderUE12::SignatureKillingFloor)
        throw exFail("Unknown Format");
    header.Version = Read16(reader);
    if (header.Version < pkgVersion::Oldest)
        throw exFail("Unsupported Format");
    if (header.Version >= pkgVersion::UnrealEngine3)
        return std::make_unique<pkgTableReaderUE3>(reader, contents);
    return std::make_unique<pkgTableReaderUE12>(reader, contents);
}
