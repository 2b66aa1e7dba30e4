#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

// A column of a list or tree: heading, alignment (wxALIGN_LEFT, wxALIGN_RIGHT
// or wxALIGN_CENTRE) and first width in pixels.
struct psListColumn
{
    wxString Title;
    int Alignment;
    int Width;
};

// Turns a row number into one column's text and orders two rows.
class psCellSource
{
public:
    virtual ~psCellSource() = default;

    // When cachedText is empty, computes the text of row into it; returns it.
    virtual std::string& GetText(std::string& cachedText, int row) = 0;

    // Whether row A comes before row B in ascending order. The default
    // compares the two texts ignoring case.
    virtual bool Less(std::string& cellA, int rowA, std::string& cellB, int rowB);

    // How Less orders rows, so that a sort can compare without calling it:
    // by their texts (the default Less), by a number per row (SortKey), or
    // only through Less.
    enum class Order
    {
        Text,
        Key,
        Custom
    };
    virtual Order GetOrder() const { return Order::Text; }

    // A row's text where it already lies (a name in the name table), so that
    // it can be compared without a copy; false when the text must be made.
    virtual bool ViewText(int row, std::string_view& text) const;
    // For Order::Key: the number whose ascending order is that of Less.
    virtual int64_t SortKey(int row) const;
    // For Order::Custom, where it can tell: a number shared by rows that are
    // equal (the object a path names, say).
    virtual bool SortGroup(int row, int64_t& group) const;
    // For Order::Custom, with SortGroup: two numbers for the rows of a group
    // such that smaller ones (compared in order) mean "less" and only equal
    // ones need Less.
    virtual bool GroupPrefix(int64_t group, uint64_t (&prefix)[2]) const;
};

// Decides from the text typed into a column's filter box which cells pass.
class psColumnFilter
{
public:
    virtual ~psColumnFilter() = default;

    virtual bool Compile(const wxString& text, int flags) = 0;
    virtual bool IsValid() const = 0;
    virtual bool Matches(const char* cellText, int flags) = 0;

    // Matches on a text that need not end in a zero byte; by default through
    // a copy that does.
    virtual bool MatchesText(std::string_view cellText, int flags);

    // What to type into the box for the cells whose text is cellText, and
    // no other, to pass; by default the text itself.
    virtual wxString ExactText(const wxString& cellText, int flags) const;
};

// Cell texts of one column, cached per row. Storage comes in chunks made on
// first use, so a text that was never asked for costs next to nothing.
class psTextCache
{
public:
    void Reset(size_t rows);
    // Forgets every text, keeping the size.
    void Clear();
    size_t Size() const { return m_rows; }
    std::string& At(size_t row);
    // The cached text of a row, or null, without making room for it.
    const std::string* Peek(size_t row) const;
    // Bytes its chunks take.
    size_t ChunkBytes() const { return m_chunkCount * ChunkRows * sizeof(std::string); }

    static constexpr size_t ChunkRows = 256;

private:
    std::vector<std::unique_ptr<std::string[]>> m_chunks;
    size_t m_rows = 0;
    size_t m_chunkCount = 0;
};

// The rows behind a list or tree: columns, each with a cell source, a filter
// and a text cache; the visible rows in display order; the sort column.
class psListModel
{
public:
    psListModel& AddColumn(const psListColumn& column);
    psListModel& AddCellSource(std::unique_ptr<psCellSource> source);
    psListModel& AddFilter(std::unique_ptr<psColumnFilter> filter);

    // All rows visible, in row order, sorted by nothing; texts forgotten.
    void Reset(int rowCount);

    // Text of list item visibleIndex in a column.
    std::string GetCellText(int visibleIndex, int column);
    // Text of a row (a record index, whatever the order) in a column, as
    // cached; valid until the next call that may make room in the cache.
    const std::string& RowText(int row, int column);
    // Text of a row in a column, from where it lies if it lies somewhere, else
    // as cached; valid as long as the model and its package.
    std::string_view RowTextView(int row, int column);

    // Filters on the given texts (one per column, empty ones skipped) and
    // sorts ascending by the sort column; returns the visible row count.
    int ApplyFilters(const std::vector<wxString>& filterTexts, int regexFlags);

    // Reverses the order when column is already the sort column (unless
    // force is set), else sorts ascending by it. Stable.
    void SortBy(int column, bool force);

    // How the visible rows stand towards the sort column: in its ascending
    // or descending order, or in neither (the table's own order, or its
    // reverse, before anything was sorted).
    enum class SortOrder
    {
        None,
        Ascending,
        Descending
    };
    SortOrder GetSortOrder() const { return m_sortOrder; }

    const std::vector<psListColumn>& GetColumns() const { return Columns; }
    int RowCount() const;
    int VisibleCount() const { return static_cast<int>(VisibleRows.size()); }
    int GetSortColumn() const { return SortColumn; }
    const std::vector<int>& GetVisibleRows() const { return VisibleRows; }
    psColumnFilter& GetFilter(int column) { return *Filters[static_cast<size_t>(column)]; }

private:
    // Texts are kept for the rows shown, up to this many bytes a model;
    // past it they are all forgotten and made again as they are asked for.
    static constexpr size_t CacheBudget = 16 * 1024 * 1024;
    void KeepCacheWithinBudget();
    // A row's text for one use: from where it lies, from the cache, or made
    // into scratch; nothing is added to the cache.
    std::string_view PassingText(int row, int column, std::string& scratch);
    // Whether rows stand in a column's ascending order.
    bool InAscendingOrder(const std::vector<int>& rows, int column);
    // Stable ascending sort of rows by a column.
    void SortRows(std::vector<int>& rows, int column);
    void SortCustom(std::vector<int>& rows, psCellSource& source);
    std::string& CachedText(int column, int row);

    std::vector<psTextCache> Cache;
    std::vector<psListColumn> Columns;
    std::vector<std::unique_ptr<psCellSource>> CellSources;
    std::vector<std::unique_ptr<psColumnFilter>> Filters;
    std::vector<int> AllRows;
    std::vector<int> VisibleRows;
    int SortColumn = 0;
    SortOrder m_sortOrder = SortOrder::None;
    size_t m_textBytes = 0; // heap the cached texts hold
};
