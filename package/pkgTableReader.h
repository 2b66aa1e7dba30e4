#pragma once

#include "package/pkgStreamReader.h"
#include "package/pkgTables.h"

#include <memory>

// Reads the header and the tables of one engine generation's packages into
// a package's contents. Each generation has its own (pkgTableReaderUE12 for
// Unreal Engine 1 and 2); pkgChooseTableReader picks one by the header.
class pkgTableReader
{
public:
    virtual ~pkgTableReader() = default;

    // Reads the rest of the header, whose Signature and Version the choice
    // has read, and the three tables, and links the trees. Every failure is
    // a standard exception.
    virtual void Read() = 0;
};

// Reads the signature and the version at the reader's position (the start
// of the package) into the contents' header and returns the reader of that
// generation, which reads on from there into the same contents. Throws
// exFail for a signature or a version that no reader takes.
std::unique_ptr<pkgTableReader> pkgChooseTableReader(pkgStreamReader& reader,
                                                     pkgPackageContents& contents);
