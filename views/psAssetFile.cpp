/*
 * Builds the file a user saves from one export. psSavableKind picks the kind from the export's
 * class. For a texture or a class, the constructor makes the bytes itself and owns them in
 * m_bytes: a PNG of mip level 0, or a script's .uc bytes. For a sound or song, it keeps the
 * export's data in m_object and marks the file lying inside it with m_start and m_size. Data gives
 * the one pointer that WriteTo writes. psAssetFileName makes the same kind choice to name the file
 * without building it.
 */
#include "views/psAssetFile.h"

#include "base/psException.h"
#include "base/psStrings.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgSoundData.h"
#include "package/pkgTextureData.h"
#include "views/psPngFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

pkgAssetKind psSavableKind(const pkgPackage& package, const pkgExportItem& item)
{
    const pkgAssetKind kind = pkgAssetKindOf(pkgClassNameOf(package, item));
    // A Class kind counts only for an export whose Class reference is 0 and whose script text
    // pkgFindScriptText finds; any other class export gives None, which the constructor refuses
    // and psAssetFileName names as empty.
    if (kind == pkgAssetKind::Class && (item.Class.Value != 0 || !pkgFindScriptText(package, item)))
        return pkgAssetKind::None;
    return kind;
}

psAssetFile::psAssetFile(pkgPackage& package, const pkgExportItem& item)
    : m_kind(psSavableKind(package, item))
{
    // None throws; every other case sets m_extension and m_size, which Data and WriteTo depend on.
    switch (m_kind)
    {
    case pkgAssetKind::None:
        throw exFail("The object is not a texture, a sound, a song or a class with a source");
    case pkgAssetKind::Texture:
    {
        const pkgObjectData data(package, item);
        const pkgTextureInfo texture = pkgReadTexture(package, data);
        if (texture.Levels.empty())
            throw exFail("The texture holds no mip levels");
        m_bytes = psEncodePng(pkgDecodeTextureLevel(data, texture, 0));
        m_extension = "png";
        m_size = m_bytes.size();
        break;
    }
    case pkgAssetKind::Sound:
    case pkgAssetKind::Music:
    {
        // The sound's bytes are not copied: m_object must live as long as this object, since Data
        // points into its bytes at m_start.
        m_object = std::make_unique<pkgObjectData>(package, item);
        const pkgSoundFile sound = pkgReadSound(package, *m_object, m_kind == pkgAssetKind::Music);
        if (sound.Size == 0)
            throw exFail("The object holds no file");
        if (!psIsSafeFileName(sound.Extension))
            throw exFail("Its FileType cannot be a file name extension");
        m_extension = sound.Extension;
        m_start = sound.Start;
        m_size = sound.Size;
        break;
    }
    case pkgAssetKind::Class:
    {
        wxString text;
        std::string message;
        const pkgTextResult result = pkgReadObjectText(package, item, text, message);
        if (result != pkgTextResult::Text)
            throw exFail(message);
        const std::string bytes = psScriptFileBytes(text);
        m_bytes.assign(bytes.begin(), bytes.end());
        m_extension = "uc";
        m_size = m_bytes.size();
        break;
    }
    }
}

psAssetFile::~psAssetFile() = default;

const uint8_t* psAssetFile::Data() const
{
    // m_object is set only for a sound or song, so it tells which buffer holds the file.
    return m_object ? m_object->Bytes().data() + m_start : m_bytes.data();
}

void psAssetFile::WriteTo(const wxString& path) const
{
    FILE* file = std::fopen(path.fn_str(), "wb");
    if (!file)
        throw exFail(
            ("Cannot write " + path + ": " + wxString(std::strerror(errno))).utf8_string());
    // The errno of a failed fwrite is kept before fclose can change it; a failing fclose supplies
    // the reason only when the write itself succeeded, so the first failure is the one reported.
    bool written = std::fwrite(Data(), 1, m_size, file) == m_size;
    int error = written ? 0 : errno;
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
    const wxString name = psAnsiToWx(package.GetName(item.ObjectName.Index));
    // The kind decides the extension without building the file; only a sound or song falls through
    // to read its FileType below.
    switch (psSavableKind(package, item))
    {
    case pkgAssetKind::None:
        return wxString();
    case pkgAssetKind::Texture:
        return name + ".png";
    case pkgAssetKind::Class:
        return name + ".uc";
    case pkgAssetKind::Sound:
    case pkgAssetKind::Music:
        break;
    }
    try
    {
        const pkgObjectData data(package, item);
        const pkgSoundFile sound =
            pkgReadSound(package, data, pkgClassNameOf(package, item) == "Music");
        if (psIsSafeFileName(sound.Extension))
            return name + "." + psAnsiToWx(sound.Extension);
    }
    catch (const std::exception&)
    {
        // Saving will say what is wrong with it.
    }
    // A sound whose data throws, or whose FileType fails psIsSafeFileName, is offered under its
    // bare object name.
    return name;
}

std::string psScriptFileBytes(const wxString& text)
{
    // Source trees hold Windows-1252: the text goes back to the bytes it
    // came from; a text that does not fit in them goes as UTF-8.
    std::string bytes = psWxToAnsi(text);
    // The bytes are turned back into text to check that nothing was lost: a character the
    // conversion cannot hold makes the texts differ, and the whole script then goes as UTF-8
    // behind the byte order mark EF BB BF.
    if (psAnsiToWx(bytes) != text)
        bytes = "\xEF\xBB\xBF" + text.utf8_string();
    return bytes;
}

bool psIsSafeFileName(const std::string& name)
{
    // Also rejects an embedded NUL: "wav" passes, while "../x" and "a\\b" fail on their
    // separators.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}
