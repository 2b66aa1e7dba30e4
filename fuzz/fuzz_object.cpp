// Decodes an object's data: the input (after its first byte, which chooses
// the object's shape) becomes the serial data of an export, and its bytes,
// property list, value texts and text are read as the object pane and
// pakscope-dump read them. No crash, no hang, no sanitizer report, and no
// memory beyond what the object's size justifies. The same data are read
// as a texture (its largest level decoded) and as a sound and a song.

#include "FuzzPackage.h"
#include "ObjectPackage.h"

#include "base/psException.h"
#include "package/pkgObjectData.h"
#include "package/pkgPropertyText.h"
#include "package/pkgSoundData.h"
#include "package/pkgTextureData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> file = ObjectPackage(data, size);
    const FuzzMemoryBudget budget(file.size());
    std::unique_ptr<pkgPackage> package = FuzzLoad(file.data(), file.size());
    FuzzCheck(package != nullptr, "the fixed package did not load");
    for (const pkgExportItem& item : package->Exports.Records)
    {
        const pkgObjectData object(*package, item);
        FuzzCheck(object.ReadError().empty(), "the object's bytes could not be read");
        const pkgPropertyList& list = object.Properties();
        FuzzCheck(!list.Failed || !list.Error.empty(), "a failure without a message");
        for (size_t i = 0; i < list.Properties.size(); ++i)
        {
            const pkgProperty& property = list.Properties[i];
            // A struct's value may end before its stated size (its list ends
            // at its own "None", or structs nested too deeply cut it off),
            // even where that size runs past the object; every other value
            // lies whole inside it.
            const uint64_t end = object.Offset() + object.Bytes().size();
            FuzzCheck(property.Offset >= object.Offset() &&
                          property.ValueOffset <= property.ValueEnd && property.ValueEnd <= end &&
                          (property.Type == pkgPropertyType::Struct ||
                           property.ValueEnd == property.ValueOffset + property.Size),
                      "a property lies outside its object");
            pkgPropertyNameText(*package, property);
            pkgPropertyValueText(*package, list, i, object.Bytes().data(), object.Offset());
        }
        wxString text;
        std::string error;
        pkgReadObjectText(*package, item, text, error);
        try
        {
            const pkgTextureInfo texture = pkgReadTexture(*package, object);
            for (const pkgTextureLevel& level : texture.Levels)
                FuzzCheck(level.Start + level.Size <= object.Bytes().size(),
                          "a mip level lies outside its object");
            if (!texture.Levels.empty())
                pkgDecodeTextureLevel(object, texture, 0);
        }
        catch (const exFail&)
        {
        }
        for (const bool music : {false, true})
        {
            try
            {
                const pkgSoundFile sound = pkgReadSound(*package, object, music);
                FuzzCheck(sound.Start + sound.Size <= object.Bytes().size(),
                          "a sound's file lies outside its object");
            }
            catch (const exFail&)
            {
            }
        }
        budget.Check("after decoding an object");
    }
    return 0;
}
