#include "views/psNotebook.h"

#include "views/psListPage.h"
#include "views/psPageSet.h"
#include "views/psTreePage.h"

wxBEGIN_EVENT_TABLE(psNotebook, wxNotebook)
    EVT_NOTEBOOK_PAGE_CHANGED(wxID_ANY, psNotebook::OnPageChanged)
    EVT_CHAR_HOOK(psNotebook::OnCharHook)
wxEND_EVENT_TABLE()

namespace
{
psPackagePage* NewPage(wxWindow* parent, const psPageInfo& info)
{
    if (info.Kind == psPageKind::Tree)
        return new psTreePage(parent, info);
    return new psListPage(parent, info);
}
} // namespace

psNotebook::psNotebook(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style, const wxString& name)
    : wxNotebook(parent, id, pos, size, style, name)
{
}

psPackagePage* psNotebook::GetPackagePage(size_t index) const
{
    return static_cast<psPackagePage*>(GetPage(index));
}

void psNotebook::BuildPages(pkgPackage* package)
{
    m_package = package;
    Show(false);

    const std::vector<psPageInfo>& infos = psPageSet();
    std::vector<psPackagePage*> pages;
    for (const psPageInfo& info : infos)
        pages.push_back(NewPage(this, info));

    size_t added = 0;
    try
    {
        for (; added < pages.size(); ++added)
        {
            psPackagePage* page = pages[added];
            page->Show(false);
            page->AttachPackage(m_package);
            // GTK notebooks only show pages whose widget is visible.
            page->Show(true);
            AddPage(page, infos[added].Caption, false, -1);
            // The first page becomes the selection; GTK does not report that
            // change, so the page is told here.
            if (GetSelection() == static_cast<int>(added) && m_selected != page)
            {
                m_selected = page;
                page->OnPageSelected();
            }
        }
    }
    catch (...)
    {
        // Pages not yet in the notebook would stay behind as stray children.
        for (size_t i = added; i < pages.size(); ++i)
            pages[i]->Destroy();
        throw;
    }

    // Shown once the handler that opened the package is over: GTK sizes the
    // new tabs before it next draws the window, and a window drawn before
    // (a status text, say, shows at once) would draw them unsized.
    CallAfter([this] { Show(true); });
}

void psNotebook::DeletePages()
{
    Show(false);
    m_deleting = true;
    while (GetPageCount() > 0)
    {
        wxWindow* page = GetPage(0);
        RemovePage(0);
        page->Show(false);
        page->Destroy();
    }
    m_package = nullptr;
    m_selected = nullptr;
    m_deleting = false;
    Show(true);
}

void psNotebook::OnPageChanged(wxBookCtrlEvent& event)
{
    if (!m_deleting && event.GetSelection() != wxNOT_FOUND)
    {
        psPackagePage* page = GetPackagePage(static_cast<size_t>(event.GetSelection()));
        m_selected = page;
        // Told once GTK is done with the change: a click on a tab ends with
        // GTK giving the focus to the first control of the page (a tree
        // page's view drop-down), which the page then takes back.
        CallAfter(
            [this, page]
            {
                if (m_selected == page)
                    page->OnPageSelected();
            });
    }
    event.Skip();
}

void psNotebook::OnCharHook(wxKeyEvent& event)
{
    // Ctrl+PageDown and Ctrl+PageUp change the page from anywhere in the
    // notebook, as in every GTK notebook; the lists and the filter boxes
    // would take them as keys of their own.
    const int key = event.GetKeyCode();
    const bool down = key == WXK_PAGEDOWN || key == WXK_NUMPAD_PAGEDOWN;
    const bool up = key == WXK_PAGEUP || key == WXK_NUMPAD_PAGEUP;
    if (event.GetModifiers() == wxMOD_CONTROL && (down || up) && GetPageCount() > 1)
    {
        AdvanceSelection(down);
        return;
    }
    event.Skip();
}
