#include "psListModel.h"

#include "psStrings.h"

#include <algorithm>
#include <numeric>

bool psCellSource::Less(std::string& cellA, int rowA, std::string& cellB, int rowB)
{
    return psStricmp(GetText(cellA, rowA), GetText(cellB, rowB)) < 0;
}

int64_t psCellSource::SortKey(int) const
{
    return 0;
}

bool psCellSource::ViewText(int, std::string_view&) const
{
    return false;
}

bool psCellSource::SortPrefix(int, uint64_t (&)[2]) const
{
    return false;
}

bool psCellSource::SortGroup(int, int64_t&) const
{
    return false;
}

bool psColumnFilter::MatchesText(std::string_view cellText, int flags)
{
    return Matches(std::string(cellText).c_str(), flags);
}

std::string_view psListModel::RowTextView(int row, int column)
{
    std::string_view text;
    if (CellSources[static_cast<size_t>(column)]->ViewText(row, text))
        return text;
    return CachedText(column, row);
}

void psTextCache::Reset(size_t rows)
{
    m_chunks.clear();
    m_chunks.resize((rows + ChunkRows - 1) / ChunkRows);
    m_rows = rows;
    m_chunkCount = 0;
}

void psTextCache::Clear()
{
    for (auto& chunk : m_chunks)
        chunk.reset();
    m_chunkCount = 0;
}

std::string& psTextCache::At(size_t row)
{
    std::unique_ptr<std::string[]>& chunk = m_chunks[row / ChunkRows];
    if (!chunk)
    {
        chunk = std::make_unique<std::string[]>(ChunkRows);
        ++m_chunkCount;
    }
    return chunk[row % ChunkRows];
}

const std::string* psTextCache::Peek(size_t row) const
{
    const std::unique_ptr<std::string[]>& chunk = m_chunks[row / ChunkRows];
    return chunk ? &chunk[row % ChunkRows] : nullptr;
}

psListModel& psListModel::AddColumn(const psListColumn& column)
{
    Columns.push_back(column);
    return *this;
}

psListModel& psListModel::AddCellSource(std::unique_ptr<psCellSource> source)
{
    CellSources.push_back(std::move(source));
    return *this;
}

psListModel& psListModel::AddFilter(std::unique_ptr<psColumnFilter> filter)
{
    Filters.push_back(std::move(filter));
    return *this;
}

void psListModel::Reset(int rowCount)
{
    m_textBytes = 0;
    const auto rows = static_cast<size_t>(std::max(rowCount, 0));
    Cache.clear();
    Cache.resize(Columns.size());
    for (psTextCache& column : Cache)
        column.Reset(rows);
    AllRows.resize(rows);
    std::iota(AllRows.begin(), AllRows.end(), 0);
    VisibleRows = AllRows;
    SortColumn = 0;
}

int psListModel::RowCount() const
{
    return Cache.empty() ? 0 : static_cast<int>(Cache.front().Size());
}

std::string& psListModel::CachedText(int column, int row)
{
    const auto c = static_cast<size_t>(column);
    std::string& cached = Cache[c].At(static_cast<size_t>(row));
    if (!cached.empty())
        return cached;
    CellSources[c]->GetText(cached, row);
    if (cached.capacity() > std::string().capacity())
        m_textBytes += cached.capacity() + 1;
    return cached;
}

void psListModel::KeepCacheWithinBudget()
{
    size_t bytes = m_textBytes;
    for (const psTextCache& column : Cache)
        bytes += column.ChunkBytes();
    if (bytes <= CacheBudget)
        return;
    for (psTextCache& column : Cache)
        column.Clear();
    m_textBytes = 0;
}

std::string psListModel::GetCellText(int visibleIndex, int column)
{
    KeepCacheWithinBudget();
    return CachedText(column, VisibleRows[static_cast<size_t>(visibleIndex)]);
}

const std::string& psListModel::RowText(int row, int column)
{
    KeepCacheWithinBudget();
    return CachedText(column, row);
}

std::string_view psListModel::PassingText(int row, int column, std::string& scratch)
{
    const auto c = static_cast<size_t>(column);
    std::string_view text;
    if (CellSources[c]->ViewText(row, text))
        return text;
    if (const std::string* cached = Cache[c].Peek(static_cast<size_t>(row));
        cached && !cached->empty())
        return *cached;
    scratch.clear();
    return CellSources[c]->GetText(scratch, row);
}

bool psListModel::Less(int column, int rowA, int rowB)
{
    const auto c = static_cast<size_t>(column);
    return CellSources[c]->Less(Cache[c].At(static_cast<size_t>(rowA)), rowA,
                                Cache[c].At(static_cast<size_t>(rowB)), rowB);
}

