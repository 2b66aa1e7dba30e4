#include "package/pkgByteSource.h"

#include "package/pkgFileSource.h"

#include <wx/filename.h>

pkgXorSource::pkgXorSource(std::unique_ptr<pkgByteSource> stored, uint8_t key)
    : m_stored(std::move(stored)), m_key(key)
{
}

size_t pkgXorSource::ReadAt(uint64_t position, uint8_t* destination, size_t count)
{
    const size_t got = m_stored->ReadAt(position, destination, count);
    for (size_t i = 0; i < got; ++i)
        destination[i] ^= m_key;
    return got;
}

std::unique_ptr<pkgByteSource> pkgOpenPackageSource(const wxString& path, pkgEncryption& encryption)
{
    auto file = std::make_unique<pkgFileSource>();
    file->Open(path);
    uint8_t header[pkgEncryption::HeaderSize];
    const size_t got = file->ReadHead(header, sizeof header);
    encryption = pkgEncryption::Recognize(header, got, wxFileName(path).GetFullName());
    if (!encryption.IsOn())
        return file;
    // The package runs from the end of the header to the end of the file:
    // some files end with a trailer, others do not, and the tables say
    // where the package's data lie, so nothing is cut from the end.
    const uint64_t length = file->FileLength();
    file->SetWindow(pkgEncryption::HeaderSize,
                    length > pkgEncryption::HeaderSize ? length - pkgEncryption::HeaderSize : 0);
    return std::make_unique<pkgXorSource>(std::move(file), encryption.Key);
}
