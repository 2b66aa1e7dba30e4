#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What a RIFF WAVE file says of its samples: its format chunk, and how long
// its data chunk plays.
struct pkgWaveFormat
{
    uint16_t Encoding = 0; // the format tag: 1 for PCM
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    uint32_t BytesPerSecond = 0;
    uint16_t BitsPerSample = 0;
    uint64_t DataBytes = 0; // the size of the data chunk (as much of it as the file holds)

    // Seconds of sound: the data bytes over the bytes a second.
    double Seconds() const;
    // One line for the user: "WAV: PCM, 2 channels, 22050 Hz, 16 bits, 1.25 s".
    std::string Describe() const;
};

// Reads the format of a WAVE file held in memory. Chunks are walked within
// the bytes given; throws exFail with the reason when they do not hold a
// RIFF WAVE file with a format chunk.
pkgWaveFormat pkgReadWaveFormat(const uint8_t* bytes, size_t size);
