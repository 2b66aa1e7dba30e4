#include "package/pkgSoundData.h"

#include "base/psException.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgTextureData.h"
#include "package/pkgVersions.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{
std::string Hex8(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(value));
    return text;
}

uint32_t Le32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Layout
{
    bool Likelihood = false;
    bool SkipPos = false;
};

// Reads the fields after FileType in one layout; false with the reason when
// they do not fit. consistent tells whether SkipPos (where there is one)
// names the end of the data and the data end the object.
bool ReadLayout(const pkgObjectData& data, size_t at, const Layout& layout, pkgSoundFile& sound,
                bool& consistent, std::string& error)
{
    const uint8_t* bytes = data.Bytes().data();
    const size_t size = data.Bytes().size();
    sound.HasLikelihood = layout.Likelihood;
    if (layout.Likelihood)
    {
        if (size - at < 4)
        {
            error = "The sound's Likelihood at " + Hex8(data.Offset() + at) +
                    " runs past the end of the data";
            return false;
        }
        std::memcpy(&sound.Likelihood, bytes + at, 4);
        at += 4;
    }
    uint64_t skipPos = 0;
    if (layout.SkipPos)
    {
        if (size - at < 4)
        {
            error = "The sound's SkipPos at " + Hex8(data.Offset() + at) +
                    " runs past the end of the data";
            return false;
        }
        skipPos = Le32(bytes + at);
        at += 4;
    }
    const uint64_t countAt = data.Offset() + at;
    int32_t count = 0;
    const int taken = pkgDecodeCompact(bytes + at, bytes + size, count);
    if (taken == 0)
    {
        error = "The sound's byte count at " + Hex8(countAt) + " runs past the end of the data";
        return false;
    }
    at += static_cast<size_t>(taken);
    if (count < 0 || static_cast<uint64_t>(count) > size - at)
    {
        error = "The sound's byte count at " + Hex8(countAt) + " claims " + std::to_string(count) +
                " bytes; the object holds " + std::to_string(size - at) + " more";
        return false;
    }
    sound.Start = at;
    sound.Size = static_cast<size_t>(count);
    sound.Offset = data.Offset() + at;
    const uint64_t end = sound.Offset + sound.Size;
    consistent = (!layout.SkipPos || skipPos == end) && at + sound.Size == size;
    return true;
}
} // namespace

pkgSoundFile pkgReadSound(const pkgPackage& package, const pkgObjectData& data, bool music)
{
    size_t at = pkgDataAfterProperties(data);
    const uint8_t* bytes = data.Bytes().data();
    const size_t size = data.Bytes().size();
    pkgSoundFile sound;
    int32_t fileType = 0;
    const int taken = pkgDecodeCompact(bytes + at, bytes + size, fileType);
    if (taken == 0)
        throw exFail("The sound's FileType at " + Hex8(data.Offset() + at) +
                     " runs past the end of the data");
    if (fileType < 0 || static_cast<size_t>(fileType) >= package.Names.Records.size())
        throw exFail("The sound's FileType at " + Hex8(data.Offset() + at) + " names no name");
    at += static_cast<size_t>(taken);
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
    const bool read = ReadLayout(data, at, layout, first, consistent, error);
    if (read && consistent)
        return first;
    if (layout.SkipPos && header.Features.LikelihoodMayDiffer)
    {
        Layout other = layout;
        other.Likelihood = !layout.Likelihood;
        pkgSoundFile second = sound;
        bool otherConsistent = false;
        std::string otherError;
        if (ReadLayout(data, at, other, second, otherConsistent, otherError) && otherConsistent)
            return second;
    }
    if (!read)
        throw exFail(error);
    return first;
}
