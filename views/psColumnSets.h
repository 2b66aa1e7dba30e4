#pragma once

// The columns of the four tables, as the list pages and the tree pages show
// them. Each Define function declares its columns into the model, in the
// order of the positions named below, and sizes it with Reset.

class pkgPackage;
class psListModel;

// Column positions, by page.
struct psTablesColumns
{
    enum : int
    {
        Name,
        Size,
        Items,
        Offset
    };
};

struct psNamesColumns
{
    enum : int
    {
        Index,
        Name,
        Flags
    };
};

// The first five columns, which exports and imports share: each record's
// position, its name and its enclosing object, as stored and resolved.
struct psObjectColumns
{
    enum : int
    {
        Index,
        ObjectNameIndex,
        ObjectName,
        PackageIndex,
        Package,
        Count
    };
};

struct psExportColumns : psObjectColumns
{
    enum : int
    {
        ClassIndex = Count,
        Class,
        SuperIndex,
        Super,
        SerialSize,
        SerialOffset,
        ObjectFlags
    };
};

struct psImportColumns : psObjectColumns
{
    enum : int
    {
        ClassPackageIndex = Count,
        ClassPackage,
        ClassNameIndex,
        ClassName
    };
};

void DefineTablesColumns(psListModel& model, const pkgPackage& package);
void DefineNamesColumns(psListModel& model, const pkgPackage& package);
void DefineExportColumns(psListModel& model, const pkgPackage& package);
void DefineImportColumns(psListModel& model, const pkgPackage& package);
