#pragma once

#include "controls/psFilterListCtrl.h"

// The main frame's own command ids, counting on from the last id of the
// controls so that none meets a library id or another of ours. Menu items
// and tool bar tools that do the same thing share an id.
enum psFrameCommandId
{
    ID_TOGGLE_LOG = ID_CONTROLS_LAST + 1, // View > Log, and its tool

    // Package sets: File > Open Folder..., View > Find in Packages and
    // View > Dependencies.
    ID_OPEN_FOLDER,
    ID_FIND_IN_SET,
    ID_DEPENDENCIES,
    ID_TOGGLE_OBJECT, // View > Object: shows and hides the object pane
    ID_EXPORT_ALL,    // File > Export All..., in the main frame and the Packages window

    // The context menus of lists, trees and the hex view (their Copy is
    // wxID_COPY, as Edit > Copy; their Save As... wxID_SAVEAS).
    ID_COPY_CELL,
    ID_GO_TO_DEFINITION,
    ID_SHOW_IN_EXPORT_TREE,
    ID_SHOW_IN_EXPORTS,
    ID_FILTER_BY_VALUE,
};

// The menu label of Export All..., the same in both windows.
inline const char* const psExportAllLabel = "&Export All...";
