#include "package/pkgSoundData.h"

#include "base/psException.h"
#include "package/pkgByteCursor.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgTextureData.h"
#include "package/pkgVersions.h"

#include <cctype>

namespace
{
struct Layout
{
    bool Likelihood = false;
    bool SkipPos = false;
};

// Reads the fields after FileType in one layout; false with the reason when
// they do not fit. consistent tells whether SkipPos (where there is one)
// names the end of the data and the data end the object.
bool ReadLayout(pkgByteCursor cursor, const Layout& layout, pkgSoundFile& sound, bool& consistent,
                std::string& error)
{
    sound.HasLikelihood = layout.Likelihood;
    try
    {
        if (layout.Likelihood)
            sound.Likelihood = cursor.Float("The sound's Likelihood");
        const uint64_t skipPos = layout.SkipPos ? cursor.U32("The sound's SkipPos") : 0;
        sound.Size = cursor.Counted("The sound's byte count").size();
        sound.Start = cursor.Position() - sound.Size;
        sound.Offset = cursor.FileOffset() - sound.Size;
        consistent = (!layout.SkipPos || skipPos == cursor.FileOffset()) && cursor.AtEnd();
        return true;
    }
    catch (const exFail& e)
    {
        error = e.what();
        return false;
    }
}
} // namespace

pkgSoundFile pkgReadSound(const pkgPackage& package, const pkgObjectData& data, bool music)
{
    pkgByteCursor cursor = pkgDataAfterProperties(data);
    pkgSoundFile sound;
    const int32_t fileType = cursor.Name(package, "The sound's FileType");
    sound.FileType = package.GetName(fileType);
    for (const char c : sound.FileType)
        sound.Extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    const pkgHeader& header = package.Header;
    Layout layout;
    layout.Likelihood = header.Features.SoundLikelihood;
    layout.SkipPos = music ? header.Features.MusicSkipPos : header.Features.SoundSkipPos;
    // The licensee version does not always tell whether Likelihood is
    // there: where the other layout is the one whose SkipPos and byte count
    // end the data exactly, it is the right one.
    std::string error;
    bool consistent = false;
    pkgSoundFile first = sound;
    const bool read = ReadLayout(cursor, layout, first, consistent, error);
    if (read && consistent)
        return first;
    if (layout.SkipPos && header.Features.LikelihoodMayDiffer)
    {
        Layout other = layout;
        other.Likelihood = !layout.Likelihood;
        pkgSoundFile second = sound;
        bool otherConsistent = false;
        std::string otherError;
        if (ReadLayout(cursor, other, second, otherConsistent, otherError) && otherConsistent)
            return second;
    }
    if (!read)
        throw exFail(error);
    return first;
}
