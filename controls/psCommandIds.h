#pragma once

#include <wx/defs.h>

// Every command id of the program's own, in one place, counting up from
// wxID_HIGHEST so that none meets a library id or another of ours. Menu
// items and tool bar tools that do the same thing share an id.
enum psCommandId
{
    ID_TOGGLE_LOG = wxID_HIGHEST + 1, // View > Log, and its tool

    // The "RegExp Options" menu of the filter bars; the three syntaxes are
    // consecutive, in the order of their psRegExOptions::Syntax values.
    ID_REGEX_EXTENDED,
    ID_REGEX_ADVANCED,
    ID_REGEX_BASIC,
    ID_REGEX_IGNORE_CASE,
    ID_REGEX_NO_BACKREFS,

    // Package sets: File > Open Folder..., View > Find in Packages and
    // View > Dependencies.
    ID_OPEN_FOLDER,
    ID_FIND_IN_SET,
    ID_DEPENDENCIES,
    ID_TOGGLE_OBJECT, // View > Object: shows and hides the object pane
    ID_EXPORT_ALL,    // File > Export All...
};
