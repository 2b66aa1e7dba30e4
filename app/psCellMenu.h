#pragma once

// Copy, and the context menus of the lists, trees and hex views, as both
// windows (the main frame and the Packages window) offer them.

#include <wx/string.h>

class psCopySource;
class psFilterListCtrl;
class wxObject;
class wxMenu;
class wxWindow;

// The labels of Edit > Copy and of the context menus' items.
namespace psCellMenuLabel
{
constexpr const char* EditMenu = "&Edit";
constexpr const char* Copy = "&Copy\tCtrl+C";
constexpr const char* CopyCell = "Copy C&ell";
constexpr const char* GoToDefinition = "&Go to Definition";
constexpr const char* ShowInExportTree = "Show in Export &Tree";
constexpr const char* ShowInExports = "Show in E&xports";
constexpr const char* SaveAs = "&Save As...";
constexpr const char* FilterByValue = "&Filter by This Value";
} // namespace psCellMenuLabel

// Puts a text on the clipboard; false where there was none to put or the
// clipboard could not be opened.
bool psCopyText(const wxString& text);

// Copy from the window with the focus (or the nearest window above it that
// can): a text box's or the Source tab's selection, the selected rows of a
// list or tree, the selected property lines, the selected bytes. False where
// nothing was copied.
bool psCopyFocused(wxWindow* focus);

// The copy source of a context menu's event object; null for any other.
psCopySource* psCopySourceOf(wxObject* control);

// Adds Copy and Copy Cell (where the menu names a cell) for a control's
// context menu, and Filter by This Value where the cell's list has filter
// boxes (filters not null).
void psAddCopyItems(wxMenu& menu, const psCopySource& source);
void psAddFilterItem(wxMenu& menu, const psCopySource& source, const psFilterListCtrl* filters);

// Runs one of the items those add; false for any other id.
bool psRunCellItem(int id, const psCopySource& source, psFilterListCtrl* filters);

// The filter boxes' panel a control is the list of, or null.
psFilterListCtrl* psFiltersOf(wxWindow* control);
