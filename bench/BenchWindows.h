#pragma once

// What the window benchmarks share: an application object that builds no
// frame of its own, and a way to let the windows finish their work.

#include "app/wxPakscopeApp.h"

#include <wx/app.h>

class BenchApp : public wxPakscopeApp
{
public:
    bool OnInit() override { return true; }
};

// Lets the windows handle everything pending, painting included.
inline void Settle()
{
    for (int i = 0; i < 3; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->Yield(true);
    }
}
