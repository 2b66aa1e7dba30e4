#pragma once

// Finding the pages of the main frame's notebook and the windows around an
// event's object.

#include "views/psPageSet.h"

#include <wx/string.h>
#include <wx/window.h>

// The page of the page set with a name (as pakscope-dump takes it) and a
// kind, or null.
inline const psPageInfo* psPageOf(const char* name, psPageKind kind)
{
    for (const psPageInfo* page : psPagesOfKind(kind))
        if (wxString(page->Name) == name)
            return page;
    return nullptr;
}

// The nearest window of type T at or above a window.
template <class T> T* psEnclosing(wxObject* object)
{
    for (auto* window = dynamic_cast<wxWindow*>(object); window; window = window->GetParent())
        if (auto* found = dynamic_cast<T*>(window))
            return found;
    return nullptr;
}
