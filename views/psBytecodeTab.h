#pragma once

#include "controls/psCopySource.h"
#include "package/pkgScriptSource.h"

#include <vector>

#include <wx/listctrl.h>

// The Bytecode tab of the object pane: the tokens of a class's, state's or
// function's code, a row each, with the columns Memory and File (its
// offsets), Token (indented under the token it is an operand of) and
// Operands; where the walk stopped, a last row in red says where and why.
// Virtual: a code block of any length shows at once.
// Copy takes the selected rows.
class psBytecodeTab : public wxListView, public psCopySource
{
public:
    psBytecodeTab(wxWindow* parent, wxWindowID id, const wxString& name);

    void ShowRows(std::vector<pkgDisassemblyRow> rows);
    // Shows one row saying why there is no code to list.
    void ShowError(const wxString& message);
    void Clear();

    const std::vector<pkgDisassemblyRow>& GetRows() const { return m_rows; }
    // The text of a cell as the list shows it.
    wxString GetCellText(long item, long column) const { return OnGetItemText(item, column); }
    wxString GetCopyText() const override { return psListSelectionText(*this); }
    // Red for the row of an error, else null.
    wxItemAttr* OnGetItemAttr(long item) const override;

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    std::vector<pkgDisassemblyRow> m_rows;
    mutable wxItemAttr m_errorAttr;
};
