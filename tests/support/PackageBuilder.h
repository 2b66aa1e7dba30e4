#pragma once

// Adds records to a PackageWriter the way a game's compiler lays a package
// out: names each only once, imports of packages and classes under Core,
// exports whose serial data follow one another. Every call says what it
// adds:
//
//   PackageBuilder b(writer);
//   const int32_t actor = b.ImportClass(b.ImportPackage("Engine"), "Actor");
//   const int32_t weapon = b.Export("Weapon").Extends(actor).Flags(b.Standalone).Serial(400);
//   b.Export("Ammo").OfClass(intProperty).In(weapon).Flags(b.Member).Serial(18);

#include "PackageWriter.h"

#include <cstdint>
#include <string>

class PackageBuilder
{
public:
    // Object flags as a compiler writes them: Public and the three LoadFor
    // flags, with Standalone for what stands on its own.
    static constexpr uint32_t Member = 0x00070004;
    static constexpr uint32_t Standalone = 0x000F0004;
    // Name flags: TagExp and the three LoadFor flags.
    static constexpr uint32_t NameFlags = 0x00070010;

    enum NameTable
    {
        Compiled, // starts with "None"; names carry NameFlags
        Plain     // only the names the records use, without flags
    };

    // An export just added, its fields set by name; it converts to its
    // object reference.
    class NewExport
    {
    public:
        NewExport& OfClass(int32_t cls);
        NewExport& Extends(int32_t super);
        NewExport& In(int32_t outer);
        NewExport& Flags(uint32_t flags);
        // Serial data of `size` bytes after the previous export's (none
        // when size <= 0), or at offset.
        NewExport& Serial(int32_t size);
        NewExport& Serial(int32_t size, int32_t offset);
        operator int32_t() const { return m_reference; }

    private:
        friend class PackageBuilder;
        NewExport(PackageBuilder& builder, int32_t reference);
        TestExport& Record() const;

        PackageBuilder& m_builder;
        int32_t m_reference;
    };

    explicit PackageBuilder(PackageWriter& writer, NameTable names = Compiled);

    // Name index of text, added if missing.
    int32_t Name(const std::string& text);

    int32_t ImportPackage(const std::string& name, int32_t outer = 0);
    int32_t ImportClass(int32_t package, const std::string& name);
    int32_t ImportObject(const std::string& classPackage, const std::string& cls, int32_t outer,
                         const std::string& name);

    // An export named `name`, by default a top-level class without flags or
    // serial data.
    NewExport Export(const std::string& name);

    // A class export with its script source: the class (extending super,
    // with flags, one byte of data) and under it a TextBuffer "ScriptText"
    // holding source, of the imported class textBuffer. The class's
    // reference.
    int32_t ClassWithSource(int32_t textBuffer, const std::string& name, const std::string& source,
                            int32_t super = 0, uint32_t flags = 0);

private:
    PackageWriter& m_writer;
    uint32_t m_nameFlags;
    int32_t m_at = 0x40; // where the next export's serial data begin
};
