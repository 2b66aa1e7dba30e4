/*
 * Recognises a RIFF WAVE image held in memory by its 12-byte head, then walks its chunks in order,
 * taking the sample layout from the "fmt " chunk and the length of the "data" chunk. The resulting
 * pkgWaveFormat turns those fields into a playing time and a one-line description.
 */
#include "package/pkgWaveFormat.h"

#include "base/psException.h"
#include "package/pkgByteCursor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

double pkgWaveFormat::Seconds() const
{
    // A zero byte rate would divide by zero, so such a file reports 0 seconds; 88200 data bytes at
    // 44100 bytes a second give 2.0.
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
    // snprintf truncates at 160 characters instead of overflowing, which only an unknown encoding
    // with very long figures could approach.
    char text[160];
    std::snprintf(text, sizeof text, "WAV: %s, %u channel%s, %u Hz, %u bits, %.2f s",
                  encoding.c_str(), Channels, Channels == 1 ? "" : "s", SampleRate, BitsPerSample,
                  Seconds());
    return text;
}

pkgWaveFormat pkgReadWaveFormat(const uint8_t* bytes, size_t size)
{
    // Offsets within the file held in memory.
    pkgByteCursor cursor(bytes, size, 0);
    pkgByteView riff;
    pkgByteView wave;
    // The size field between "RIFF" and "WAVE" is skipped, not checked; the chunk walk is bounded
    // by the bytes actually given.
    if (!cursor.TryBytes(4, riff) || !cursor.TrySkip(4) || !cursor.TryBytes(4, wave) ||
        std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(wave.data(), "WAVE", 4) != 0)
        throw exFail("Not a RIFF WAVE file");
    pkgWaveFormat format;
    bool haveFormat = false;
    // Every chunk is at least its 8-byte head: the walk ends within size / 8 steps.
    pkgByteView id;
    uint32_t length = 0;
    while (cursor.TryBytes(4, id) && cursor.TryU32(length))
    {
        pkgByteCursor body;
        // The body is clamped to what is left, so a chunk claiming more than the file holds yields
        // only the bytes present; that is why DataBytes can be less than the stated length.
        cursor.TryLookAhead(std::min<uint64_t>(length, cursor.Left()), body);
        if (std::memcmp(id.data(), "fmt ", 4) == 0)
        {
            // 16 bytes are exactly the six fields read below; longer format chunks keep their
            // extra bytes unread.
            if (body.Size() < 16)
                throw exFail("The WAVE format chunk is cut short");
            format.Encoding = body.U16("The WAVE format");
            format.Channels = body.U16("The WAVE format");
            format.SampleRate = body.U32("The WAVE format");
            format.BytesPerSecond = body.U32("The WAVE format");
            body.Skip(2, "The WAVE format"); // the bytes of one sample of every channel
            format.BitsPerSample = body.U16("The WAVE format");
            haveFormat = true;
        }
        else if (std::memcmp(id.data(), "data", 4) == 0)
        {
            // When several data chunks appear, the last one walked wins.
            format.DataBytes = body.Size();
        }
        // Chunks of odd length are followed by a pad byte.
        const uint64_t next = static_cast<uint64_t>(length) + (length & 1);
        // Stopping when the next chunk would start at or past the end also ends the walk on a
        // truncated last chunk; a length of 5 advances 6 bytes because of the pad.
        if (next >= cursor.Left())
            break;
        cursor.TrySkip(static_cast<size_t>(next));
    }
    if (!haveFormat)
        throw exFail("The WAVE file has no format chunk");
    return format;
}
