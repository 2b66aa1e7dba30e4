#include "package/pkgWaveFormat.h"

#include "base/psException.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
uint32_t Get32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

uint16_t Get16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}
} // namespace

double pkgWaveFormat::Seconds() const
{
    return BytesPerSecond ? static_cast<double>(DataBytes) / BytesPerSecond : 0.0;
}

std::string pkgWaveFormat::Describe() const
{
    std::string encoding;
    switch (Encoding)
    {
    case 1:
        encoding = "PCM";
        break;
    case 2:
        encoding = "ADPCM";
        break;
    case 3:
        encoding = "IEEE float";
        break;
    case 0x11:
        encoding = "IMA ADPCM";
        break;
    case 0x55:
        encoding = "MP3";
        break;
    default:
        encoding = "encoding " + std::to_string(Encoding);
        break;
    }
    char text[160];
    std::snprintf(text, sizeof text, "WAV: %s, %u channel%s, %u Hz, %u bits, %.2f s",
                  encoding.c_str(), Channels, Channels == 1 ? "" : "s", SampleRate, BitsPerSample,
                  Seconds());
    return text;
}

pkgWaveFormat pkgReadWaveFormat(const uint8_t* bytes, size_t size)
{
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        throw exFail("Not a RIFF WAVE file");
    pkgWaveFormat format;
    bool haveFormat = false;
    // Every chunk is at least its 8-byte head: the walk ends within size / 8 steps.
    size_t at = 12;
    while (size - at >= 8)
    {
        const uint8_t* chunk = bytes + at;
        const uint64_t length = Get32(chunk + 4);
        const size_t body = at + 8;
        const size_t held = static_cast<size_t>(std::min<uint64_t>(length, size - body));
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (held < 16)
                throw exFail("The WAVE format chunk is cut short");
            format.Encoding = Get16(bytes + body);
            format.Channels = Get16(bytes + body + 2);
            format.SampleRate = Get32(bytes + body + 4);
            format.BytesPerSecond = Get32(bytes + body + 8);
            format.BitsPerSample = Get16(bytes + body + 14);
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            format.DataBytes = held;
        }
        // Chunks of odd length are followed by a pad byte.
        const uint64_t next = static_cast<uint64_t>(body) + length + (length & 1);
        if (next >= size)
            break;
        at = static_cast<size_t>(next);
    }
    if (!haveFormat)
        throw exFail("The WAVE file has no format chunk");
    return format;
}
