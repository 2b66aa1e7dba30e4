/*
 * Reads a package's bytes from a byte source through a read-ahead buffer. The reader owns the
 * source and can hand it over or replace it while keeping the encryption found when the file was
 * opened. Seek only moves a position, and bytes are fetched at the source offset the buffer
 * tracks, so Open or ReplaceSource must supply a source before any read. ReadRange checks a span
 * against the source's length before it reads.
 */
#include "package/pkgStreamReader.h"

#include "base/psException.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace
{
constexpr size_t BufferSize = 64 * 1024;
} // namespace

pkgStreamReader::pkgStreamReader() = default;

pkgStreamReader::~pkgStreamReader() = default;

// Open resets the encryption, so the value that pkgOpenPackageSource reported is stored
// afterwards.
void pkgStreamReader::Open(const wxString& path)
{
    pkgEncryption encryption;
    std::unique_ptr<pkgByteSource> source = pkgOpenPackageSource(path, encryption);
    Open(std::move(source));
    m_encryption = encryption;
}

void pkgStreamReader::Open(std::unique_ptr<pkgByteSource> source)
{
    m_source = std::move(source);
    m_encryption = pkgEncryption();
    m_length = m_source->Length();
    m_buffer.resize(BufferSize);
    m_bufferStart = 0;
    m_bufferPos = 0;
    m_bufferLength = 0;
}

// Hands the source over and clears the buffer and length, so later reads fail until Open or
// ReplaceSource supplies a new one.
std::unique_ptr<pkgByteSource> pkgStreamReader::TakeSource()
{
    m_bufferStart = 0;
    m_bufferPos = 0;
    m_bufferLength = 0;
    m_length = 0;
    return std::move(m_source);
}

// Like Open, but the encryption found when the file was first opened is kept.
void pkgStreamReader::ReplaceSource(std::unique_ptr<pkgByteSource> source)
{
    const pkgEncryption encryption = m_encryption;
    Open(std::move(source));
    m_encryption = encryption;
}

void pkgStreamReader::Close()
{
    m_source.reset();
    // Swapping with an empty vector frees the buffer's memory, which clear would keep.
    std::vector<uint8_t>().swap(m_buffer);
    m_length = 0;
    m_bufferStart = 0;
    m_bufferPos = 0;
    m_bufferLength = 0;
}

void pkgStreamReader::Seek(uint64_t position)
{
    // Seek never touches the source: outside the loaded bytes it only records where the next
    // refill starts.
    if (position >= m_bufferStart && position <= m_bufferStart + m_bufferLength)
    {
        m_bufferPos = static_cast<size_t>(position - m_bufferStart);
        return;
    }
    m_bufferStart = position;
    m_bufferPos = 0;
    m_bufferLength = 0;
}

void pkgStreamReader::ReadSlow(uint8_t* destination, size_t count)
{
    // What the buffer still holds, then the rest from a refill.
    const size_t head = m_bufferLength - m_bufferPos;
    if (head > 0)
        std::memcpy(destination, m_buffer.data() + m_bufferPos, head);
    destination += head;
    count -= head;

    // The next refill starts right after the bytes the buffer held.
    m_bufferStart += m_bufferLength;
    m_bufferPos = 0;
    m_bufferLength = 0;
    if (!m_source)
        throw exEndOfFile();
    // A read larger than the buffer goes straight to its destination.
    if (count > m_buffer.size())
    {
        const size_t got = m_source->ReadAt(m_bufferStart, destination, count);
        // The buffer stays empty and now starts after the copied bytes, so the next read refills
        // from there.
        m_bufferStart += got;
        if (got < count)
            throw exEndOfFile();
        return;
    }
    const size_t got = m_source->ReadAt(m_bufferStart, m_buffer.data(), m_buffer.size());
    m_bufferLength = got;
    if (got < count)
    {
        m_bufferPos = got;
        throw exEndOfFile();
    }
    std::memcpy(destination, m_buffer.data(), count);
    m_bufferPos = count;
}

void pkgStreamReader::ReadRange(uint64_t offset, void* destination, size_t count)
{
    // Compares count with the bytes left instead of adding, so offset + count cannot overflow;
    // e.g. in a 100-byte file, offset 90 with count 20 fails.
    if (offset > m_length || count > m_length - offset)
    {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Bytes 0x%08llX to 0x%08llX lie past the end of the file (%llu bytes)",
                      static_cast<unsigned long long>(offset),
                      static_cast<unsigned long long>(offset + count),
                      static_cast<unsigned long long>(m_length));
        throw exFail(text);
    }
    Seek(offset);
    Read(destination, count);
}

// Caps a claimed record count at what the rest of the source could hold, e.g. 1,000 claimed 8-byte
// records at offset 200 of a 1,000-byte source give 100.
uint64_t pkgStreamReader::RecordsThatFit(uint64_t offset, uint32_t recordSize,
                                         uint64_t claimed) const
{
    const uint64_t fits = m_length > offset ? (m_length - offset) / recordSize : 0;
    return std::min(claimed, fits);
}
