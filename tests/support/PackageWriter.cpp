/*
 * Builds a package file in memory: callers fill the tables and may hand serial data to Export, and
 * Bytes() lays out a 36-byte header, those data in the order given, then the tables in Order.
 * Header offsets and the placement of exports with data are computed only then, and any header
 * field set to a value overrides the computed one. Name indexes count from 0, export references
 * from 1 and import references from -1 downwards.
 */
#include "PackageWriter.h"

#include <fstream>
#include <stdexcept>

int32_t PackageWriter::Name(const std::string& text, uint32_t flags)
{
    Names.push_back(TestName{text, flags, true, std::nullopt});
    return static_cast<int32_t>(Names.size() - 1);
}

int32_t PackageWriter::NameOf(const std::string& text, uint32_t flags)
{
    for (size_t i = 0; i < Names.size(); ++i)
        if (Names[i].Text == text)
            return static_cast<int32_t>(i);
    // An existing name keeps its flags; flags apply only when the text is added.
    return Name(text, flags);
}

int32_t PackageWriter::Export(const TestExport& item)
{
    Exports.push_back(item);
    return static_cast<int32_t>(Exports.size());
}

int32_t PackageWriter::Export(const TestExport& item, const std::vector<uint8_t>& data)
{
    // Exports.size() is taken before the export is appended, so it is the new export's position.
    m_data.push_back(SerialData{Exports.size(), data});
    return Export(item);
}

uint32_t PackageWriter::NextDataOffset() const
{
    // Serial data start right after the 36-byte header; with blobs of 10 and 5 bytes already
    // added, the next lies at 51.
    uint32_t at = 36;
    for (const SerialData& data : m_data)
        at += static_cast<uint32_t>(data.Bytes.size());
    return at;
}

uint32_t PackageWriter::DataOffset(int32_t reference) const
{
    uint32_t at = 36;
    for (const SerialData& data : m_data)
    {
        if (data.Export == static_cast<size_t>(reference - 1))
            return at;
        at += static_cast<uint32_t>(data.Bytes.size());
    }
    throw std::invalid_argument("the export has no serial data");
}

int32_t PackageWriter::Import(const TestImport& item)
{
    Imports.push_back(item);
    return -static_cast<int32_t>(Imports.size());
}

void PackageWriter::Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PackageWriter::Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PackageWriter::PutCompact(std::vector<uint8_t>& out, int32_t value)
{
    // Unsigned arithmetic lets INT32_MIN negate without overflow. The first byte holds the sign
    // (0x80), a continuation bit (0x40) and the low 6 bits, then 7 bits per byte: 100 gives 0x64
    // 0x01, -1 gives 0x81.
    uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    uint8_t first = static_cast<uint8_t>(magnitude & 0x3F);
    if (value < 0)
        first |= 0x80;
    magnitude >>= 6;
    if (magnitude)
        first |= 0x40;
    out.push_back(first);
    for (int i = 1; magnitude && i <= 4; ++i)
    {
        // After 6 + 3 x 7 = 27 bits, the fifth byte takes the remaining bits whole, with no
        // continuation bit.
        if (i == 4)
        {
            out.push_back(static_cast<uint8_t>(magnitude));
            break;
        }
        uint8_t byte = static_cast<uint8_t>(magnitude & 0x7F);
        magnitude >>= 7;
        if (magnitude)
            byte |= 0x80;
        out.push_back(byte);
    }
}

