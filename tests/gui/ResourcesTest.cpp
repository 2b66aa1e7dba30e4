/*
 * Checks the XPM images and icon bundles in the resources, both as text and as drawn bitmaps.
 * Parse splits a psXpm into its header numbers, palette and pixel rows, and stops at the first
 * structural fault. ExpectWellFormed then checks the parsed text for consistency. ExpectShows
 * compares a drawn wxBitmap pixel by pixel against the parsed palette. AllImages gathers the
 * toolbar images and every icon XPM, so the well-formedness test covers each image. The toolbar
 * and icon tests also pin sizes, colour counts and palettes.
 */
#include "resources/psImagesXpm.h"
#include "resources/psResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/icon.h>
#include <wx/image.h>

namespace
{
// An XPM image taken apart. Parse() notes what it finds wrong in Faults
// rather than reading past the lines the image has.
struct Xpm
{
    int Width = 0;
    int Height = 0;
    int Colours = 0;
    int CharsPerPixel = 0;
    std::map<std::string, std::string> Palette; // key to "None" or "#rrggbb"
    std::vector<std::string> Rows;
    // Once Parse adds a structural fault it returns at once, so Rows may be empty and Pixel must
    // not be called on such an image.
    std::vector<std::string> Faults;

    // Pixel x covers characters x*CharsPerPixel onward; with 2 characters per pixel, x 3 reads
    // substr(6, 2). Palette.at throws std::out_of_range for a key missing from the palette, and y
    // is not checked against Rows.
    std::string Pixel(int x, int y) const
    {
        return Palette.at(Rows[y].substr(size_t(x * CharsPerPixel), size_t(CharsPerPixel)));
    }
};

// A header of "16 15 5 1" means 16 wide, 15 high, 5 colours and 1 character per pixel; colour
// lines and pixel rows follow it.
Xpm Parse(const psXpm& image)
{
    Xpm xpm;
    if (image.Count == 0)
    {
        xpm.Faults.push_back("no lines");
        return xpm;
    }
    std::istringstream header(image.Lines[0]);
    // Only four numbers are read, so any further tokens on the header line are ignored.
    header >> xpm.Width >> xpm.Height >> xpm.Colours >> xpm.CharsPerPixel;
    if (!header || xpm.Width <= 0 || xpm.Height <= 0 || xpm.Colours <= 0 || xpm.CharsPerPixel <= 0)
    {
        xpm.Faults.push_back(std::string("bad header: ") + image.Lines[0]);
        return xpm;
    }
    // The count is checked before any line past the header is read, so the loops below stay inside
    // Lines; 16 by 15 with 5 colours needs 1 + 5 + 15 = 21 lines.
    if (image.Count != size_t(1 + xpm.Colours + xpm.Height))
    {
        xpm.Faults.push_back("has " + std::to_string(image.Count) + " lines");
        return xpm;
    }
    const size_t cpp = size_t(xpm.CharsPerPixel);
    for (int i = 0; i < xpm.Colours; ++i)
    {
        const std::string line = image.Lines[1 + i];
        // A colour line is the key, then " c ", then the colour, so with one character per pixel
        // "a c #000000" maps "a" to "#000000". A bad or repeated line is recorded, and parsing
        // goes on with the next line.
        if (line.size() < cpp + 3 || line.compare(cpp, 3, " c ") != 0)
            xpm.Faults.push_back("bad colour line: " + line);
        else if (!xpm.Palette.emplace(line.substr(0, cpp), line.substr(cpp + 3)).second)
            xpm.Faults.push_back("repeated key: " + line);
    }
    for (int y = 0; y < xpm.Height; ++y)
        xpm.Rows.push_back(image.Lines[1 + xpm.Colours + y]);
    return xpm;
}

// Equal colours collapse in the set, so a set smaller than the palette means one colour is given
// under two keys.
std::set<std::string> Colours(const Xpm& xpm)
{
    std::set<std::string> colours;
    for (const auto& entry : xpm.Palette)
        colours.insert(entry.second);
    return colours;
}

// Everything that makes an image readable and its palette honest: rows of the
// stated width, distinct keys and colours, every pixel in the palette and
// every colour of the palette used.
void ExpectWellFormed(const Xpm& xpm, const std::string& what)
{
    // The message, and with it front(), is evaluated only when the assertion fails, that is when
    // Faults has an entry; the fatal assert also keeps the checks below away from a half-parsed
    // image.
    ASSERT_TRUE(xpm.Faults.empty()) << what << ": " << xpm.Faults.front();
    EXPECT_EQ(Colours(xpm).size(), xpm.Palette.size()) << what << ": repeated colour";
    const size_t cpp = size_t(xpm.CharsPerPixel);
    std::set<std::string> used;
    for (size_t y = 0; y < xpm.Rows.size(); ++y)
    {
        const std::string& row = xpm.Rows[y];
        // A row holds Width times CharsPerPixel characters; 16 pixels at 2 characters each make
        // 32.
        ASSERT_EQ(row.size(), size_t(xpm.Width) * cpp) << what << ", row " << y;
        for (size_t x = 0; x < row.size(); x += cpp)
        {
            const std::string key = row.substr(x, cpp);
            ASSERT_TRUE(xpm.Palette.count(key)) << what << ": key '" << key << "' at " << x / cpp
                                                << "," << y << " is not in the palette";
            used.insert(key);
        }
    }
    EXPECT_EQ(used.size(), xpm.Palette.size()) << what << ": palette has unused colours";
}

// The bitmap shows the image pixel for pixel, see-through where it is "None".
void ExpectShows(const wxBitmap& bitmap, const Xpm& xpm, const std::string& what)
{
    ASSERT_TRUE(bitmap.IsOk()) << what;
    ASSERT_EQ(bitmap.GetWidth(), xpm.Width) << what;
    ASSERT_EQ(bitmap.GetHeight(), xpm.Height) << what;
    // Drawn pixels are formatted as lowercase "#rrggbb" for comparison, so a palette written in
    // uppercase would not match.
    const wxImage image = bitmap.ConvertToImage();
    int wrong = 0;
    for (int y = 0; y < xpm.Height; ++y)
        for (int x = 0; x < xpm.Width; ++x)
        {
            const std::string shown =
                image.IsTransparent(x, y)
                    ? std::string("None")
                    : wxString::Format("#%02x%02x%02x", image.GetRed(x, y), image.GetGreen(x, y),
                                       image.GetBlue(x, y))
                          .ToStdString();
            // Every mismatch is counted, but ++wrong runs only on a mismatch, so just the first
            // five are reported one by one.
            if (shown != xpm.Pixel(x, y) && ++wrong <= 5)
                ADD_FAILURE() << what << ": " << x << "," << y << " shows " << shown << " for "
                              << xpm.Pixel(x, y);
        }
    EXPECT_EQ(wrong, 0) << what << ": pixels shown wrong";
}

std::vector<std::pair<std::string, psXpm>> AllImages()
{
    std::vector<std::pair<std::string, psXpm>> images = {
        {"open", psOpenXpm()}, {"toggle_log", psToggleLogXpm()}, {"about", psAboutXpm()}};
    for (const char* name : {"ICO_App", "ICO_Log"})
        for (const psXpm& image : psIconXpms(name))
            images.push_back({std::string(name) + " #" + std::to_string(images.size()), image});
    return images;
}
} // namespace

