/*
 * Reads a file through one wxFFile with no buffer of its own, seeking only when a read does not
 * follow the previous one.
 */
#include "package/pkgFileSource.h"

#include "base/psException.h"

#include <algorithm>
#include <cstdio>

#include <wx/filename.h>

namespace
{
std::string AtOffset(const char* what, uint64_t offset)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s %llu", what, static_cast<unsigned long long>(offset));
    return text;
}
} // namespace

void pkgFileSource::Open(const wxString& path)
{
    // A pipe or a device could keep the open or the reads waiting forever,
    // and a directory has no bytes to read.
    if (wxFileName::Exists(path, wxFILE_EXISTS_ANY) && !wxFileName::FileExists(path))
        throw exFail("Not a regular file");
    // The file layer logs why it could not open the file.
    if (!m_file.Open(path, "rb"))
        throw exFail("Cannot open file");
    const wxFileOffset length = m_file.Length();
    m_fileLength = length > 0 ? static_cast<uint64_t>(length) : 0;
    m_base = 0;
    m_length = m_fileLength;
    m_position = 0;
    m_positionKnown = true;
}

void pkgFileSource::SetWindow(uint64_t base, uint64_t length)
{
    // Both ends are clamped to the file: with 1000 bytes, base 200 and length 5000 give an
    // 800-byte window, and base 1200 gives an empty one at the end.
    m_base = std::min(base, m_fileLength);
    m_length = std::min(length, m_fileLength - m_base);
    // The file's position was counted from the old window, so the next read must seek.
    m_positionKnown = false;
}

size_t pkgFileSource::ReadHead(uint8_t* destination, size_t count)
{
    if (!m_file.Seek(0))
        throw exFail(AtOffset("Cannot seek to offset", 0));
    // ReadHead moves the file away from any window position.
    m_positionKnown = false;
    const size_t got = m_file.Read(destination, count);
    if (got < count && m_file.Error())
        throw exFail(AtOffset("Read error at offset", 0));
    return got;
}

size_t pkgFileSource::ReadAt(uint64_t position, uint8_t* destination, size_t count)
{
    const uint64_t left = m_length > position ? m_length - position : 0;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, left));
    if (wanted == 0)
        return 0;
    if (!m_positionKnown || m_position != position)
    {
        // Cleared first so that a failed seek leaves the next read seeking again.
        m_positionKnown = false;
        if (!m_file.Seek(static_cast<wxFileOffset>(m_base + position)))
            throw exFail(AtOffset("Cannot seek to offset", position));
    }
    const size_t got = m_file.Read(destination, wanted);
    // Even a short read leaves the file just past the bytes it got.
    m_position = position + got;
    m_positionKnown = true;
    if (got < wanted && m_file.Error())
        throw exFail(AtOffset("Read error at offset", position));
    return got;
}
