/*
 * Builds the column sets of the tables, names, exports and imports pages into a psListModel. Each
 * Define function appends its columns through Column, which pairs each column with a cell source
 * made by Make or MakeWith from a field-reading lambda and with a number or text filter. It then
 * sizes the model with Reset. The file also orders paths without regard to ASCII case: PathBytes
 * streams a path's names joined by dots, and psComparePaths and psPathPrefix both read from it.
 */
#include "views/psColumnSets.h"

#include "controls/psMathEx.h"
#include "controls/psRegExFilter.h"
#include "views/psCells.h"

#include <stdexcept>
#include <string>

#include <wx/defs.h>

namespace
{
// Appends one column: its description, its cell and its filter. position
// is the column's named place, which it must take.
template <class Cell>
void Column(psListModel& model, int position, const char* title, int alignment, int width,
            std::unique_ptr<Cell> cell, bool numberFilter)
{
    // Columns are only ever appended, so a column's enum position must equal the current count.
    // For example, Names' Flags (2) throws unless Index and Name were added first.
    if (position != static_cast<int>(model.GetColumns().size()))
        throw std::logic_error(std::string("column out of place: ") + title);
    std::unique_ptr<psColumnFilter> filter;
    // Number columns filter through psMathEx and text columns through psRegExFilter.
    if (numberFilter)
        filter = std::make_unique<psMathEx>();
    else
        filter = std::make_unique<psRegExFilter>();
    // AddColumn returns the new column, so the cell source and filter chained onto it belong to
    // that column alone.
    model.AddColumn(psListColumn{title, alignment, width})
        .AddCellSource(std::move(cell))
        .AddFilter(std::move(filter));
}

// These name the last argument of Column and the alignments, so that each call reads as one row of
// a table.
constexpr bool Number = true;
constexpr bool Text = false;
constexpr int Left = wxALIGN_LEFT;
constexpr int Right = wxALIGN_RIGHT;
// The printf format gives eight uppercase, zero-padded hex digits: 255 shows as 0x000000FF.
const char* const Hex = "0x%.8X";

// Field is deduced from the lambda's type, and any further arguments are forwarded to the cell,
// such as psFormatCell's format and flag.
template <template <class, class> class Cell, class Record, class Field, class... Args>
std::unique_ptr<psCellSource> Make(const std::vector<Record>& rows, Field field, Args&&... args)
{
    return std::make_unique<Cell<Record, Field>>(rows, field, std::forward<Args>(args)...);
}

// Like Make, but passes a leading object to the cell first: the package for name and path cells,
// or a flag table.
template <template <class, class> class Cell, class Front, class Record, class Field>
std::unique_ptr<psCellSource> MakeWith(Front& front, const std::vector<Record>& rows, Field field)
{
    return std::make_unique<Cell<Record, Field>>(front, rows, field);
}
// The first five columns of exports and imports alike: the record's
// position, its name and its enclosing object, each as stored and resolved.
template <class R>
void ObjectColumns(psListModel& model, const pkgPackage& package, const std::vector<R>& rows)
{
    using C = psObjectColumns;
    // Positions 0 to 4 come from psObjectColumns. Each reference appears twice: as its raw signed
    // number in a "# of" column, then as the name or path it refers to.
    Column(model, C::Index, "#", Left, 45,
           Make<psUnsignedCell>(rows, [](const R& r) { return r.Index; }), Number);
    Column(model, C::ObjectNameIndex, "# of", Right, 45,
           Make<psSignedCell>(rows, [](const R& r) { return r.ObjectName; }), Number);
    Column(model, C::ObjectName, "ObjectName", Left, 200,
           MakeWith<psNameCell>(package, rows, [](const R& r) { return r.ObjectName; }), Text);
    Column(model, C::PackageIndex, "# of", Right, 45,
           Make<psSignedCell>(rows, [](const R& r) { return r.Package; }), Number);
    Column(model, C::Package, "Package", Left, 215,
           MakeWith<psPathCell>(package, rows, [](const R& r) { return r.Package; }), Text);
}
} // namespace

