#pragma once

#include <wx/notebook.h>

class pkgPackage;
class psPackagePage;

// The package notebook: empty while no package is open, the pages of the
// page set while one is.
class psNotebook : public wxNotebook
{
public:
    psNotebook(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
               const wxString& name);

    // Creates the pages and hands each the package. Requires an empty notebook.
    void BuildPages(pkgPackage* package);
    // Removes and destroys every page; safe without pages.
    void DeletePages();

    pkgPackage* GetPackage() const { return m_package; }
    psPackagePage* GetPackagePage(size_t index) const;

protected:
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnCharHook(wxKeyEvent& event);

private:
    pkgPackage* m_package = nullptr; // not owned
    bool m_deleting = false;
    psPackagePage* m_selected = nullptr; // the page last told it was selected

    wxDECLARE_EVENT_TABLE();
};
