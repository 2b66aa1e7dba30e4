/*
 * Shows disassembly rows in a virtual report list. ShowRows keeps the rows and sets the item
 * count. The list then asks OnGetItemText and OnGetItemAttr for each visible cell, and both read
 * m_rows. ShowError and Clear both go through ShowRows.
 */
#include "views/psBytecodeTab.h"

#include <utility>

psBytecodeTab::psBytecodeTab(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxListView(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL, wxDefaultValidator, name)
{
    // Widths are multiples of the character width, measured before the teletype font is set below,
    // so they follow the default font's size.
    const int em = GetCharWidth();
    AppendColumn("Memory", wxLIST_FORMAT_LEFT, 9 * em);
    AppendColumn("File", wxLIST_FORMAT_LEFT, 12 * em);
    AppendColumn("Token", wxLIST_FORMAT_LEFT, 28 * em);
    AppendColumn("Operands", wxLIST_FORMAT_LEFT, 48 * em);
    m_errorAttr.SetTextColour(*wxRED);
    const wxFont font(wxFontInfo(GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
    SetFont(font);
}

void psBytecodeTab::ShowRows(std::vector<pkgDisassemblyRow> rows)
{
    m_rows = std::move(rows);
    // The count must change with m_rows: the list asks only for items below it.
    SetItemCount(static_cast<long>(m_rows.size()));
    // A new listing starts scrolled to its first row.
    if (!m_rows.empty())
        EnsureVisible(0);
    Refresh();
}

void psBytecodeTab::ShowError(const wxString& message)
{
    pkgDisassemblyRow row;
    row.Token = "Error";
    row.Operands = message.utf8_string();
    row.Error = true;
    ShowRows({row});
}

void psBytecodeTab::Clear()
{
    ShowRows({});
}

wxString psBytecodeTab::OnGetItemText(long item, long column) const
{
    // An index outside m_rows gives an empty cell rather than reading past the rows.
    if (item < 0 || static_cast<size_t>(item) >= m_rows.size())
        return wxString();
    const pkgDisassemblyRow& row = m_rows[static_cast<size_t>(item)];
    switch (column)
    {
    case 0:
        return wxString::FromUTF8(row.Memory);
    case 1:
        return wxString::FromUTF8(row.File);
    case 2:
        return wxString::FromUTF8(row.Token);
    case 3:
        return wxString::FromUTF8(row.Operands);
    default:
        return wxString();
    }
}

wxItemAttr* psBytecodeTab::OnGetItemAttr(long item) const
{
    if (item >= 0 && static_cast<size_t>(item) < m_rows.size() &&
        m_rows[static_cast<size_t>(item)].Error)
        return &m_errorAttr;
    return nullptr;
}
