#pragma once

#include "app/wxPakscopeFrame.h"
#include "base/psProduct.h"

#include <wx/app.h>
#include <wx/gdicmn.h>

#include <string>

// The application object: builds and shows the main frame, and opens the
// file the command line names (main() reads the command line).
class wxPakscopeApp : public wxApp
{
public:
    bool OnInit() override;

    // The file the main frame opens at start, as File > Open would; empty
    // for none.
    static void SetStartFile(const std::string& path);

    // The main frame's first position and size, from the screen size.
    virtual wxRect GetFrameRect();

    // The frame rectangle for a screen of width by height pixels.
    static wxRect FrameRectForScreen(int width, int height);

    // Creates and shows the main frame as the program starts it: frame, its
    // icon, the log window, the keyboard focus. Frame may be a subclass.
    template <class Frame = wxPakscopeFrame> static Frame* ShowMainFrame(const wxRect& rect)
    {
        auto* frame = new Frame(nullptr, wxID_ANY, g_productName, rect.GetPosition(),
                                rect.GetSize(), wxDEFAULT_FRAME_STYLE, "wxPakscopeFrame");
        Decorate(frame);
        return frame;
    }

private:
    static void Decorate(wxPakscopeFrame* frame);
};
