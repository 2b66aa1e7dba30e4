#include "package/pkgEncryption.h"

#include "base/psException.h"

namespace
{
constexpr char Prefix[] = "Lineage2Ver";
constexpr size_t PrefixLength = sizeof Prefix - 1;
constexpr size_t DigitCount = 3;

// The 16-bit character at a position of the header.
unsigned Character(const uint8_t* bytes, size_t position)
{
    return bytes[2 * position] | static_cast<unsigned>(bytes[2 * position + 1]) << 8;
}

bool IsDigit(unsigned c)
{
    return c >= '0' && c <= '9';
}

// Whether the bytes present could begin the header: the prefix, then digits.
bool BeginsHeader(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (i % 2 == 1)
        {
            if (bytes[i] != 0)
                return false;
            continue;
        }
        const size_t position = i / 2;
        const bool fits = position < PrefixLength
                              ? bytes[i] == static_cast<uint8_t>(Prefix[position])
                              : IsDigit(bytes[i]);
        if (!fits)
            return false;
    }
    return true;
}
} // namespace

pkgEncryption pkgEncryption::Recognize(const uint8_t* bytes, size_t count, const wxString& fileName)
{
    if (count < 2 * PrefixLength || !BeginsHeader(bytes, 2 * PrefixLength))
    {
        // A file too short for the prefix: cut inside the header where what
        // it holds begins one, a plain file otherwise.
        if (count > 0 && count < HeaderSize && BeginsHeader(bytes, count))
            throw exEndOfFile();
        return {};
    }
    if (count < HeaderSize)
        throw exEndOfFile();

    // The version's three characters, shown as they are where they are
    // printable ASCII.
    std::string name(Prefix);
    for (size_t i = 0; i < DigitCount; ++i)
    {
        const unsigned c = Character(bytes, PrefixLength + i);
        name += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    pkgEncryption encryption;
    encryption.Name = name;
    const std::string version = name.substr(PrefixLength);
    if (version == "111")
    {
        encryption.Key = 0xAC;
        return encryption;
    }
    if (version == "121")
    {
        encryption.Key = NameKey(fileName);
        return encryption;
    }
    if (version.size() == DigitCount && version[0] == '4' && version[1] == '1' &&
        IsDigit(static_cast<unsigned char>(version[2])))
        throw exFail(name + ": encrypted with RSA, not supported");
    throw exFail(name + ": unknown encryption, not supported");
}

uint8_t pkgEncryption::NameKey(const wxString& fileName)
{
    unsigned sum = 0;
    for (const wxUniChar c : fileName.Lower())
        sum += static_cast<unsigned>(c.GetValue());
    return static_cast<uint8_t>(sum & 0xFF);
}
