#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

// How a package is stored in its file. Most files hold the package as it
// is. A Lineage II file begins with a 28-byte UTF-16LE header
// "Lineage2VerNNN", then holds the package with every byte XORed with one
// key byte. Some such files end with a 20-byte trailer (version 121), others
// with the package's last table (the version 111 files of newer clients):
// the package runs to the end of the file, and a trailer is bytes that no
// table or object points at.
struct pkgEncryption
{
    static constexpr size_t HeaderSize = 28;

    std::string Name; // "Lineage2Ver111" or "Lineage2Ver121"; empty for a plain file
    uint8_t Key = 0;  // what every package byte is XORed with

    bool IsOn() const { return !Name.empty(); }

    // Recognises the storage from the file's first bytes (up to HeaderSize
    // of them) and its name without folder. A file whose bytes begin a
    // Lineage II header but end inside it throws exEndOfFile; a Lineage II
    // header whose encryption is not read here throws exFail naming it.
    static pkgEncryption Recognize(const uint8_t* bytes, size_t count, const wxString& fileName);

    // The key of "Lineage2Ver121" for a file name: the sum of the character
    // codes of the lower-cased name, modulo 256.
    static uint8_t NameKey(const wxString& fileName);
};
