/*
 * Joins an export to its file format: psSavableKind narrows the package's asset kind,
 * psAssetFormatOf picks the entry, and psAssetFile calls that entry's Make writer and keeps what
 * it returns. The bytes either sit in a buffer the writer made or lie inside the object's own data
 * from Start, which Data resolves. The free helpers write files and remove them when writing
 * fails, turn script text into .uc bytes, and check or clean single file names.
 */
#include "export/psAssetFile.h"

#include "base/psException.h"
#include "base/psStrings.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgScriptSource.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

pkgAssetKind psSavableKind(const pkgPackage& package, const pkgExportItem& item)
{
    const pkgAssetKind kind = pkgExportAssetKind(package, item);
    // A class counts only when pkgIsScriptClass accepts it; any other class gives None and so no
    // format.
    if (kind == pkgAssetKind::Class && !pkgIsScriptClass(package, item))
        return pkgAssetKind::None;
    return kind;
}

bool psCanMakeFile(pkgPackage& package, const pkgExportItem& item, const pkgObjectData* data)
{
    const psAssetFormat* format = psAssetFormatOf(psSavableKind(package, item));
    // A format without a Ready check is always tried; with one, Ready decides, and data is passed
    // on as given, null included.
    return format && (!format->Ready || format->Ready(package, item, data));
}

psAssetFile::psAssetFile(pkgPackage& package, const pkgExportItem& item, pkgDecompiler* decompiler)
    : m_kind(psSavableKind(package, item))
{
    const psAssetFormat* format = psAssetFormatOf(m_kind);
    // None, or a kind with no format entry, throws before anything is read.
    if (!format)
        throw exFail("The object is not a texture, a sound, a song, a class or a mesh");
    m_file = format->Make(package, item, *pkgAssetKindInfoOf(m_kind), decompiler);
}

psAssetFile::~psAssetFile() = default;

const uint8_t* psAssetFile::Data() const
{
    // With Object set the file is a slice of the object's bytes starting at Start; otherwise it is
    // the Bytes the writer made. Size holds the length in both cases.
    return m_file.Object ? m_file.Object->Bytes().data() + m_file.Start : m_file.Bytes.data();
}

void psAssetFile::WriteTo(const wxString& path) const
{
    psWriteFile(path, Data(), Size());
}

void psWriteFile(const wxString& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.fn_str(), "wb");
    if (!file)
        throw exFail(
            ("Cannot write " + path + ": " + wxString(std::strerror(errno))).utf8_string());
    // errno is kept right after the write, since fclose may change it.
    bool written = std::fwrite(data, 1, size, file) == size;
    int error = written ? 0 : errno;
    // A close error after a good write still counts as failure, because buffered bytes may not
    // have reached the file; after a failed write the first error is kept.
    if (std::fclose(file) != 0 && written)
    {
        written = false;
        error = errno;
    }
    if (!written)
    {
        // No half file stays behind.
        std::remove(path.fn_str());
        throw exFail(
            ("Cannot write " + path + ": " + wxString(std::strerror(error))).utf8_string());
    }
}

wxString psAssetFileName(pkgPackage& package, const pkgExportItem& item)
{
    const pkgAssetKind kind = psSavableKind(package, item);
    const psAssetFormat* format = psAssetFormatOf(kind);
    if (!format)
        return wxString();
    const wxString name = psAnsiToWx(package.GetName(item.ObjectName));
    // A fixed extension needs no read of the object; only kinds without one go through
    // OwnExtension, which reads it.
    if (format->Extension)
        return name + "." + format->Extension;
    try
    {
        const std::string extension =
            format->OwnExtension(package, item, *pkgAssetKindInfoOf(kind));
        if (!extension.empty())
            return name + "." + psAnsiToWx(extension);
    }
    catch (const std::exception&)
    {
        // Saving will say what is wrong with it.
    }
    // An unreadable object or an empty extension gives the bare object name.
    return name;
}

std::string psScriptFileBytes(const wxString& text)
{
    // Source trees hold Windows-1252: the text goes back to the bytes it
    // came from; a text that does not fit in them goes as UTF-8.
    std::string bytes = psWxToAnsi(text);
    // The round trip tells whether Windows-1252 held every character; when converting back changes
    // the text, the whole text goes as UTF-8 after the three-byte byte order mark.
    if (psAnsiToWx(bytes) != text)
        bytes = "\xEF\xBB\xBF" + text.utf8_string();
    return bytes;
}

bool psIsSafeFileName(const std::string& name)
{
    // An embedded NUL is refused too, since a file system call would cut the name short at it.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

std::string psSafeFileName(const std::string& name)
{
    if (name.empty())
        return "_";
    std::string safe = name;
    for (char& c : safe)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so letters outside ASCII survive; only control bytes, DEL,
        // slashes and the colon change.
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':')
            c = '_';
    }
    // Changing a leading dot rules out "." and "..": "..x" becomes "_.x".
    if (safe[0] == '.')
        safe[0] = '_';
    return safe;
}
