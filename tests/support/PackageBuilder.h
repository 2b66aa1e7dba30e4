#pragma once

// Adds records to a PackageWriter the way a game's compiler lays a package
// out: names with the usual flags and each only once, imports of packages
// and classes under Core, exports whose serial data follow one another.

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

    // Starts the name table with "None".
    explicit PackageBuilder(PackageWriter& writer);

    // Name index of text, added if missing.
    int32_t Name(const std::string& text);

    int32_t ImportPackage(const std::string& name, int32_t outer = 0);
    int32_t ImportClass(int32_t package, const std::string& name);
    int32_t ImportObject(const std::string& classPackage, const std::string& cls, int32_t outer,
                         const std::string& name);

    // An export whose serial data (when size > 0) follow the previous one's.
    int32_t Export(int32_t cls, int32_t super, int32_t outer, const std::string& name,
                   uint32_t flags, int32_t size);

private:
    PackageWriter& m_writer;
    int32_t m_at = 0x40; // where the next export's serial data begin
};
