/*
 * Holds a table's columns, with cell sources and filters indexed by column, and the order of rows
 * shown. Rows are indexes into the sources: AllRows lists every one, VisibleRows the filtered,
 * sorted selection. Cell text comes from the sources and is kept per column in chunked psTextCache
 * objects, all dropped at once when their estimated size exceeds CacheBudget; GetCellText and
 * RowText check that before reading. Filtering reads text without growing the cache, and sorting
 * takes keys, folded text prefixes or ranked groups once per row before comparing.
 */
#include "controls/psListModel.h"

#include "base/psStrings.h"

#include <algorithm>
#include <numeric>

bool psCellSource::Less(std::string& cellA, int rowA, std::string& cellB, int rowB)
{
    // The default comparison is case-insensitive on each row's text.
    return psStricmp(GetText(cellA, rowA), GetText(cellB, rowB)) < 0;
}

int64_t psCellSource::SortKey(int) const
{
    // Every row gets the same key, so a Key-ordered sort keeps the current order.
    return 0;
}

bool psCellSource::ViewText(int, std::string_view&) const
{
    // No direct view: callers fall back to GetText through the cache or a scratch string.
    return false;
}

bool psCellSource::GroupPrefix(int64_t, uint64_t (&)[2]) const
{
    // Without a prefix, SortCustom falls back to a stable sort on Less.
    return false;
}

bool psCellSource::SortGroup(int, int64_t&) const
{
    // Without a group, SortCustom falls back to a stable sort on Less.
    return false;
}

wxString psColumnFilter::ExactText(const wxString& cellText, int) const
{
    return cellText;
}

bool psColumnFilter::MatchesText(std::string_view cellText, int flags)
{
    // Copied to get a terminated C string for Matches.
    return Matches(std::string(cellText).c_str(), flags);
}

std::string_view psListModel::RowTextView(int row, int column)
{
    std::string_view text;
    // A view from the source needs no cache; otherwise the text is cached and the view points into
    // the cache, valid until the cache is cleared.
    if (CellSources[static_cast<size_t>(column)]->ViewText(row, text))
        return text;
    return CachedText(column, row);
}

void psTextCache::Reset(size_t rows)
{
    m_chunks.clear();
    // Chunk slots round up to cover every row; all start empty and are allocated on first use.
    m_chunks.resize((rows + ChunkRows - 1) / ChunkRows);
    m_rows = rows;
    m_chunkCount = 0;
}

void psTextCache::Clear()
{
    // Frees every chunk but keeps the slots and the row count, so At allocates again as needed.
    for (auto& chunk : m_chunks)
        chunk.reset();
    m_chunkCount = 0;
}

std::string& psTextCache::At(size_t row)
{
    std::unique_ptr<std::string[]>& chunk = m_chunks[row / ChunkRows];
    if (!chunk)
    {
        // A whole chunk of strings is made at once when any of its rows is first read.
        chunk = std::make_unique<std::string[]>(ChunkRows);
        ++m_chunkCount;
    }
    return chunk[row % ChunkRows];
}

const std::string* psTextCache::Peek(size_t row) const
{
    const std::unique_ptr<std::string[]>& chunk = m_chunks[row / ChunkRows];
    // Unlike At, this never allocates; it gives null where the chunk was never made.
    return chunk ? &chunk[row % ChunkRows] : nullptr;
}

psListModel& psListModel::AddColumn(const psListColumn& column)
{
    // Returns the model so calls can be chained.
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
    // A negative count gives an empty table.
    const auto rows = static_cast<size_t>(std::max(rowCount, 0));
    Cache.clear();
    // One cache per column, so columns must be added before Reset.
    Cache.resize(Columns.size());
    for (psTextCache& column : Cache)
        column.Reset(rows);
    AllRows.resize(rows);
    // Rows start in source order, 0 to n-1, unsorted and unfiltered.
    std::iota(AllRows.begin(), AllRows.end(), 0);
    VisibleRows = AllRows;
    SortColumn = 0;
    m_sortOrder = SortOrder::None;
}

int psListModel::RowCount() const
{
    // Taken from the first column's cache, so a model without columns has no rows.
    return Cache.empty() ? 0 : static_cast<int>(Cache.front().Size());
}

std::string& psListModel::CachedText(int column, int row)
{
    const auto c = static_cast<size_t>(column);
    std::string& cached = Cache[c].At(static_cast<size_t>(row));
    // An empty string counts as not yet read, so a cell whose text is empty asks its source again
    // on every read.
    if (!cached.empty())
        return cached;
    CellSources[c]->GetText(cached, row);
    // Only text on the heap counts toward the budget, its capacity plus the terminator; short
    // strings held inline add nothing.
    if (cached.capacity() > std::string().capacity())
        m_textBytes += cached.capacity() + 1;
    return cached;
}

