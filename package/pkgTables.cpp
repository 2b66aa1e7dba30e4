#include "package/pkgTables.h"

#include "base/psException.h"
#include "base/psStopwatch.h"
#include "package/pkgMemory.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <wx/log.h>

namespace
{
std::string Message(const char* format, int32_t index)
{
    char text[96];
    std::snprintf(text, sizeof text, format, index);
    return text;
}

// Links every record under its parent: parentOf gives each record's parent
// as a position in Records, Records.size() for the root. Children keep
// table order; all lists share one store, filled in three passes.
template <class Item>
void Link(std::vector<Item>& records, Item& root, std::vector<pkgTableItem*>& store,
          const std::vector<uint32_t>& parentOf)
{
    const size_t count = records.size();
    // start[p] is where the children of parent p begin in the store,
    // start[p + 1] where they end; parent `count` is the root.
    std::vector<uint32_t> start(count + 2, 0);
    pkgAdviseLarge(start.data(), start.size() * sizeof(uint32_t));
    for (uint32_t parent : parentOf)
        ++start[parent + 1];
    for (size_t p = 1; p < start.size(); ++p)
        start[p] += start[p - 1];
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    auto parentItem = [&](size_t parent) -> Item&
    { return parent == count ? root : records[parent]; };
    store.assign(count, nullptr);
    pkgAdviseLarge(store.data(), store.size() * sizeof(pkgTableItem*));
    // One sweep over the records: each is placed among its parent's children
    // and given its own list.
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t parent = parentOf[i];
        store[next[parent]++] = &records[i];
        records[i].Parent = &parentItem(parent);
        records[i].Children = pkgChildList(store.data() + start[i], start[i + 1] - start[i]);
    }
    root.Children = pkgChildList(store.data() + start[count], start[count + 1] - start[count]);
}
// Checks every record's Package and links the tree. position maps a Package
// of this table's sign to a record position; the other sign names the other
// table, and a position past the end names no record: both fail the load,
// on the first such record.
template <class Item, class Position>
void CheckAndLink(std::vector<Item>& records, Item& root, std::vector<pkgTableItem*>& store,
                  const char* otherTable, const char* outOfRange, Position position,
                  bool otherTableAtTop = false)
{
    const auto count = static_cast<uint32_t>(records.size());
    std::vector<uint32_t> parentOf(count);
    pkgAdviseLarge(parentOf.data(), parentOf.size() * sizeof(uint32_t));
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t package = records[i].Package;
        if (package == 0)
        {
            parentOf[i] = count;
            continue;
        }
        const int64_t at = position(package);
        if (at < 0)
        {
            if (!otherTableAtTop)
                throw exFail(Message(otherTable, records[i].Index));
            parentOf[i] = count;
            continue;
        }
        if (at >= static_cast<int64_t>(count))
            throw exFail(Message(outOfRange, records[i].Index));
        parentOf[i] = static_cast<uint32_t>(at);
    }
    Link(records, root, store, parentOf);
}
} // namespace

pkgTableItem* pkgChildList::at(size_t i) const
{
    if (i >= m_count)
        throw std::out_of_range("pkgChildList::at");
    return m_first[i];
}

std::string_view pkgTextStore::Add(const char* bytes, size_t count)
{
    if (count == 0)
        return std::string_view();
    if (m_blocks.empty() || m_used + count > m_size)
    {
        m_size = m_blocks.empty() ? FirstBlockSize : std::min(m_size * 2, MaxBlockSize);
        m_size = std::max(m_size, count);
        m_blocks.emplace_back(new char[m_size]); // left unfilled until used
        pkgAdviseLarge(m_blocks.back().get(), m_size);
        m_used = 0;
    }
    char* at = m_blocks.back().get() + m_used;
    std::copy(bytes, bytes + count, at);
    m_used += count;
    return std::string_view(at, count);
}

void pkgTextStore::Clear()
{
    m_blocks.clear();
    m_size = 0;
    m_used = 0;
}

void pkgExportTable::LinkTree()
{
    psStopwatch watch;
    // Exports sit in exports: Package v > 0 is record v - 1.
    CheckAndLink(Records, Root, ChildStore, "ExportItem[%d] package is in import tree!",
                 "ExportItem[%d] package is out of range!",
                 [](int32_t package) { return static_cast<int64_t>(package) - 1; });
    watch.Stop();
    wxLogMessage("%s %s", "pkgExportTable::InitTable", watch.Text());
}

void pkgImportTable::LinkTree(pkgGeneration generation)
{
    psStopwatch watch;
    // Imports sit in imports: Package v < 0 is record -v - 1.
    CheckAndLink(
        Records, Root, ChildStore, "ImportItem[%d] package is in export tree!",
        "ImportItem[%d] package is out of range!",
        [](int32_t package) { return -static_cast<int64_t>(package) - 1; },
        generation == pkgGeneration::Unreal3);
    watch.Stop();
    wxLogMessage("%s %s", "pkgImportTable::InitTable", watch.Text());
}

// ---------------------------------------------------------------------------
// Names with a number

void pkgNumberedNames::Add(const pkgNameTable& names, pkgNameRef name)
{
    if (name.Number <= 0)
        return;
    if ((m_ends.size() + 1) * 4 > m_slots.size() * 3)
        Grow();
    const uint64_t key = Key(name);
    const size_t mask = m_slots.size() - 1;
    size_t slot = Hash(key) & mask;
    for (; m_slots[slot].Entry != 0; slot = (slot + 1) & mask)
        if (m_slots[slot].Key == key)
            return;

    const pkgNameItem* item = names.Find(name.Index);
    const std::string_view text = item ? item->Name : std::string_view("<out of range>");
    if (m_text.size() + text.size() + 12 > std::min<uint64_t>(m_budget, UINT32_MAX))
        return;
    char digits[16];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(name.Number) - 1);
    m_text.insert(m_text.end(), text.begin(), text.end());
    m_text.push_back('_');
    m_text.insert(m_text.end(), digits, written.ptr);
    m_ends.push_back(static_cast<uint32_t>(m_text.size()));
    m_slots[slot] = Slot{key, static_cast<uint32_t>(m_ends.size())};
}

void pkgNumberedNames::Reserve(size_t entries, size_t textBytes)
{
    const auto most = static_cast<size_t>(std::min<uint64_t>(m_budget, UINT32_MAX));
    m_text.reserve(std::min(textBytes, most));
    m_ends.reserve(std::min(entries, most / 2));
}

void pkgNumberedNames::Grow()
{
    std::vector<Slot> slots(m_slots.empty() ? 64 : m_slots.size() * 2);
    const size_t mask = slots.size() - 1;
    for (const Slot& old : m_slots)
    {
        if (old.Entry == 0)
            continue;
        size_t slot = Hash(old.Key) & mask;
        while (slots[slot].Entry != 0)
            slot = (slot + 1) & mask;
        slots[slot] = old;
    }
    m_slots.swap(slots);
}

const char* pkgCompression::Name(uint32_t flags)
{
    switch (flags)
    {
    case Zlib:
        return "zlib";
    case Lzo:
        return "LZO";
    default:
        return nullptr;
    }
}
