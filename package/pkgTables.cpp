#include "pkgTables.h"

#include "../app/psStopwatch.h"
#include "psException.h"

#include <cstdio>

#include <wx/log.h>

namespace
{
std::string Message(const char* format, int32_t index)
{
    char text[96];
    std::snprintf(text, sizeof text, format, index);
    return text;
}

template <class Item> void Link(Item& item, pkgTableItem& parent)
{
    item.Parent = &parent;
    parent.Children.push_back(&item);
}
} // namespace

void pkgExportTable::InitTable()
{
    psStopwatch watch;
    const auto count = static_cast<int64_t>(Records.size());
    for (pkgExportItem& item : Records)
    {
        if (item.Package > 0)
        {
            if (item.Package > count)
                throw exFail(Message("ExportItem[%d] package is out of range!", item.Index));
            Link(item, Records[static_cast<size_t>(item.Package - 1)]);
        }
        else if (item.Package == 0)
        {
            Link(item, Root);
        }
        else
        {
            throw exFail(Message("ExportItem[%d] package is in import tree!", item.Index));
        }
    }
    watch.Stop();
    wxLogMessage("%s %s", "pkgExportTable::InitTable", watch.Text());
}

void pkgImportTable::InitTable()
{
    psStopwatch watch;
    const auto count = static_cast<int64_t>(Records.size());
    for (pkgImportItem& item : Records)
    {
        if (item.Package < 0)
        {
            const int64_t position = -static_cast<int64_t>(item.Package) - 1;
            if (position >= count)
                throw exFail(Message("ImportItem[%d] package is out of range!", item.Index));
            Link(item, Records[static_cast<size_t>(position)]);
        }
        else if (item.Package == 0)
        {
            Link(item, Root);
        }
        else
        {
            throw exFail(Message("ImportItem[%d] package is in export tree!", item.Index));
        }
    }
    watch.Stop();
    wxLogMessage("%s %s", "pkgImportTable::InitTable", watch.Text());
}
