#include "export/psAssetFormat.h"

#include "base/psException.h"
#include "export/psAssetFile.h"
#include "export/psGltfFile.h"
#include "export/psPngFile.h"
#include "package/pkgDecompiler.h"
#include "package/pkgMeshReader.h"
#include "package/pkgMeshTextures.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgScriptSource.h"
#include "package/pkgSoundData.h"
#include "package/pkgTextureData.h"

#include <exception>
#include <memory>
#include <string>

// The special members are defaulted here, where pkgObjectData is complete, since the unique_ptr
// member needs its full type to be destroyed or moved.
psFileBytes::psFileBytes() = default;
psFileBytes::~psFileBytes() = default;
psFileBytes::psFileBytes(psFileBytes&&) noexcept = default;
psFileBytes& psFileBytes::operator=(psFileBytes&&) noexcept = default;

namespace
{
// A texture's largest level as a PNG file.
bool PngReady(pkgPackage& package, const pkgExportItem& item, const pkgObjectData* data)
{
    // Any exception while reading means not ready; the caller only wants yes or no.
    try
    {
        std::unique_ptr<pkgObjectData> read;
        // The data is read only when the caller passed none; read owns it until the function
        // returns.
        if (!data)
            data = (read = std::make_unique<pkgObjectData>(package, item)).get();
        const pkgTextureInfo texture = pkgReadTexture(package, *data);
        // A format pkgCanDecode refuses, no levels, or an empty level 0 all mean no PNG.
        return pkgCanDecode(texture.Format) && !texture.Levels.empty() &&
               texture.Levels[0].Size != 0;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

psFileBytes MakePng(pkgPackage& package, const pkgExportItem& item, const pkgAssetKindInfo&,
                    pkgDecompiler*)
{
    const pkgObjectData data(package, item);
    const pkgTextureInfo texture = pkgReadTexture(package, data);
    if (texture.Levels.empty())
        throw exFail("The texture holds no mip levels");
    psFileBytes file;
    // Level 0 is decoded to pixels and encoded; the file owns the bytes, so Object stays null.
    file.Bytes = psEncodePng(pkgDecodeTextureLevel(data, texture, 0));
    file.Extension = "png";
    file.Size = file.Bytes.size();
    return file;
}

// A sound or a song: the file it was, read in place.
bool IsSong(const pkgAssetKindInfo& kind)
{
    return kind.Content == pkgAssetContent::Song;
}

std::string StoredExtension(pkgPackage& package, const pkgExportItem& item,
                            const pkgAssetKindInfo& kind)
{
    const pkgObjectData data(package, item);
    const pkgSoundFile sound = pkgReadSound(package, data, IsSong(kind));
    // An extension that cannot be a file name is dropped, and psAssetFileName then uses the bare
    // name.
    return psIsSafeFileName(sound.Extension) ? sound.Extension : std::string();
}

psFileBytes MakeStoredFile(pkgPackage& package, const pkgExportItem& item,
                           const pkgAssetKindInfo& kind, pkgDecompiler*)
{
    psFileBytes file;
    // The object data stays with the file, because Data points into its bytes from Start for Size
    // bytes rather than copying them.
    file.Object = std::make_unique<pkgObjectData>(package, item);
    const pkgSoundFile sound = pkgReadSound(package, *file.Object, IsSong(kind));
    // An empty sound fails before its extension is looked at.
    if (sound.Size == 0)
        throw exFail("The object holds no file");
    if (!psIsSafeFileName(sound.Extension))
        throw exFail("Its FileType cannot be a file name extension");
    file.Extension = sound.Extension;
    file.Start = sound.Start;
    file.Size = sound.Size;
    return file;
}

// A class's source as a .uc file: the text pkgMakeScriptSource makes,
// as pakscope-dump --export-scripts writes it.
psFileBytes MakeSource(pkgPackage& package, const pkgExportItem& item, const pkgAssetKindInfo&,
                       pkgDecompiler* decompiler)
{
    std::unique_ptr<pkgDecompiler> own;
    if (!decompiler)
        decompiler = (own = std::make_unique<pkgDecompiler>(package, nullptr)).get();
    pkgScriptSource source;
    std::string message;
    // A failure carries pkgMakeScriptSource's message into the exception.
    if (!pkgMakeScriptSource(package, *decompiler, item.Index, false, source, message))
        throw exFail(message);
    // The text becomes Windows-1252 bytes, or UTF-8 with a byte order mark when it does not fit.
    const std::string bytes = psScriptFileBytes(source.Text);
    psFileBytes file;
    file.Bytes.assign(bytes.begin(), bytes.end());
    file.Extension = "uc";
    file.Size = file.Bytes.size();
    return file;
}

// A mesh as one binary glTF file, with the textures its materials lead to
// (in other packages too, through the decompiler's finder where given).
bool MeshReady(pkgPackage& package, const pkgExportItem& item, const pkgObjectData*)
{
    // Decides without reading the object: a positive serial size and a mesh class; reading the
    // mesh is left to MakeGlb.
    return item.SerialSize.Value > 0 && pkgIsMeshClass(pkgClassNameOf(package, item));
}

psFileBytes MakeGlb(pkgPackage& package, const pkgExportItem& item, const pkgAssetKindInfo&,
                    pkgDecompiler* decompiler)
{
    const pkgObjectData data(package, item);
    const pkgMesh mesh = pkgReadMesh(package, data);
    if (mesh.Triangles.empty())
        throw exFail("The mesh has no triangles");
    const std::vector<pkgSlotTexture> textures =
        decompiler ? pkgFindMeshTextures(package, mesh, decompiler->Objects())
                   : pkgFindMeshTextures(package, mesh, static_cast<pkgResolver*>(nullptr));
    psFileBytes file;
    file.Bytes = psMeshToGlb(mesh, textures);
    file.Extension = "glb";
    file.Size = file.Bytes.size();
    return file;
}
} // namespace

const std::vector<psAssetFormat>& psAssetFormats()
{
    // Static, so built once on the first call and handed out by reference. ByPath is false only
    // for Class, the one kind whose files go to a fixed Classes folder.
    static const std::vector<psAssetFormat> formats = {
        {pkgAssetKind::Texture, "png", "PNG images", "&Textures (PNG)", nullptr, true, nullptr,
         PngReady, MakePng},
        {pkgAssetKind::Sound, nullptr, nullptr, "&Sounds", nullptr, true, StoredExtension, nullptr,
         MakeStoredFile},
        {pkgAssetKind::Music, nullptr, nullptr, "&Music", nullptr, true, StoredExtension, nullptr,
         MakeStoredFile},
        {pkgAssetKind::Class, "uc", "UnrealScript sources", "S&cripts (class sources, .uc)",
         "Classes", false, nullptr, nullptr, MakeSource},
        {pkgAssetKind::Mesh, "glb", "glTF binary files", "Mes&hes (glTF, .glb)", nullptr, true,
         nullptr, MeshReady, MakeGlb},
    };
    return formats;
}

const psAssetFormat* psAssetFormatOf(pkgAssetKind kind)
{
    // Returns the first entry of the kind; None has no entry, so it gives null.
    for (const psAssetFormat& format : psAssetFormats())
        if (format.Kind == kind)
            return &format;
    return nullptr;
}