int psListModel::ApplyFilters(const std::vector<wxString>& filterTexts, int regexFlags)
{
    std::vector<int> rows = AllRows;
    const size_t columns = std::min(filterTexts.size(), Filters.size());
    for (size_t i = 0; i < columns; ++i)
    {
        if (filterTexts[i].empty())
            continue;
        psColumnFilter& filter = *Filters[i];
        filter.Compile(filterTexts[i], regexFlags);
        if (!filter.IsValid())
            continue;
        const int column = static_cast<int>(i);
        // Each cell's text is made for the test and dropped: filtering every
        // row keeps no text of its own.
        std::string scratch;
        rows.erase(
            std::remove_if(rows.begin(), rows.end(),
                           [&](int row)
                           { return !filter.MatchesText(PassingText(row, column, scratch), 0); }),
            rows.end());
    }
    VisibleRows = std::move(rows);
    if (!Columns.empty())
        SortRows(VisibleRows, SortColumn);
    return VisibleCount();
}

void psListModel::SortCustom(std::vector<int>& rows, psCellSource& source)
{
    // The cell compares as it likes, on texts of its own making.
    std::string textA, textB;
    auto less = [&](int a, int b)
    {
        textA.clear();
        textB.clear();
        return source.Less(textA, a, textB, b);
    };
    struct Entry
    {
        uint64_t Prefix[2];
        int64_t Group;
        int Row;
    };
    Entry probe{};
    if (rows.empty() || !source.SortPrefix(rows.front(), probe.Prefix) ||
        !source.SortGroup(rows.front(), probe.Group))
    {
        std::stable_sort(rows.begin(), rows.end(), less);
        return;
    }

    // Rows of one group are equal: the groups are ordered once each (on
    // their prefixes, and Less where those are equal), then the rows by
    // their group's rank.
    std::vector<std::pair<int64_t, int>> groupOf;
    groupOf.reserve(rows.size());
    for (int row : rows)
    {
        source.SortGroup(row, probe.Group);
        groupOf.emplace_back(probe.Group, row);
    }
    std::vector<std::pair<int64_t, int>> groups = groupOf;
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 groups.end());
    std::vector<Entry> order;
    order.reserve(groups.size());
    for (const auto& [group, row] : groups)
    {
        Entry entry{};
        source.SortPrefix(row, entry.Prefix);
        entry.Group = group;
        entry.Row = row;
        order.push_back(entry);
    }
    std::sort(order.begin(), order.end(),
              [&](const Entry& a, const Entry& b)
              {
                  if (a.Prefix[0] != b.Prefix[0])
                      return a.Prefix[0] < b.Prefix[0];
                  if (a.Prefix[1] != b.Prefix[1])
                      return a.Prefix[1] < b.Prefix[1];
                  return less(a.Row, b.Row);
              });
    // Equal groups (two references with the same text) share a rank.
    std::vector<std::pair<int64_t, uint32_t>> rankOf;
    rankOf.reserve(order.size());
    uint32_t rank = 0;
    for (size_t i = 0; i < order.size(); ++i)
    {
        if (i > 0 && less(order[i - 1].Row, order[i].Row))
            ++rank;
        rankOf.emplace_back(order[i].Group, rank);
    }
    std::sort(rankOf.begin(), rankOf.end());
    std::vector<std::pair<uint32_t, int>> keys;
    keys.reserve(rows.size());
    for (const auto& [group, row] : groupOf)
    {
        const auto found =
            std::lower_bound(rankOf.begin(), rankOf.end(), std::make_pair(group, uint32_t{0}));
        keys.emplace_back(found->second, row);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = keys[i].second;
}

void psListModel::SortRows(std::vector<int>& rows, int column)
{
    psCellSource& source = *CellSources[static_cast<size_t>(column)];
    // The order Less gives, reached on keys taken once per row rather than
    // through a call per comparison; stable, as Less alone would be.
    switch (source.GetOrder())
    {
    case psCellSource::Order::Key:
    {
        std::vector<std::pair<int64_t, int>> keys;
        keys.reserve(rows.size());
        for (int row : rows)
            keys.emplace_back(source.SortKey(row), row);
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = keys[i].second;
        break;
    }
    case psCellSource::Order::Text:
    {
        // The first bytes settle most comparisons without reaching the texts.
        struct Entry
        {
            uint64_t Prefix[2];
            std::string_view Text;
            int Row;
        };
        std::vector<Entry> texts;
        texts.reserve(rows.size());
        for (int row : rows)
        {
            const std::string_view text = RowTextView(row, column);
            texts.push_back(Entry{{psFoldedPrefix(text), psFoldedPrefix2(text)}, text, row});
        }
        std::stable_sort(texts.begin(), texts.end(),
                         [](const Entry& a, const Entry& b)
                         {
                             if (a.Prefix[0] != b.Prefix[0])
                                 return a.Prefix[0] < b.Prefix[0];
                             if (a.Prefix[1] != b.Prefix[1])
                                 return a.Prefix[1] < b.Prefix[1];
                             if (a.Text.data() == b.Text.data() && a.Text.size() == b.Text.size())
                                 return false; // the same name
                             return psStricmp(a.Text, b.Text) < 0;
                         });
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = texts[i].Row;
        break;
    }
    case psCellSource::Order::Custom:
        SortCustom(rows, source);
        break;
    }
}

void psListModel::SortBy(int column, bool force)
{
    if (column == SortColumn && !force)
    {
        std::reverse(VisibleRows.begin(), VisibleRows.end());
        return;
    }
    SortColumn = column;
    SortRows(VisibleRows, column);
}
