/*
 * Wraps each compiled-in XPM array as a psXpm, with its line count taken from the array's type,
 * and groups the icon sizes under their names. psIconXpms looks a name up in that table;
 * psLoadIcons builds a wxIconBundle from the result, and the three tool bar loaders build bitmaps
 * straight from their arrays.
 */
#include "resources/psResources.h"

#include "resources/psImagesXpm.h"

#include <wx/icon.h>

// The images themselves, drawn by draw_images.py.
#include "resources/about.xpm"
#include "resources/app_16.xpm"
#include "resources/app_24.xpm"
#include "resources/app_32.xpm"
#include "resources/app_48.xpm"
#include "resources/log_16.xpm"
#include "resources/log_32.xpm"
#include "resources/log_48.xpm"
#include "resources/open.xpm"
#include "resources/toggle_log.xpm"

namespace
{
// N is deduced from the array, so Count always equals the number of lines the XPM holds.
template <size_t N> constexpr psXpm Xpm(const char* const (&lines)[N])
{
    return {lines, N};
}

struct IconSet
{
    const char* Name;
    std::vector<psXpm> Images;
};

const std::vector<IconSet>& IconSets()
{
    // Built once, on the first call, and kept for the rest of the program.
    static const std::vector<IconSet> sets = {
        {"ICO_App", {Xpm(app_16_xpm), Xpm(app_24_xpm), Xpm(app_32_xpm), Xpm(app_48_xpm)}},
        {"ICO_Log", {Xpm(log_16_xpm), Xpm(log_32_xpm), Xpm(log_48_xpm)}},
    };
    return sets;
}
} // namespace

psXpm psOpenXpm()
{
    return Xpm(open_xpm);
}

psXpm psToggleLogXpm()
{
    return Xpm(toggle_log_xpm);
}

psXpm psAboutXpm()
{
    return Xpm(about_xpm);
}

std::vector<psXpm> psIconXpms(const wxString& name)
{
    // A linear search with exact matching; an unknown name returns an empty vector, which makes
    // psLoadIcons return an empty bundle.
    for (const IconSet& set : IconSets())
        if (name == set.Name)
            return set.Images;
    return {};
}

wxIconBundle psLoadIcons(const wxString& name)
{
    wxIconBundle icons;
    for (const psXpm& image : psIconXpms(name))
        icons.AddIcon(wxIcon(image.Lines));
    return icons;
}

wxBitmap psOpenImage()
{
    return wxBitmap(open_xpm);
}

wxBitmap psToggleLogImage()
{
    return wxBitmap(toggle_log_xpm);
}

wxBitmap psAboutImage()
{
    return wxBitmap(about_xpm);
}
