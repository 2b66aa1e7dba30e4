#include "app/wxPakscopeApp.h"

#include "app/psLogWindow.h"
#include "base/psHeap.h"
#include "resources/psResources.h"

#include <wx/filename.h>
#include <wx/settings.h>

namespace
{
std::string& StartFile()
{
    static std::string path;
    return path;
}

// The factors are single-precision constants multiplied in double precision,
// so that 1280 * 0.95 gives 1215, not 1216.
int Scale(int value, float factor)
{
    return static_cast<int>(static_cast<double>(value) * static_cast<double>(factor));
}
} // namespace

wxRect wxPakscopeApp::FrameRectForScreen(int width, int height)
{
    if (width == -1 || height == -1)
        return wxRect(wxDefaultPosition, wxDefaultSize);
    const int w = Scale(width, 0.95f);
    const int h = Scale(height, 0.66f);
    const int x = Scale(width - w, 0.5f);
    const int y = Scale(height - h, 0.5f) - Scale(height, 0.12f);
    return wxRect(x, y, w, h);
}

wxRect wxPakscopeApp::GetFrameRect()
{
    return FrameRectForScreen(wxSystemSettings::GetMetric(wxSYS_SCREEN_X),
                              wxSystemSettings::GetMetric(wxSYS_SCREEN_Y));
}

bool wxPakscopeApp::OnInit()
{
    // The base class is not called: it would parse the command line, which
    // main() has read.
    psKeepFreedMemoryForReuse();
    wxPakscopeFrame* frame = ShowMainFrame(GetFrameRect());
    if (!StartFile().empty())
    {
        // The path as the file dialog gives it: absolute.
        wxFileName file(wxString::FromUTF8(StartFile()));
        file.MakeAbsolute();
        const wxString path = file.GetFullPath();
        frame->CallAfter([frame, path] { frame->OpenChosenFile(path); });
    }
    return true;
}

void wxPakscopeApp::SetStartFile(const std::string& path)
{
    StartFile() = path;
}

void wxPakscopeApp::Decorate(wxPakscopeFrame* frame)
{
    frame->SetIcons(psLoadIcons("ICO_App"));
    frame->Show(true);
    frame->GetLog()->Show(true);
    frame->SetFocus();
}