void psListModel::KeepCacheWithinBudget()
{
    // The estimate adds the cached texts to the chunks' own storage.
    size_t bytes = m_textBytes;
    for (const psTextCache& column : Cache)
        bytes += column.ChunkBytes();
    if (bytes <= CacheBudget)
        return;
    // Over budget the whole cache goes, every column at once; references into it taken earlier
    // dangle after this.
    for (psTextCache& column : Cache)
        column.Clear();
    m_textBytes = 0;
}

std::string psListModel::GetCellText(int visibleIndex, int column)
{
    KeepCacheWithinBudget();
    // A copy is returned, as the next call may clear the cache.
    return CachedText(column, VisibleRows[static_cast<size_t>(visibleIndex)]);
}

const std::string& psListModel::RowText(int row, int column)
{
    // The reference stays valid only until the next budget check clears the cache.
    KeepCacheWithinBudget();
    return CachedText(column, row);
}

std::string_view psListModel::PassingText(int row, int column, std::string& scratch)
{
    const auto c = static_cast<size_t>(column);
    std::string_view text;
    // Text is found without filling the cache: the source's view, an already cached string, or the
    // scratch string, which the returned view then points into until scratch is reused.
    if (CellSources[c]->ViewText(row, text))
        return text;
    if (const std::string* cached = Cache[c].Peek(static_cast<size_t>(row));
        cached && !cached->empty())
        return *cached;
    scratch.clear();
    return CellSources[c]->GetText(scratch, row);
}

int psListModel::ApplyFilters(const std::vector<wxString>& filterTexts, int regexFlags)
{
    // Each call starts from all rows, so filters from earlier calls do not linger.
    std::vector<int> rows = AllRows;
    const size_t columns = std::min(filterTexts.size(), Filters.size());
    // Filters combine with AND: each column narrows the rows the previous ones left.
    for (size_t i = 0; i < columns; ++i)
    {
        // An empty filter text, or a pattern that fails to compile below, leaves the column
        // unfiltered.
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
    {
        // The filtered rows are sorted ascending on the current sort column, whatever direction
        // was shown before.
        SortRows(VisibleRows, SortColumn);
        m_sortOrder = SortOrder::Ascending;
    }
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
    // The first row decides: without a group for it, or a prefix for that group, the plain stable
    // sort on Less is used.
    if (rows.empty() || !source.SortGroup(rows.front(), probe.Group) ||
        !source.GroupPrefix(probe.Group, probe.Prefix))
    {
        std::stable_sort(rows.begin(), rows.end(), less);
        return;
    }

    // Rows of one group are equal: the groups are ordered once each (on
    // their prefixes, and Less where those are equal), then the rows by
    // their group's rank. Equal groups (two references with the same text)
    // share a rank. order holds one row of each group; rankOf is told each
    // group's rank.
    auto rankGroups = [&](std::vector<Entry>& order, auto rankOf)
    {
        for (Entry& entry : order)
            source.GroupPrefix(entry.Group, entry.Prefix);
        std::sort(order.begin(), order.end(),
                  [&](const Entry& a, const Entry& b)
                  {
                      if (a.Prefix[0] != b.Prefix[0])
                          return a.Prefix[0] < b.Prefix[0];
                      if (a.Prefix[1] != b.Prefix[1])
                          return a.Prefix[1] < b.Prefix[1];
                      return less(a.Row, b.Row);
                  });
        // Ranks rise only where neighbours differ, so groups with equal text share one: prefixes
        // A, A, B with equal text for the first two give ranks 0, 0, 1 and a return of 2.
        uint32_t rank = 0;
        for (size_t i = 0; i < order.size(); ++i)
        {
            // Different prefixes mean different texts.
            if (i > 0 && (order[i - 1].Prefix[0] != order[i].Prefix[0] ||
                          order[i - 1].Prefix[1] != order[i].Prefix[1] ||
                          less(order[i - 1].Row, order[i].Row)))
                ++rank;
            rankOf(order[i].Group, rank);
        }
        return order.empty() ? 0 : rank + 1;
    };

    std::vector<int64_t> groupOf(rows.size());
    int64_t low = probe.Group, high = probe.Group;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        source.SortGroup(rows[i], groupOf[i]);
        low = std::min(low, groupOf[i]);
        high = std::max(high, groupOf[i]);
    }

    // Groups within a span not much wider than the rows are (name indexes,
    // object references): a slot per group value, and the rows placed by
    // counting, each pass a straight walk.
    const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
    // The span is taken unsigned so distant signed group values do not overflow.
    if (span < 4 * static_cast<uint64_t>(rows.size()) + 1024)
    {
        constexpr uint32_t None = UINT32_MAX;
        // Each slot first holds the first row seen of its group, then that group's rank.
        std::vector<uint32_t> slot(static_cast<size_t>(span) + 1, None); // a row, then a rank
        auto slotOf = [&](int64_t group)
        { return static_cast<size_t>(static_cast<uint64_t>(group) - static_cast<uint64_t>(low)); };
        size_t distinct = 0;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            uint32_t& first = slot[slotOf(groupOf[i])];
            if (first == None)
            {
                first = static_cast<uint32_t>(rows[i]);
                ++distinct;
            }
        }
        std::vector<Entry> order;
        order.reserve(distinct);
        for (size_t s = 0; s < slot.size(); ++s)
            if (slot[s] != None)
                order.push_back(Entry{{},
                                      static_cast<int64_t>(static_cast<uint64_t>(low) + s),
                                      static_cast<int>(slot[s])});
        const uint32_t ranks =
            rankGroups(order, [&](int64_t group, uint32_t rank) { slot[slotOf(group)] = rank; });
        // Counting sort on ranks: next[rank + 1] counts rows, and prefix sums turn the counts into
        // each rank's first output index. Ranks 1, 0, 1 for rows r0, r1, r2 give next 0, 1, 3 and
        // the order r1, r0, r2; placing rows in input order keeps it stable.
        std::vector<uint32_t> next(ranks + 1, 0);
        for (int64_t group : groupOf)
            ++next[slot[slotOf(group)] + 1];
        for (size_t r = 1; r < next.size(); ++r)
            next[r] += next[r - 1];
        std::vector<int> sorted(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            sorted[next[slot[slotOf(groupOf[i])]]++] = rows[i];
        rows.swap(sorted);
        return;
    }

    // Groups spread wide: found through sorted lists.
    std::vector<std::pair<int64_t, int>> groups;
    groups.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        groups.emplace_back(groupOf[i], rows[i]);
    // Sorting (group, row) pairs and keeping the first of each group leaves one representative per
    // group, its smallest row.
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 groups.end());
    std::vector<Entry> order;
    order.reserve(groups.size());
    for (const auto& [group, row] : groups)
        order.push_back(Entry{{}, group, row});
    std::vector<std::pair<int64_t, uint32_t>> rankOf;
    rankOf.reserve(order.size());
    rankGroups(order, [&](int64_t group, uint32_t rank) { rankOf.emplace_back(group, rank); });
    std::sort(rankOf.begin(), rankOf.end());
    std::vector<std::pair<uint32_t, int>> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto found =
            std::lower_bound(rankOf.begin(), rankOf.end(), std::make_pair(groupOf[i], uint32_t{0}));
        keys.emplace_back(found->second, rows[i]);
    }
    // Stable on rank alone, so rows of equal groups keep their incoming order.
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
        // Each row's key is fetched once rather than in every comparison.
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
            // Texts are viewed, not copied, so they stay in the source or the cache through the
            // sort; no budget check runs here to clear them.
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
                             // Views of the same storage compare equal without reading it.
                             if (a.Text.data() == b.Text.data() && a.Text.size() == b.Text.size())
                                 return false; // the same name
                             // With equal prefixes the full case-insensitive comparison decides.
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