namespace
{
// The bytes of a path one at a time, as its text would hold them; 0 at the end.
class PathBytes
{
public:
    // A cut path begins with a dot. For example, Names {"Core","Object"} streams "Core.Object"
    // then 0, and streams ".Core.Object" when Cut is set.
    explicit PathBytes(const pkgPathPieces& path) : m_path(path), m_piece(path.Cut ? -1 : 0) {}

    int Next()
    {
        if (m_piece < 0)
        {
            m_piece = 0;
            return '.';
        }
        // Dots go only between pieces, never after the last. An empty piece adds no bytes but
        // still gets its separating dot.
        while (m_piece < m_path.Count)
        {
            const std::string_view name = m_path.Names[m_piece];
            if (m_at < name.size())
                return static_cast<unsigned char>(name[m_at++]);
            m_at = 0;
            if (++m_piece < m_path.Count)
                return '.';
        }
        return 0;
    }

private:
    const pkgPathPieces& m_path;
    int m_piece;
    size_t m_at = 0;
};

// Lowercases ASCII letters only; other bytes pass unchanged.
int Fold(int c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}
} // namespace

// Returns negative, zero or positive like strcmp, comparing folded bytes. A path that is a prefix
// of another sorts first because its end marker 0 meets a byte: "Core.Obj" against "core.object"
// compares 0 with 'e' and is negative.
int psComparePaths(const pkgPathPieces& a, const pkgPathPieces& b)
{
    PathBytes left(a), right(b);
    for (;;)
    {
        const int ca = Fold(left.Next());
        const int cb = Fold(right.Next());
        // Because ca equals cb here, ca == 0 means both paths ended together.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

// Packs the first 16 folded bytes big-endian into two words, padding with zeros after the end.
// Comparing prefix[0] then prefix[1] as unsigned numbers therefore orders paths as psComparePaths
// does on those bytes. For example, "Core" gives prefix[0] 0x636F726500000000 and prefix[1] 0.
void psPathPrefix(const pkgPathPieces& path, uint64_t (&prefix)[2])
{
    PathBytes bytes(path);
    bool ended = false;
    for (uint64_t& part : prefix)
    {
        part = 0;
        for (int i = 0; i < 8; ++i)
        {
            // Once the end byte 0 is seen, Next is not called again and every remaining byte is 0.
            const int c = ended ? 0 : Fold(bytes.Next());
            ended = ended || c == 0;
            // Shifting left puts each earlier byte in a higher position, so the first byte ends in
            // the top byte.
            part = part << 8 | static_cast<uint64_t>(c);
        }
    }
}

void DefineTablesColumns(psListModel& model, const pkgPackage& package)
{
    const auto& rows = package.Tables;
    using R = pkgTableInfo;
    using C = psTablesColumns;
    Column(model, C::Name, "Name", Left, 200,
           Make<psTextCell>(rows, [](const R& r) { return std::string_view(r.Name); }), Text);
    Column(model, C::Size, "Size", Right, 75,
           Make<psUnsignedCell>(rows, [](const R& r) { return r.Size; }), Number);
    Column(model, C::Items, "Items", Right, 75,
           Make<psUnsignedCell>(rows, [](const R& r) { return r.Items; }), Number);
    Column(model, C::Offset, "Offset", Left, 75,
           Make<psFormatCell>(
               rows, [](const R& r) { return r.Offset; }, Hex, false),
           Number);
    // Reset comes after all columns exist and takes the table's row count.
    model.Reset(static_cast<int>(rows.size()));
}

void DefineNamesColumns(psListModel& model, const pkgPackage& package)
{
    const auto& rows = package.Names.Records;
    using R = pkgNameItem;
    using C = psNamesColumns;
    // Unreal Engine 3 packages show the raw flags value in a psWideHexCell. Other packages name
    // the flags through this ObjectFlags table.
    const pkgFlagTable& flags = FindFlagTable("ObjectFlags");
    Column(model, C::Index, "#", Left, 45,
           Make<psUnsignedCell>(rows, [](const R& r) { return r.Index; }), Number);
    Column(model, C::Name, "Name", Left, 200,
           Make<psTextCell>(rows, [](const R& r) { return r.Name; }), Text);
    const auto field = [](const R& r) { return r.Flags; };
    if (package.Header.Features.UnrealEngine3)
        Column(model, C::Flags, "Flags", Left, 500, Make<psWideHexCell>(rows, field), Text);
    else
        Column(model, C::Flags, "Flags", Left, 500, MakeWith<psFlagsCell>(flags, rows, field),
               Text);
    model.Reset(static_cast<int>(rows.size()));
}

void DefineExportColumns(psListModel& model, const pkgPackage& package)
{
    const auto& rows = package.Exports.Records;
    using R = pkgExportItem;
    const pkgFlagTable& flags = FindFlagTable("ObjectFlags");
    using C = psExportColumns;
    // Export-specific positions continue from psObjectColumns::Count, so ClassIndex is 5 and must
    // follow the shared five.
    ObjectColumns(model, package, rows);
    Column(model, C::ClassIndex, "# of", Right, 45,
           Make<psSignedCell>(rows, [](const R& r) { return r.Class; }), Number);
    Column(model, C::Class, "Class", Left, 200,
           MakeWith<psPathCell>(package, rows, [](const R& r) { return r.Class; }), Text);
    Column(model, C::SuperIndex, "# of", Right, 45,
           Make<psSignedCell>(rows, [](const R& r) { return r.Super; }), Number);
    Column(model, C::Super, "Super", Left, 215,
           MakeWith<psPathCell>(package, rows, [](const R& r) { return r.Super; }), Text);
    Column(model, C::SerialSize, "SerialSize", Right, 75,
           Make<psSignedCell>(rows, [](const R& r) { return r.SerialSize; }), Number);
    Column(model, C::SerialOffset, "SerialOffset", Left, 75,
           Make<psFormatCell>(
               rows, [](const R& r) { return r.SerialOffset; }, Hex, true),
           Number);
    const auto objectFlags = [](const R& r) { return r.ObjectFlags; };
    if (package.Header.Features.UnrealEngine3)
        Column(model, C::ObjectFlags, "ObjectFlags", Left, 500,
               Make<psWideHexCell>(rows, objectFlags), Text);
    else
        Column(model, C::ObjectFlags, "ObjectFlags", Left, 500,
               MakeWith<psFlagsCell>(flags, rows, objectFlags), Text);
    model.Reset(static_cast<int>(rows.size()));
}

// Import class package and class name are single names, shown by psNameCell, not paths.
void DefineImportColumns(psListModel& model, const pkgPackage& package)
{
    const auto& rows = package.Imports.Records;
    using R = pkgImportItem;
    using C = psImportColumns;
    ObjectColumns(model, package, rows);
    Column(model, C::ClassPackageIndex, "# of", Right, 45,
           Make<psSignedCell>(rows, [](const R& r) { return r.ClassPackage; }), Number);
    Column(model, C::ClassPackage, "ClassPackage", Left, 215,
           MakeWith<psNameCell>(package, rows, [](const R& r) { return r.ClassPackage; }), Text);
    Column(model, C::ClassNameIndex, "# of", Right, 45,
           Make<psSignedCell>(rows, [](const R& r) { return r.ClassName; }), Number);
    Column(model, C::ClassName, "ClassName", Left, 215,
           MakeWith<psNameCell>(package, rows, [](const R& r) { return r.ClassName; }), Text);
    model.Reset(static_cast<int>(rows.size()));
}
