/*
 * Shows one package table in a filtered list whose controls exist only once a package is attached.
 * AttachPackage builds the psFilterListCtrl, lets the page's DefineColumns fill the list's model,
 * then copies the model's columns into list columns with widths scaled to the font. Exports and
 * Imports pages report each row selection up the window tree.
 */
#include "views/psListPage.h"

#include "views/psColumnSets.h"
#include "views/psColumnWidths.h"
#include "views/psExportSelection.h"
#include "views/psPageSet.h"

#include <wx/sizer.h>

psListPage::psListPage(wxWindow* parent, const psPageInfo& info)
    : psPackagePage(parent, info.WindowName), m_info(info)
{
}

void psListPage::OnPageSelected()
{
    // The list exists only after AttachPackage has created it.
    if (m_filterCtrl)
        m_filterCtrl->GetList()->SetFocus();
}

void psListPage::AttachPackage(pkgPackage* package)
{
    m_package = package;
    m_filterCtrl = new psFilterListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxCLIP_CHILDREN | wxTAB_TRAVERSAL, "psFilterListCtrl");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_filterCtrl, 1, wxEXPAND, 0);
    sizer->SetSizeHints(this);
    SetSizer(sizer);

    psFilterList& list = *m_filterCtrl->GetList();
    // The columns must be defined first: SetupListControl reads them, and the Define functions'
    // Reset sets the row count it uses.
    m_info.DefineColumns(list.GetModel(), *m_package);
    SetupListControl(list, list.GetModel());

    // The Exports page tells the frame which export is selected; the
    // Imports page that none is.
    const bool exports = m_info.Table == psPageTable::Exports;
    if (exports || m_info.Table == psPageTable::Imports)
        list.Bind(wxEVT_LIST_ITEM_SELECTED,
                  [this, &list, exports](wxListEvent& event)
                  {
                      // Skip lets other handlers see the selection too.
                      event.Skip();
                      const auto& rows = list.GetModel().GetVisibleRows();
                      const long item = event.GetIndex();
                      // The event index counts visible rows, and rows maps it to the index that is
                      // sent. Imports, or an index out of range, always send -1.
                      if (exports && item >= 0 && static_cast<size_t>(item) < rows.size())
                          psSendExportSelected(this, rows[static_cast<size_t>(item)]);
                      else
                          psSendExportSelected(this, -1);
                  });
}

void psListPage::SetupListControl(psFilterList& list, psListModel& model)
{
    const auto& columns = model.GetColumns();
    const double scale = psColumnWidthScale(list);
    for (size_t i = 0; i < columns.size(); ++i)
    {
        // Alignments other than right and centre fall back to left.
        int format = wxLIST_FORMAT_LEFT;
        if (columns[i].Alignment == wxALIGN_RIGHT)
            format = wxLIST_FORMAT_RIGHT;
        else if (columns[i].Alignment == wxALIGN_CENTRE)
            format = wxLIST_FORMAT_CENTRE;
        list.InsertColumn(static_cast<long>(i), columns[i].Title, format,
                          psScaledColumnWidth(columns[i].Width, scale));
    }
    // The item count is the row count set by the Define function's Reset.
    list.SetItemCount(model.RowCount());
}
