/*
 * Reads a package file through a 64 KiB buffer, with positions counted from the package's first
 * byte. Open checks the file's first bytes to see whether the package sits between a header and a
 * trailer with its bytes XORed by a key, and sets the base offset and the length that every later
 * read is held to. Seek moves within the buffered bytes where it can, ReadSlow refills the buffer
 * when it runs dry, and ReadFile fetches the bytes from the file.
 */
#include "package/pkgFileReader.h"

#include "base/psException.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <wx/filename.h>

namespace
{
constexpr size_t BufferSize = 64 * 1024;

std::string AtOffset(const char* what, uint64_t offset)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s %llu", what, static_cast<unsigned long long>(offset));
    return text;
}
} // namespace

pkgFileReader::pkgFileReader() = default;

pkgFileReader::~pkgFileReader()
{
    if (m_file.IsOpened())
        m_file.Close();
}

void pkgFileReader::Open(const wxString& path)
{
    // A pipe or a device could keep the open or the reads waiting forever,
    // and a directory has no bytes to read.
    if (wxFileName::Exists(path, wxFILE_EXISTS_ANY) && !wxFileName::FileExists(path))
        throw exFail("Not a regular file");
    // The file layer logs why it could not open the file.
    if (!m_file.Open(path, "rb"))
        throw exFail("Cannot open file");
    const wxFileOffset length = m_file.Length();
    const uint64_t fileLength = length > 0 ? static_cast<uint64_t>(length) : 0;

    uint8_t header[pkgEncryption::HeaderSize];
    const size_t got = m_file.Read(header, sizeof header);
    // A file shorter than the header is not an error by itself: Recognize gets only the bytes
    // actually read.
    if (got < sizeof header && m_file.Error())
        throw exFail(AtOffset("Read error at offset", 0));
    m_encryption = pkgEncryption::Recognize(header, got, wxFileName(path).GetFullName());
    if (m_encryption.IsOn())
    {
        // The trailer: a file too short to hold it holds no package.
        const uint64_t around = pkgEncryption::HeaderSize + pkgEncryption::TrailerSize;
        m_base = pkgEncryption::HeaderSize;
        // The package is what lies between header and trailer; a file no longer than both together
        // gets length 0, so any read of it ends at once.
        m_length = fileLength > around ? fileLength - around : 0;
    }
    else
    {
        m_base = 0;
        m_length = fileLength;
    }
    // The file must stand at the package's first byte, because ReadFile reads from wherever the
    // file stands.
    if (!m_file.Seek(static_cast<wxFileOffset>(m_base)))
        throw exFail(AtOffset("Cannot seek to offset", 0));
    m_buffer.resize(BufferSize);
    m_bufferStart = 0;
    m_bufferPos = 0;
    m_bufferLength = 0;
}

void pkgFileReader::Close()
{
    if (m_file.IsOpened())
        m_file.Close();
    std::vector<uint8_t>().swap(m_buffer);
    m_length = 0;
    m_bufferStart = 0;
    m_bufferPos = 0;
    m_bufferLength = 0;
}

void pkgFileReader::Seek(uint64_t position)
{
    // A position equal to the buffered end is kept too: the next read finds no bytes left and
    // refills from the file, which already stands there.
    if (position >= m_bufferStart && position <= m_bufferStart + m_bufferLength)
    {
        m_bufferPos = static_cast<size_t>(position - m_bufferStart);
        return;
    }
    if (position > UINT64_MAX - m_base ||
        !m_file.Seek(static_cast<wxFileOffset>(m_base + position)))
        throw exFail(AtOffset("Cannot seek to offset", position));
    m_bufferStart = position;
    m_bufferPos = 0;
    m_bufferLength = 0;
}

void pkgFileReader::ReadSlow(uint8_t* destination, size_t count)
{
    // What the buffer still holds, then the rest from a refill.
    const size_t head = m_bufferLength - m_bufferPos;
    if (head > 0)
        std::memcpy(destination, m_buffer.data() + m_bufferPos, head);
    destination += head;
    count -= head;

    // The file stands just past the buffered bytes, so the refill starts there; e.g. with 65536
    // bytes buffered from 0, position 65530 and count 10, six bytes are copied and four come from
    // a refill at 65536.
    m_bufferStart += m_bufferLength;
    m_bufferPos = 0;
    m_bufferLength = 0;
    if (!m_file.IsOpened())
        throw exEndOfFile();
    // A read larger than the buffer goes straight to its destination.
    if (count > m_buffer.size())
    {
        const size_t got = ReadFile(destination, count, m_bufferStart);
        m_bufferStart += got;
        if (got < count)
            throw exEndOfFile();
        return;
    }
    const size_t got = ReadFile(m_buffer.data(), m_buffer.size(), m_bufferStart);
    m_bufferLength = got;
    if (got < count)
    {
        // The refilled bytes count as consumed before exEndOfFile is thrown; the destination
        // already holds the head.
        m_bufferPos = got;
        throw exEndOfFile();
    }
    std::memcpy(destination, m_buffer.data(), count);
    m_bufferPos = count;
}

size_t pkgFileReader::ReadFile(uint8_t* destination, size_t count, uint64_t at)
{
    // Reads never pass m_length, so the bytes of an encrypted package's trailer are never
    // returned.
    const uint64_t left = m_length > at ? m_length - at : 0;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, left));
    const size_t got = wanted > 0 ? m_file.Read(destination, wanted) : 0;
    // A short count without an error flag is the end of the package, left for the caller to
    // report.
    if (got < wanted && m_file.Error())
        throw exFail(AtOffset("Read error at offset", at));
    if (const uint8_t key = m_encryption.Key)
        for (size_t i = 0; i < got; ++i)
            destination[i] ^= key;
    return got;
}

void pkgFileReader::ReadRange(uint64_t offset, void* destination, size_t count)
{
    // Written as count > m_length - offset so that offset + count cannot overflow: with 100 bytes,
    // offset 90 and count 20 fail.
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

uint64_t pkgFileReader::RecordsThatFit(uint64_t offset, uint32_t recordSize, uint64_t claimed) const
{
    // Caps a record count read from the file at what the rest of the package can hold: 1000 bytes,
    // offset 200, 16-byte records and a claim of 100 give 50.
    const uint64_t fits = m_length > offset ? (m_length - offset) / recordSize : 0;
    return std::min(claimed, fits);
}
