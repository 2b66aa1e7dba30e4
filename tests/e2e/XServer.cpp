// What xdotool (as Debian ships it) cannot do comes straight from Xlib; it is
// kept in this file because Xlib's macros (Status, None, True) would clash
// with names elsewhere.

#include "Desktop.h"

#include <thread>

#include <X11/Xlib.h>

namespace
{
Display* Open()
{
    return XOpenDisplay(nullptr);
}
} // namespace

DisplayHold::DisplayHold()
{
    // The server may still be resetting after its last client left: retry.
    WaitUntil([&] { return (m_display = Open()) != nullptr; }, 10s);
}

DisplayHold::~DisplayHold()
{
    if (m_display)
        XCloseDisplay(static_cast<Display*>(m_display));
}

bool ClickCloseBox(const std::string& window)
{
    Display* display = Open();
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(std::stoul(window));
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event) != 0;
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}