bool psListModel::InAscendingOrder(const std::vector<int>& rows, int column)
{
    if (column < 0 || static_cast<size_t>(column) >= CellSources.size())
        return false;
    psCellSource& source = *CellSources[static_cast<size_t>(column)];
    if (source.GetOrder() == psCellSource::Order::Key)
    {
        // Key order is checked on neighbouring keys, without sorting.
        for (size_t i = 1; i < rows.size(); ++i)
            if (source.SortKey(rows[i]) < source.SortKey(rows[i - 1]))
                return false;
        return true;
    }
    // A stable sort leaves rows that are in order as they are.
    std::vector<int> sorted = rows;
    SortRows(sorted, column);
    return sorted == rows;
}

void psListModel::SortBy(int column, bool force)
{
    // Sorting again on the sort column reverses the rows rather than sorting anew.
    if (column == SortColumn && !force)
    {
        // Nothing sorted yet: the table's order may well be the sort
        // column's own ("#"), and its reverse then descending.
        if (m_sortOrder == SortOrder::None && InAscendingOrder(VisibleRows, column))
            m_sortOrder = SortOrder::Ascending;
        std::reverse(VisibleRows.begin(), VisibleRows.end());
        // An unknown order stays unknown after reversing; found ascending above, it becomes
        // descending.
        if (m_sortOrder != SortOrder::None)
            m_sortOrder =
                m_sortOrder == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending;
        return;
    }
    // Another column, or a forced sort, sorts ascending.
    SortColumn = column;
    SortRows(VisibleRows, column);
    m_sortOrder = SortOrder::Ascending;
}
