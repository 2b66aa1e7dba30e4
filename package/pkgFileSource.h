#pragma once

#include "package/pkgByteSource.h"

#include <wx/ffile.h>

// The bytes of a regular file, or of a window of it: positions count from
// the window's first byte and the package ends where the window does.
class pkgFileSource : public pkgByteSource
{
public:
    // Opens a regular file. A file that cannot be opened, or that is a pipe,
    // a device or a directory, throws exFail; the file layer logs its own
    // reason first. The window is then the whole file.
    void Open(const wxString& path);
    // Narrows the window to length bytes from the file offset base, as far
    // as the file reaches.
    void SetWindow(uint64_t base, uint64_t length);

    uint64_t FileLength() const { return m_fileLength; }
    // Reads from the start of the file, whatever the window: for the first
    // bytes, which tell how the package is stored.
    size_t ReadHead(uint8_t* destination, size_t count);

    uint64_t Length() const override { return m_length; }
    size_t ReadAt(uint64_t position, uint8_t* destination, size_t count) override;

private:
    wxFFile m_file;
    uint64_t m_fileLength = 0;
    uint64_t m_base = 0;   // file offset of the window's first byte
    uint64_t m_length = 0; // of the window
    // The file's position, as a window position, where it is known: reads
    // in a row need no seek.
    uint64_t m_position = 0;
    bool m_positionKnown = false;
};
