#pragma once

class wxWindow;

// Gives a window that scrolls scroll bars that stay, instead of GTK's overlay
// ones. Overlay scroll bars fade in and out whenever the pointer moves over
// the window, and every frame of the fade repaints whatever lies below them:
// for a list or tree, every visible row. Does nothing where the toolkit has
// no overlay scroll bars, or the window no scroll bars of its own.
void psUseClassicScrollBars(wxWindow* window);

// The least height the window's own scroll bars fit in, a vertical one
// beside a horizontal one: GTK cannot draw them in less, and complains when
// asked to. 0 where the toolkit has no such limit or the window no scroll
// bars of its own.
int psScrollBarsMinimumHeight(wxWindow* window);
