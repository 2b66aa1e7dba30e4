// Converts an XPM image into a PNG file, its transparent pixels into an alpha
// channel. The build makes the PNG icons of the icon theme with it, from the
// same XPM drawings that are compiled into the program.

#include <cstdio>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fputs("Usage: pakscope_xpm_to_png IN.xpm OUT.png\n", stderr);
        return 2;
    }
    wxInitializer library;
    if (!library.IsOk())
    {
        std::fputs("pakscope_xpm_to_png: cannot initialise wxWidgets\n", stderr);
        return 1;
    }
    wxLog::SetActiveTarget(new wxLogStderr);
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);

    wxImage image;
    if (!image.LoadFile(argv[1], wxBITMAP_TYPE_XPM))
    {
        std::fprintf(stderr, "pakscope_xpm_to_png: cannot read %s\n", argv[1]);
        return 1;
    }
    if (image.HasMask() && !image.HasAlpha())
        image.InitAlpha();
    // Red, green, blue and alpha, whatever the number of colours: no palette.
    image.SetOption(wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_COLOUR);
    if (!image.SaveFile(argv[2], wxBITMAP_TYPE_PNG))
    {
        std::fprintf(stderr, "pakscope_xpm_to_png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
