#pragma once

#include "package/pkgEncryption.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <wx/string.h>

// Where a package's bytes come from, by position in the package: a plain
// file, a file whose bytes are XORed with a key, and (for packages stored
// in compressed chunks, whose positions are those of the uncompressed
// package) a source that inflates the chunk a read falls in. The reader
// above (pkgStreamReader) buffers what it takes and knows nothing of how the
// bytes are stored.
class pkgByteSource
{
public:
    virtual ~pkgByteSource() = default;

    // The package's length in bytes.
    virtual uint64_t Length() const = 0;
    // Reads up to count bytes at a package position; returns how many it
    // read, fewer than count only where the package ends. A failure of the
    // file layer throws exFail naming the position.
    virtual size_t ReadAt(uint64_t position, uint8_t* destination, size_t count) = 0;
};

// Another source's bytes, each XORed with one key byte: the packages of
// Lineage II files (pkgEncryption).
class pkgXorSource : public pkgByteSource
{
public:
    pkgXorSource(std::unique_ptr<pkgByteSource> stored, uint8_t key);

    uint64_t Length() const override { return m_stored->Length(); }
    size_t ReadAt(uint64_t position, uint8_t* destination, size_t count) override;

private:
    std::unique_ptr<pkgByteSource> m_stored;
    uint8_t m_key;
};

// Opens the file at path as the source of its package: its first bytes tell
// how the package is stored (pkgEncryption::Recognize, whose failures pass
// through), which is set in encryption. Failures to open are those of
// pkgFileSource::Open.
std::unique_ptr<pkgByteSource> pkgOpenPackageSource(const wxString& path,
                                                    pkgEncryption& encryption);