std::vector<uint8_t> PackageWriter::Bytes() const
{
    std::vector<uint8_t> names, exports, imports;
    // Serial data given with their exports lie between the header and the tables.
    const uint32_t headerSize = 36;
    // A copy, so Bytes() stays const and only the written records get the computed SerialSize and
    // SerialOffset.
    std::vector<TestExport> placed = Exports;
    std::vector<uint8_t> serial;
    for (const SerialData& data : m_data)
    {
        placed[data.Export].SerialSize = static_cast<int32_t>(data.Bytes.size());
        placed[data.Export].SerialOffset = static_cast<int32_t>(headerSize + serial.size());
        serial.insert(serial.end(), data.Bytes.begin(), data.Bytes.end());
    }
    for (const TestName& name : Names)
    {
        // "Actor" stores length 6 with its zero byte and 5 without; a set Length is written
        // instead while the bytes stay the same.
        const auto stored = static_cast<int32_t>(name.Text.size() + (name.Terminated ? 1 : 0));
        if (Version >= 64)
            PutCompact(names, name.Length.value_or(stored));
        names.insert(names.end(), name.Text.begin(), name.Text.end());
        if (name.Terminated)
            names.push_back(0);
        Put32(names, name.Flags);
    }
    for (const TestExport& e : placed)
    {
        PutCompact(exports, e.Class);
        PutCompact(exports, e.Super);
        Put32(exports, static_cast<uint32_t>(e.Package));
        PutCompact(exports, e.ObjectName);
        Put32(exports, e.ObjectFlags);
        PutCompact(exports, e.SerialSize);
        if (e.SerialSize > 0)
            PutCompact(exports, e.SerialOffset);
    }
    for (const TestImport& i : Imports)
    {
        PutCompact(imports, i.ClassPackage);
        PutCompact(imports, i.ClassName);
        Put32(imports, static_cast<uint32_t>(i.Package));
        PutCompact(imports, i.ObjectName);
    }

    uint32_t offsets[3] = {0, 0, 0};
    std::vector<uint8_t> body = serial;
    // Each table's offset is the header size plus the bytes before it; a letter left out of Order
    // leaves that table unwritten at offset 0, and a repeated one writes it again and keeps the
    // later offset.
    for (char table : Order)
    {
        const uint32_t at = headerSize + static_cast<uint32_t>(body.size());
        const std::vector<uint8_t>* bytes = nullptr;
        switch (table)
        {
        case 'N':
            offsets[0] = at, bytes = &names;
            break;
        case 'E':
            offsets[1] = at, bytes = &exports;
            break;
        case 'I':
            offsets[2] = at, bytes = &imports;
            break;
        default:
            throw std::invalid_argument("table order holds N, E and I");
        }
        body.insert(body.end(), bytes->begin(), bytes->end());
    }

    std::vector<uint8_t> out;
    Put32(out, Signature);
    Put16(out, Version);
    Put16(out, SubVersion);
    Put32(out, PackageFlags);
    // Signature, version, subversion and flags, then a count and an offset each for names, exports
    // and imports: 36 bytes.
    Put32(out, NameCount.value_or(static_cast<uint32_t>(Names.size())));
    Put32(out, NameOffset.value_or(offsets[0]));
    Put32(out, ExportCount.value_or(static_cast<uint32_t>(Exports.size())));
    Put32(out, ExportOffset.value_or(offsets[1]));
    Put32(out, ImportCount.value_or(static_cast<uint32_t>(Imports.size())));
    Put32(out, ImportOffset.value_or(offsets[2]));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::string PackageWriter::Write(const std::string& path) const
{
    WriteFile(path, Bytes());
    return path;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error("cannot write " + path);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Lineage2File(const std::vector<uint8_t>& package, const std::string& version,
                                  uint8_t key, size_t trailerSize)
{
    std::vector<uint8_t> file;
    // "Lineage2Ver" plus a three-character version gives 14 characters, each widened to a
    // little-endian 16-bit unit with a zero high byte: 28 bytes.
    for (char c : "Lineage2Ver" + version)
        PackageWriter::Put16(file, static_cast<uint8_t>(c));
    for (uint8_t byte : package)
        file.push_back(byte ^ key);
    // The sum is cut to 8 bits, so the trailer counts up from 0xA0 and wraps to 0 after 96 bytes.
    for (size_t i = 0; i < trailerSize; ++i)
        file.push_back(static_cast<uint8_t>(0xA0 + i));
    return file;
}
