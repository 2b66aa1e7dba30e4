#pragma once

#include "package/pkgByteSource.h"
#include "package/pkgEncryption.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <wx/string.h>

// Buffered sequential reading of a package: every byte the program takes
// from a package comes through here, from the package's byte source
// (pkgByteSource), which knows how the bytes are stored. Reads are exact: a
// read that needs more bytes than the package holds from the current
// position throws "Unexpected EOF" (exEndOfFile), and the position then
// stands at the end of what was there.
//
// Positions and the length are the package's own: in an encrypted file the
// package begins after the file's header and runs to the file's end, and
// the source decrypts each buffer as it is filled: nothing but the buffer
// holds the file's bytes.
class pkgStreamReader
{
public:
    pkgStreamReader();
    ~pkgStreamReader();
    pkgStreamReader(const pkgStreamReader&) = delete;
    pkgStreamReader& operator=(const pkgStreamReader&) = delete;

    // Opens the package of the file at path at position 0
    // (pkgOpenPackageSource, whose failures pass through).
    void Open(const wxString& path);
    // Reads from a source already open, at position 0.
    void Open(std::unique_ptr<pkgByteSource> source);
    bool IsOpen() const { return m_source != nullptr; }
    // Reads on from another source, usually one made over the current one
    // (TakeSource): a compressed package's chunks under its summary. The
    // encryption stays; the position is 0.
    std::unique_ptr<pkgByteSource> TakeSource();
    void ReplaceSource(std::unique_ptr<pkgByteSource> source);
    // Closes the source and gives back the buffer; reads then fail as at
    // the end of the file.
    void Close();

    // How the package is stored in the file.
    const pkgEncryption& Encryption() const { return m_encryption; }

    // The package's length in bytes (0 before Open).
    uint64_t Length() const { return m_length; }
    uint64_t Tell() const { return m_bufferStart + m_bufferPos; }
    // Moves to a position; the next read takes its bytes from there.
    void Seek(uint64_t position);

    // Reads exactly count bytes.
    void Read(void* destination, size_t count)
    {
        if (m_bufferLength - m_bufferPos >= count)
        {
            std::memcpy(destination, m_buffer.data() + m_bufferPos, count);
            m_bufferPos += count;
            return;
        }
        ReadSlow(static_cast<uint8_t*>(destination), count);
    }

    // A little-endian 16- or 32-bit number.
    uint16_t ReadUInt16()
    {
        uint8_t bytes[2];
        Read(bytes, 2);
        return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    }
    uint32_t ReadUInt32()
    {
        uint8_t bytes[4];
        const uint8_t* at = Peek(4);
        if (at)
        {
            Skip(4);
        }
        else
        {
            Read(bytes, 4);
            at = bytes;
        }
        return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
               static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    }

    // The next count bytes where they already lie in the buffer, or null
    // when they do not all lie there; Skip(count) then moves past them.
    const uint8_t* Peek(size_t count) const
    {
        return m_bufferLength - m_bufferPos >= count ? m_buffer.data() + m_bufferPos : nullptr;
    }
    void Skip(size_t count) { m_bufferPos += count; }

    // Reads the count bytes at offset, wherever the position stands. A range
    // that does not lie wholly inside the file throws exFail naming it, and
    // nothing is read.
    void ReadRange(uint64_t offset, void* destination, size_t count);

    // How many records of at least recordSize bytes can lie between offset
    // and the end of the file, at most claimed: what a table may reserve
    // before its records are read, so that no file reserves more than its
    // size justifies.
    uint64_t RecordsThatFit(uint64_t offset, uint32_t recordSize, uint64_t claimed) const;

private:
    void ReadSlow(uint8_t* destination, size_t count);

    std::unique_ptr<pkgByteSource> m_source;
    pkgEncryption m_encryption;
    uint64_t m_length = 0; // of the package
    // m_bufferStart is the package position of the buffer's first byte.
    std::vector<uint8_t> m_buffer;
    uint64_t m_bufferStart = 0;
    size_t m_bufferPos = 0;
    size_t m_bufferLength = 0;
};