TEST(Resources, EveryImageIsWellFormed)
{
    for (const auto& [name, image] : AllImages())
        ExpectWellFormed(Parse(image), name);
}

TEST(Resources, ToolBarImages)
{
    struct Case
    {
        const char* Name;
        std::function<wxBitmap()> Image;
        psXpm Data;
        int Width;
        int Height;
        int Colours;
        std::set<std::string> Palette; // empty: only the count is fixed
    };
    const Case cases[] = {
        {"open",
         psOpenImage,
         psOpenXpm(),
         16,
         15,
         5,
         {"None", "#000000", "#ffff00", "#ffffff", "#bfbf00"}},
        {"toggle_log", psToggleLogImage, psToggleLogXpm(), 16, 16, 30, {}},
        {"about", psAboutImage, psAboutXpm(), 16, 15, 4, {"None", "#000000", "#0000ff", "#000080"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const Xpm xpm = Parse(c.Data);
        ASSERT_TRUE(xpm.Faults.empty()) << xpm.Faults.front();
        EXPECT_EQ(xpm.Width, c.Width);
        EXPECT_EQ(xpm.Height, c.Height);
        EXPECT_EQ(xpm.Colours, c.Colours);
        // toggle_log has an empty palette here, so only its colour count is checked.
        if (!c.Palette.empty())
        {
            EXPECT_EQ(Colours(xpm), c.Palette);
        }
        // The bitmap comes from the image function, while the parsed XPM data is what it must
        // show.
        ExpectShows(c.Image(), xpm, c.Name);
    }
}

TEST(Resources, IconBundles)
{
    struct Case
    {
        const char* Name;
        std::vector<int> Sizes;
    };
    const Case cases[] = {
        {"ICO_App", {16, 24, 32, 48}},
        {"ICO_Log", {16, 32, 48}},
        {"ICO_Nothing", {}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const wxIconBundle icons = psLoadIcons(c.Name);
        EXPECT_EQ(icons.IsEmpty(), c.Sizes.empty());
        std::map<int, Xpm> drawn; // by size
        for (const psXpm& image : psIconXpms(c.Name))
        {
            const Xpm xpm = Parse(image);
            // Icon images are keyed by width, so a second XPM of the same width replaces the
            // first.
            drawn[xpm.Width] = xpm;
        }
        std::vector<int> sizes;
        for (size_t i = 0; i < icons.GetIconCount(); ++i)
        {
            const wxIcon icon = icons.GetIconByIndex(i);
            ASSERT_TRUE(icon.IsOk());
            EXPECT_EQ(icon.GetWidth(), icon.GetHeight());
            sizes.push_back(icon.GetWidth());
            // Each icon in the bundle must have an XPM of its width to be compared against.
            ASSERT_TRUE(drawn.count(icon.GetWidth()));
            ExpectShows(icon, drawn[icon.GetWidth()], std::to_string(icon.GetWidth()) + " px");
        }
        // The bundle's order is not relied on; the sorted widths must equal the listed sizes.
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, c.Sizes);
    }
}
