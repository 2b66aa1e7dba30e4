/*
 * Measures the reference digits in the default GUI font on a given window and scales the declared
 * column widths to match that font.
 */
#include "views/psColumnWidths.h"

#include <cmath>

#include <wx/settings.h>
#include <wx/window.h>

namespace
{
const char* const ReferenceText = "0123456789";
constexpr double ReferenceWidth = 60.0; // in 8-point Tahoma or MS Shell Dlg at 96 dpi
} // namespace

double psColumnWidthScale(const wxWindow& window)
{
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    int width = 0, height = 0;
    window.GetTextExtent(ReferenceText, &width, &height, nullptr, nullptr, &font);
    // If the measure comes back empty, a factor of 1 keeps declared widths. Digits 72 pixels wide
    // give 1.2, so a declared 45 becomes 54.
    return width > 0 ? width / ReferenceWidth : 1.0;
}

int psScaledColumnWidth(int declared, double scale)
{
    return static_cast<int>(std::lround(declared * scale));
}
