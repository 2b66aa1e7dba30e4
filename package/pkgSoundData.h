#pragma once

// The file a Sound or Music export holds: a WAV, OGG or MP3 sound, a
// tracker module, stored whole after the object's properties.

#include <cstddef>
#include <cstdint>
#include <string>

class pkgObjectData;
class pkgPackage;

struct pkgSoundFile
{
    std::string FileType;  // the FileType name as stored: "WAV", "it"
    std::string Extension; // the same in lower case, for a file name: "wav"
    bool HasLikelihood = false;
    float Likelihood = 0;
    size_t Start = 0;    // position of the file's first byte in the object's bytes
    size_t Size = 0;     // the file's bytes
    uint64_t Offset = 0; // file offset of the first byte
};

// Reads where the embedded file lies. music tells a Music export (whose
// SkipPos came two versions earlier) from a Sound. Throws exFail naming the
// reason when the fields do not fit in the object.
pkgSoundFile pkgReadSound(const pkgPackage& package, const pkgObjectData& data, bool music);
