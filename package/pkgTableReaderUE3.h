#pragma once

#include "package/pkgTableReader.h"

#include <cstddef>
#include <cstdint>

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
    pkgTableReaderUE3(pkgStreamReader& reader, pkgPackageContents& contents);

    void Read() override;

private:
    pkgStreamReader& m_reader;
    pkgPackageContents& m_contents;
};
