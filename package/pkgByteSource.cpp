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
    // The package lies between the header and the trailer: a file too
    // short to hold both holds no package.
    const uint64_t around = pkgEncryption::HeaderSize + pkgEncryption::TrailerSize;
    const uint64_t length = file->FileLength();
    file->SetWindow(pkgEncryption::HeaderSize, length > around ? length - around : 0);
    return std::make_unique<pkgXorSource>(std::move(file), encryption.Key);
}
