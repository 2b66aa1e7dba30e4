#include "package/pkgTableReaderUE3.h"

#include "base/psException.h"

pkgTableReaderUE3::pkgTableReaderUE3(pkgStreamReader& reader, pkgPackageContents& contents)
    : m_reader(reader), m_contents(contents)
{
}

void pkgTableReaderUE3::Read()
{
    throw exFail("Unsupported Format: Unreal Engine 3 package");
}
