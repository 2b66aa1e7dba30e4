#include "app/psCommandLine.h"
#include "app/wxPakscopeApp.h"

wxIMPLEMENT_APP_NO_MAIN(wxPakscopeApp);

int main(int argc, char** argv)
{
    // Read before the toolkit starts: --help and --version need no display.
    const psCommandLine line = psReadCommandLine(argc, argv);
    if (line.What != psCommandLine::Action::Run)
        return psAnswerCommandLine(line);
    wxPakscopeApp::SetStartFile(line.File);
    // The toolkit gets the program's name only: the file is no option of its.
    int toolkitArgc = 1;
    return wxEntry(toolkitArgc, argv);
}
