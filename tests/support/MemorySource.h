#pragma once

#include "package/pkgByteSource.h"

#include <algorithm>
#include <cstring>
#include <vector>

// A package's stored bytes held in memory, for the tests and the fuzz
// targets that put a byte source under something without a file.
class MemorySource : public pkgByteSource
{
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    uint64_t Length() const override { return m_bytes.size(); }
    size_t ReadAt(uint64_t position, uint8_t* destination, size_t count) override
    {
        if (position >= m_bytes.size())
            return 0;
        const size_t got = std::min<size_t>(count, m_bytes.size() - static_cast<size_t>(position));
        std::memcpy(destination, m_bytes.data() + position, got);
        return got;
    }

private:
    std::vector<uint8_t> m_bytes;
};
