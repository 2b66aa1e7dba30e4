#pragma once

// The record field cells: cell sources that turn one field of a table record
// into column text and a sort order. Each is bound to a table's records (or
// the table directory) and to one field, read through a small accessor.

#include "base/psStrings.h"
#include "controls/psListModel.h"
#include "package/pkgFlags.h"
#include "package/pkgPackage.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The 32-bit value of a field: plain integers as they are, compact indexes by Value.
inline uint32_t psFieldBits(uint32_t value)
{
    return value;
}
inline uint32_t psFieldBits(int32_t value)
{
    return static_cast<uint32_t>(value);
}
inline uint32_t psFieldBits(const pkgCompactIndex& index)
{
    return static_cast<uint32_t>(index.Value);
}
// A name's index.
inline uint32_t psFieldBits(const pkgNameRef& name)
{
    return static_cast<uint32_t>(name.Index);
}

// Common part: the rows and the field accessor.
template <class Record, class Field> class psFieldCell : public psCellSource
{
public:
    psFieldCell(const std::vector<Record>& rows, Field field) : m_rows(rows), m_field(field) {}

protected:
    uint32_t Bits(int row) const { return psFieldBits(m_field(m_rows[static_cast<size_t>(row)])); }
    int32_t Signed(int row) const { return static_cast<int32_t>(Bits(row)); }
    decltype(auto) Value(int row) const { return m_field(m_rows[static_cast<size_t>(row)]); }

    const std::vector<Record>& m_rows;
    Field m_field;
};

// A field ordered by a number per row.
template <class Record, class Field> class psKeyCell : public psFieldCell<Record, Field>
{
public:
    using psFieldCell<Record, Field>::psFieldCell;

    psCellSource::Order GetOrder() const override { return psCellSource::Order::Key; }
    bool Less(std::string&, int a, std::string&, int b) override
    {
        return this->SortKey(a) < this->SortKey(b);
    }
};

template <class Record, class Field> class psUnsignedCell : public psKeyCell<Record, Field>
{
public:
    using psKeyCell<Record, Field>::psKeyCell;

    std::string& GetText(std::string& text, int row) override
    {
        if (text.empty())
            text = std::to_string(this->Bits(row));
        return text;
    }
    int64_t SortKey(int row) const override { return this->Bits(row); }
};

template <class Record, class Field> class psSignedCell : public psKeyCell<Record, Field>
{
public:
    using psKeyCell<Record, Field>::psKeyCell;

    std::string& GetText(std::string& text, int row) override
    {
        if (text.empty())
            text = std::to_string(this->Signed(row));
        return text;
    }
    int64_t SortKey(int row) const override { return this->Signed(row); }
};

// A field formatted with a printf format of one unsigned 32-bit argument
// ("0x%.8X" everywhere here), compared signed or unsigned.
template <class Record, class Field> class psFormatCell : public psKeyCell<Record, Field>
{
public:
    psFormatCell(const std::vector<Record>& rows, Field field, const char* format, bool isSigned)
        : psKeyCell<Record, Field>(rows, field), m_format(format), m_signed(isSigned)
    {
    }

    std::string& GetText(std::string& text, int row) override
    {
        if (text.empty())
        {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, m_format, this->Bits(row));
            text = buffer;
        }
        return text;
    }
    int64_t SortKey(int row) const override
    {
        return m_signed ? int64_t{this->Signed(row)} : int64_t{this->Bits(row)};
    }

private:
    const char* m_format;
    bool m_signed;
};

// The text of a record's name: its name index, and its instance number
// where the package has them (see pkgPackage::GetNameView).
template <class Record, class Field> class psNameCell : public psFieldCell<Record, Field>
{
public:
    psNameCell(const pkgPackage& package, const std::vector<Record>& rows, Field field)
        : psFieldCell<Record, Field>(rows, field), m_package(package)
    {
    }

    std::string& GetText(std::string& text, int row) override
    {
        if (text.empty())
            text = m_package.GetNameView(Name(row));
        return text;
    }
    bool ViewText(int row, std::string_view& text) const override
    {
        text = m_package.GetNameView(Name(row));
        return true;
    }
    // Rows naming the same name (and number) are equal: each is placed
    // once, whatever the number of rows naming it.
    psCellSource::Order GetOrder() const override { return psCellSource::Order::Custom; }
    bool Less(std::string&, int a, std::string&, int b) override
    {
        const pkgNameRef left = Name(a);
        const pkgNameRef right = Name(b);
        return (left.Index != right.Index || left.Number != right.Number) &&
               psStricmp(m_package.GetNameView(left), m_package.GetNameView(right)) < 0;
    }
    bool GroupPrefix(int64_t group, uint64_t (&prefix)[2]) const override
    {
        const std::string_view text = m_package.GetNameView(FromGroup(group));
        prefix[0] = psFoldedPrefix(text);
        prefix[1] = psFoldedPrefix2(text);
        return true;
    }
    // A name without a number is its index, as the older packages have
    // only those (a narrow span of groups); one with a number N > 0 keeps N
    // in the high half, so that every name with its number is a group of
    // its own. (A number below 0 shows the bare name, as 0 does.)
    bool SortGroup(int row, int64_t& group) const override
    {
        const pkgNameRef name = Name(row);
        group = name.Number <= 0
                    ? int64_t{name.Index}
                    : static_cast<int64_t>(uint64_t{static_cast<uint32_t>(name.Number)} << 32 |
                                           static_cast<uint32_t>(name.Index));
        return true;
    }

private:
    pkgNameRef Name(int row) const { return this->Value(row); }
    static pkgNameRef FromGroup(int64_t group)
    {
        const auto bits = static_cast<uint64_t>(group);
        pkgNameRef name;
        name.Index = static_cast<int32_t>(static_cast<uint32_t>(bits));
        name.Number = group >= INT32_MIN && group <= INT32_MAX
                          ? 0
                          : static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
        return name;
    }

    const pkgPackage& m_package;
};

