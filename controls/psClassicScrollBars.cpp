#include "controls/psClassicScrollBars.h"

#include <wx/window.h>

#ifdef __WXGTK3__
#include <dlfcn.h>
#endif

void psUseClassicScrollBars(wxWindow* window)
{
#ifdef __WXGTK3__
    // A window with scroll bars is a GtkScrolledWindow around its drawing
    // area. wxWidgets' headers do not bring GTK's, so the three functions
    // needed are looked up in the process, which has GTK loaded already.
    using GetType = unsigned long (*)();
    using IsA = int (*)(void* instance, unsigned long type);
    using SetOverlay = void (*)(void* scrolledWindow, int overlay);
    static const auto scrolledWindowType =
        reinterpret_cast<GetType>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
    static const auto isA =
        reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto setOverlay = reinterpret_cast<SetOverlay>(
        dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    void* widget = window ? window->GetHandle() : nullptr;
    if (widget && scrolledWindowType && isA && setOverlay && isA(widget, scrolledWindowType()))
        setOverlay(widget, 0);
#else
    (void)window;
#endif
}
