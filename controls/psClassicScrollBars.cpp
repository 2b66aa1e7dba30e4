#include "controls/psClassicScrollBars.h"

#include <wx/window.h>

#ifdef __WXGTK3__
#include <dlfcn.h>
#endif

#ifdef __WXGTK3__
namespace
{
// A window with scroll bars is a GtkScrolledWindow around its drawing
// area: that widget, or null. wxWidgets' headers do not bring GTK's, so the
// functions needed are looked up in the process, which has GTK loaded
// already.
void* ScrolledWindow(wxWindow* window)
{
    using GetType = unsigned long (*)();
    using IsA = int (*)(void* instance, unsigned long type);
    static const auto scrolledWindowType =
        reinterpret_cast<GetType>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
    static const auto isA =
        reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    void* widget = window ? window->GetHandle() : nullptr;
    return widget && scrolledWindowType && isA && isA(widget, scrolledWindowType()) ? widget
                                                                                    : nullptr;
}
} // namespace
#endif

void psUseClassicScrollBars(wxWindow* window)
{
#ifdef __WXGTK3__
    using SetOverlay = void (*)(void* scrolledWindow, int overlay);
    static const auto setOverlay = reinterpret_cast<SetOverlay>(
        dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    if (void* widget = ScrolledWindow(window); widget && setOverlay)
        setOverlay(widget, 0);
#else
    (void)window;
#endif
}

int psScrollBarsMinimumHeight(wxWindow* window)
{
#ifdef __WXGTK3__
    // A vertical scroll bar as tall as its arrows and slider need, over a
    // horizontal one: the height may show both.
    using GetBar = void* (*)(void* scrolledWindow);
    using GetHeight = void (*)(void* widget, int* minimum, int* natural);
    static const auto verticalBar =
        reinterpret_cast<GetBar>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_vscrollbar"));
    static const auto horizontalBar =
        reinterpret_cast<GetBar>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_hscrollbar"));
    static const auto getHeight =
        reinterpret_cast<GetHeight>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_height"));
    void* widget = ScrolledWindow(window);
    if (!widget || !verticalBar || !horizontalBar || !getHeight)
        return 0;
    int height = 0;
    for (void* bar : {verticalBar(widget), horizontalBar(widget)})
    {
        int minimum = 0;
        int natural = 0;
        if (bar)
            getHeight(bar, &minimum, &natural);
        height += minimum;
    }
    return height;
#else
    (void)window;
    return 0;
#endif
}
