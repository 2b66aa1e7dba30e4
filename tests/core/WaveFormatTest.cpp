/*
 * Builds WAVE images byte by byte in memory and checks what pkgReadWaveFormat makes of them:
 * channels, rate, bits and duration, the line Describe prints, and the exFail message thrown for
 * bytes that are not a WAVE file with a whole format chunk. Wave lays out the chunks in file
 * order, and Put, Put16 and Put32 append text and little-endian numbers to the same vector.
 */
#include "base/psException.h"
#include "package/pkgWaveFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
void Put(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// Least significant byte first, as RIFF stores its numbers: 0x11223344 appends 44 33 22 11.
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// A WAVE file: a chunk before the format (of odd length, padded), the
// format, and dataBytes of samples.
std::vector<uint8_t> Wave(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes)
{
    std::vector<uint8_t> out;
    Put(out, "RIFF");
    Put32(out, 0); // the RIFF size is not trusted
    Put(out, "WAVE");
    Put(out, "LIST");
    Put32(out, 3);
    Put(out, "abc");
    out.push_back(0); // pad
    Put(out, "fmt ");
    // A 16-byte format body follows: the format tag, channels, rate, bytes a second, block size
    // and bits, in that order.
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * bits / 8);
    Put16(out, static_cast<uint16_t>(channels * bits / 8));
    Put16(out, bits);
    Put(out, "data");
    Put32(out, dataBytes);
    // Only the count of sample bytes matters to the duration; their value is never read by these
    // tests.
    out.resize(out.size() + dataBytes, 0x80);
    return out;
}

TEST(WaveFormat, TheFormatLine)
{
    // 110250 data bytes at 22050 frames a second of 2 channels by 2 bytes, 88200 bytes a second,
    // give the expected 1.25 s.
    const std::vector<uint8_t> stereo = Wave(2, 22050, 16, 22050 * 4 * 5 / 4);
    const pkgWaveFormat format = pkgReadWaveFormat(stereo.data(), stereo.size());
    EXPECT_EQ(format.Channels, 2);
    EXPECT_EQ(format.SampleRate, 22050u);
    EXPECT_EQ(format.BitsPerSample, 16);
    EXPECT_DOUBLE_EQ(format.Seconds(), 1.25);
    EXPECT_EQ(format.Describe(), "WAV: PCM, 2 channels, 22050 Hz, 16 bits, 1.25 s");

    // 11025 bytes of 8-bit mono at 11025 Hz make exactly 1.00 s, and a single channel is written
    // in the singular.
    const std::vector<uint8_t> mono = Wave(1, 11025, 8, 11025);
    EXPECT_EQ(pkgReadWaveFormat(mono.data(), mono.size()).Describe(),
              "WAV: PCM, 1 channel, 11025 Hz, 8 bits, 1.00 s");

    // A data chunk claiming more than the file holds counts what is there.
    std::vector<uint8_t> cut = Wave(1, 8000, 8, 8000);
    // The header still claims 8000 bytes but only 4000 remain; at 8000 bytes a second that is the
    // expected 0.5 s.
    cut.resize(cut.size() - 4000);
    EXPECT_DOUBLE_EQ(pkgReadWaveFormat(cut.data(), cut.size()).Seconds(), 0.5);
}

TEST(WaveFormat, FilesThatAreNotWaveFiles)
{
    const std::vector<uint8_t> good = Wave(1, 8000, 8, 16);
    struct Case
    {
        std::vector<uint8_t> Bytes;
        const char* Message;
    };
    // 24 bytes: the 12 of RIFF, size and WAVE, then the 8 of the LIST header, its 3 bytes of text
    // and the pad, ending just before "fmt ".
    std::vector<uint8_t> noFormat(good.begin(), good.begin() + 24);
    // 36 bytes: the fmt header at 24 to 31 and only 4 of its 16 body bytes.
    std::vector<uint8_t> shortFormat(good.begin(), good.begin() + 36);
    std::vector<uint8_t> hugeChunk = good;
    // With a size this large the LIST chunk covers the rest of the buffer, and the expected
    // message is that no format chunk was found.
    hugeChunk[16] = hugeChunk[17] = hugeChunk[18] = hugeChunk[19] = 0xFF; // LIST of 4 GB
    const Case cases[] = {
        {{}, "Not a RIFF WAVE file"},
        {{'I', 'M', 'P', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, "Not a RIFF WAVE file"},
        {noFormat, "The WAVE file has no format chunk"},
        {shortFormat, "The WAVE format chunk is cut short"},
        {hugeChunk, "The WAVE file has no format chunk"},
    };
    for (const Case& c : cases)
    {
        try
        {
            pkgReadWaveFormat(c.Bytes.data(), c.Bytes.size());
            // Reached only when nothing was thrown; the case's message tells which input was let
            // through.
            ADD_FAILURE() << c.Message;
        }
        catch (const exFail& e)
        {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}
} // namespace
