/*
 * Builds the columns of the package set's two lists, the Packages list and the Find results, on a
 * list model. Each column gets a RowCell that computes its cell from the row number, through a
 * lambda over the set's entries or the hits, and a filter: a regex filter for text columns and a
 * psMathEx filter for number columns. Columns must be added in the order of their enum values,
 * which CheckPlace enforces. Reset with the row count comes last. The lambdas hold references to
 * the entries and the hits, so both must outlive the model.
 */
#include "views/psSetColumns.h"

#include "base/psStrings.h"
#include "controls/psListModel.h"
#include "controls/psMathEx.h"
#include "controls/psRegExFilter.h"
#include "package/pkgPackageSet.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <wx/defs.h>
#include <wx/filename.h>

namespace
{
// A cell made by a function of the row: text, or a number (shown in
// decimal and ordered as a number; blank in a row where known says it is
// not known).
class RowCell : public psCellSource
{
public:
    using Text = std::function<std::string(int)>;
    using Number = std::function<int64_t(int)>;
    using Known = std::function<bool(int)>;

    explicit RowCell(Text text) : m_text(std::move(text)) {}
    RowCell(Number number, Known known) : m_number(std::move(number)), m_known(std::move(known)) {}

    // An empty cache means "not yet computed", so a text cell whose text is empty is computed
    // again on every call. A number cell whose row is not known leaves the cache empty, so it
    // shows as a blank.
    std::string& GetText(std::string& cached, int row) override
    {
        if (cached.empty())
        {
            if (!m_number)
                cached = m_text(row);
            else if (!m_known || m_known(row))
                cached = std::to_string(m_number(row));
        }
        return cached;
    }
    // Numbers order by value, not by text: 9 sorts before 10, although as strings "10" comes
    // before "9".
    bool Less(std::string& a, int rowA, std::string& b, int rowB) override
    {
        if (m_number)
            return m_number(rowA) < m_number(rowB);
        return psCellSource::Less(a, rowA, b, rowB);
    }
    Order GetOrder() const override { return m_number ? Order::Key : Order::Text; }
    int64_t SortKey(int row) const override { return m_number ? m_number(row) : 0; }

private:
    Text m_text;
    Number m_number;
    Known m_known;
};

// A column must take its named place.
void CheckPlace(const psListModel& model, int position, const char* title)
{
    // The position must equal the count of columns already added, so each column must come right
    // after the one before it in the enum. For example, Version (2) is accepted only once File and
    // Folder exist; otherwise this throws, naming the column.
    if (position != static_cast<int>(model.GetColumns().size()))
        throw std::logic_error(std::string("column out of place: ") + title);
}

void Column(psListModel& model, int position, const char* title, int alignment, int width,
            RowCell::Text text)
{
    CheckPlace(model, position, title);
    model.AddColumn(psListColumn{title, alignment, width})
        .AddCellSource(std::make_unique<RowCell>(std::move(text)))
        .AddFilter(std::make_unique<psRegExFilter>());
}

// Number columns are always right-aligned. Without a known test, every row shows its number.
void Column(psListModel& model, int position, const char* title, int width, RowCell::Number number,
            RowCell::Known known = RowCell::Known())
{
    CheckPlace(model, position, title);
    model.AddColumn(psListColumn{title, wxALIGN_RIGHT, width})
        .AddCellSource(std::make_unique<RowCell>(std::move(number), std::move(known)))
        .AddFilter(std::make_unique<psMathEx>());
}

// Texts of the lists are 8-bit, as the package's own.
std::string Narrow(const wxString& text)
{
    return psWxToAnsi(text);
}
} // namespace

void DefineSetColumns(psListModel& model, const pkgPackageSet& set)
{
    using C = psSetColumns;
    const auto& entries = set.GetEntries();
    const auto entry = [&entries](int row) -> const pkgSetEntry&
    { return entries[static_cast<size_t>(row)]; };
    // which picks the table: 0 for names, 1 for exports, any other value for imports. An entry
    // that did not load gives 0 here, which the loaded test then shows as a blank.
    const auto table = [entry](int row, int which) -> int64_t
    {
        const pkgPackage* package = entry(row).Package.get();
        if (!package)
            return 0;
        if (which == 0)
            return static_cast<int64_t>(package->Names.Records.size());
        if (which == 1)
            return static_cast<int64_t>(package->Exports.Records.size());
        return static_cast<int64_t>(package->Imports.Records.size());
    };
    // A file that did not load has no version or tables: blank, not 0.
    const auto loaded = [entry](int row) { return entry(row).Package != nullptr; };
    Column(model, C::File, "File", wxALIGN_LEFT, 180,
           [entry](int row) { return Narrow(wxFileName(entry(row).Path).GetFullName()); });
    Column(model, C::Folder, "Folder", wxALIGN_LEFT, 260,
           [entry](int row) { return Narrow(wxFileName(entry(row).Path).GetPath()); });
    Column(
        model, C::Version, "Version", 60,
        [entry](int row) -> int64_t
        {
            const pkgPackage* package = entry(row).Package.get();
            return package ? package->Header.Version : 0;
        },
        loaded);
    Column(
        model, C::Licensee, "Licensee", 60,
        [entry](int row) -> int64_t
        {
            const pkgPackage* package = entry(row).Package.get();
            return package ? package->Header.SubVersion : 0;
        },
        loaded);
    Column(
        model, C::Names, "Names", 70, [table](int row) { return table(row, 0); }, loaded);
    Column(
        model, C::Exports, "Exports", 70, [table](int row) { return table(row, 1); }, loaded);
    Column(
        model, C::Imports, "Imports", 70, [table](int row) { return table(row, 2); }, loaded);
    // Size has no known test, so it shows a number even for a file that did not load.
    Column(model, C::Size, "Size", 90,
           [entry](int row) { return static_cast<int64_t>(entry(row).Size); });
    Column(model, C::Error, "Error", wxALIGN_LEFT, 200,
           [entry](int row) { return entry(row).Error; });
    // Reset comes only after every column is in place, with one row per entry of the set.
    model.Reset(static_cast<int>(entries.size()));
}

void DefineFindColumns(psListModel& model, const pkgPackageSet& set,
                       const std::vector<psFindHit>& hits)
{
    using C = psFindColumns;
    const auto hit = [&hits](int row) -> const psFindHit&
    { return hits[static_cast<size_t>(row)]; };
    const auto& entries = set.GetEntries();
    // Each hit names its package by Entry, an index into the set's entries.
    Column(model, C::Package, "Package", wxALIGN_LEFT, 260,
           [&entries, hit](int row) { return Narrow(entries[hit(row).Entry].Path); });
    Column(model, C::Path, "Path", wxALIGN_LEFT, 220, [hit](int row) { return hit(row).Path; });
    Column(model, C::Class, "Class", wxALIGN_LEFT, 160, [hit](int row) { return hit(row).Class; });
    // Export has no known test, so every hit shows its number.
    Column(model, C::Export, "Export", 60, [hit](int row) -> int64_t { return hit(row).Export; });
    model.Reset(static_cast<int>(hits.size()));
}