// Compares two paths as their texts would compare, ignoring case, without
// making the texts.
int psComparePaths(const pkgPathPieces& a, const pkgPathPieces& b);
// The first sixteen bytes of a path's text as psFoldedPrefix gives them,
// in two parts.
void psPathPrefix(const pkgPathPieces& path, uint64_t (&prefix)[2]);

// The dotted path of an object reference; empty for 0.
template <class Record, class Field> class psPathCell : public psFieldCell<Record, Field>
{
public:
    psPathCell(const pkgPackage& package, const std::vector<Record>& rows, Field field)
        : psFieldCell<Record, Field>(rows, field), m_package(package)
    {
    }

    std::string& GetText(std::string& text, int row) override
    {
        if (text.empty())
            text = m_package.GetObjectPath(this->Signed(row));
        return text;
    }
    // Paths can be long: rows are ordered on the names the paths are made
    // of, where the name table holds them.
    psCellSource::Order GetOrder() const override { return psCellSource::Order::Custom; }
    bool Less(std::string&, int a, std::string&, int b) override
    {
        const int32_t left = this->Signed(a);
        const int32_t right = this->Signed(b);
        if (left == right)
            return false;
        return psComparePaths(m_package.GetObjectPathPieces(left),
                              m_package.GetObjectPathPieces(right)) < 0;
    }
    bool GroupPrefix(int64_t group, uint64_t (&prefix)[2]) const override
    {
        psPathPrefix(m_package.GetObjectPathPieces(static_cast<int32_t>(group)), prefix);
        return true;
    }
    bool SortGroup(int row, int64_t& group) const override
    {
        group = this->Signed(row);
        return true;
    }

private:
    const pkgPackage& m_package;
};

// The names of the bits set in a flags field, compared by the number.
template <class Record, class Field> class psFlagsCell : public psKeyCell<Record, Field>
{
public:
    psFlagsCell(const pkgFlagTable& table, const std::vector<Record>& rows, Field field)
        : psKeyCell<Record, Field>(rows, field), m_table(table)
    {
    }

    std::string& GetText(std::string& text, int row) override
    {
        if (text.empty())
            FlagsToText(m_table, Flags(row), text);
        return text;
    }
    // Ordered as unsigned numbers: the top bit flipped keeps their order
    // in a signed key.
    int64_t SortKey(int row) const override
    {
        return static_cast<int64_t>(Flags(row) ^ (uint64_t{1} << 63));
    }

private:
    uint64_t Flags(int row) const { return static_cast<uint64_t>(this->Value(row)); }

    const pkgFlagTable& m_table;
};

// A 64-bit flags field as a number, "0x%016llX", without flag names
// (Unreal Engine 3's names and exports), compared as unsigned numbers.
template <class Record, class Field> class psWideHexCell : public psKeyCell<Record, Field>
{
public:
    using psKeyCell<Record, Field>::psKeyCell;

    std::string& GetText(std::string& text, int row) override
    {
        if (text.empty())
        {
            char buffer[24];
            std::snprintf(buffer, sizeof buffer, "0x%016llX",
                          static_cast<unsigned long long>(Flags(row)));
            text = buffer;
        }
        return text;
    }
    int64_t SortKey(int row) const override
    {
        return static_cast<int64_t>(Flags(row) ^ (uint64_t{1} << 63));
    }

private:
    uint64_t Flags(int row) const { return static_cast<uint64_t>(this->Value(row)); }
};

// The record's own text field.
template <class Record, class Field> class psTextCell : public psFieldCell<Record, Field>
{
public:
    using psFieldCell<Record, Field>::psFieldCell;

    std::string& GetText(std::string& text, int row) override
    {
        if (text.empty())
            text.assign(std::string_view(this->Value(row)));
        return text;
    }
    bool ViewText(int row, std::string_view& text) const override
    {
        text = std::string_view(this->Value(row));
        return true;
    }
};
