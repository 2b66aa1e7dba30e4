// pakscope-bench-gui: what the windows cost, measured in the real program
// under an X display (run it under xvfb-run): the whole open with all six
// pages, switching tree views, expanding a node with 100,000 children, and
// the peak memory after the whole open.
//
//   pakscope-bench-gui [--runs N] [--dir DIR] SIZE
//
// One size per process, so that the peak memory is that size's own.

#include "BenchSupport.h"
#include "BenchWindows.h"
#include "PackageGenerator.h"

#include "app/psLogWindow.h"
#include "app/wxPakscopeApp.h"
#include "app/wxPakscopeFrame.h"
#include "support/PackageWriter.h"
#include "views/psNotebook.h"
#include "views/psTreePage.h"

#include <wx/app.h>
#include <wx/init.h>

namespace
{

// Builds a package with one export named Holder and `children` exports inside it, returning the
// written path. Member names follow i * 7919 % children, which gives each child a distinct number
// when 7919 shares no factor with children, but not in index order: with 100,000 children, index 1
// is Member7919 and index 2 is Member15838. The largest product at 100,000 is 791,892,081, which
// is within int32_t.
std::string WidePackage(const std::string& directory, int32_t children)
{
    const std::string path = directory + "/wide-" + std::to_string(children) + ".u";
    PackageWriter w;
    const int32_t holder = w.Export(TestExport().Named(w.Name("Holder")).Flags(4));
    // Holder is already in Exports, so children + 1 keeps the vector from reallocating during the
    // loop.
    w.Exports.reserve(static_cast<size_t>(children) + 1);
    for (int32_t i = 0; i < children; ++i)
        w.Exports.push_back(TestExport()
                                .In(holder)
                                .Named(w.Name("Member" + std::to_string(i * 7919 % children)))
                                .Flags(4));
    return w.Write(path);
}
} // namespace

int main(int argc, char** argv)
{
    const BenchArguments arguments = ParseBenchArguments(argc, argv, 3);
    const int runs = arguments.Runs;
    const std::string& directory = arguments.Directory;
    // Only the last size given is measured, so the peak memory belongs to that size alone; the
    // default is 100,000.
    const unsigned size = arguments.Sizes.empty() ? 100000 : arguments.Sizes.back();
    // A count of 1 passes wxWidgets only the program name, so it never sees the bench's own
    // options.
    int wxArgc = 1;
    wxLog::DontCreateOnDemand();
    // The instance must be set before wxEntryStart so that wxWidgets runs BenchApp.
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit())
        return 1;

    const GeneratedPackage package = GeneratePackage(directory, size);
    auto* frame =
        wxPakscopeApp::ShowMainFrame(static_cast<wxPakscopeApp*>(wxTheApp)->GetFrameRect());
    Settle();

    std::vector<Figure> figures;
    auto add = [&](const std::string& name, double value, const char* unit = "ms")
    {
        figures.push_back(Figure{name, size, value, unit});
        std::fprintf(stderr, "  %-44s %10.2f %s\n", name.c_str(), value, unit);
    };

    // The whole open: from File > Open's choice to the "Open:" line, with
    // all six pages built; then until the first page is painted.
    const wxString path = package.Path;
    // Each run overwrites this value, so the "until painted" figure comes from the last run, not
    // the median.
    double painted = 0;
    const double open = Median(runs,
                               [&]
                               {
                                   // Closing first means every run opens from an empty frame, not
                                   // on top of the previous open.
                                   frame->ClosePackage();
                                   Settle();
                                   const double start = NowMs();
                                   frame->OpenPackage(path);
                                   // Both figures count from the same start. This one stops before
                                   // Settle and the painted one stops after it.
                                   const double opened = NowMs() - start;
                                   Settle();
                                   painted = NowMs() - start;
                                   return opened;
                               });
    add("whole open, six pages (to the Open: line)", open);
    add("whole open, until painted", painted);
    // The peak is read after all open runs, so it covers the largest of them.
    add("peak memory after the whole open", PeakMiB(), "MiB");
    // For example, 52,428,800 bytes divided by 1,048,576 gives 50.00 MiB.
    add("file size", static_cast<double>(package.Bytes) / (1024.0 * 1024.0), "MiB");

    // Picking a view: the tree rebuilt and its top level shown.
    psNotebook* notebook = frame->GetNotebook();
    // The static_casts below assume pages 4 and 5 are psTreePage objects.
    notebook->SetSelection(4);
    Settle();
    auto* exports = static_cast<psTreePage*>(notebook->GetPage(4));
    // There are seven export views (0 to 6) here and two import views (0 and 1) below. Each view
    // is timed from Rebuild until Settle returns.
    for (int mode = 0; mode < 7; ++mode)
    {
        add("pick export view " + std::to_string(mode) + ", top level shown",
            Median(runs,
                   [&]
                   {
                       return Timed(
                           [&]
                           {
                               exports->Rebuild(mode);
                               Settle();
                           });
                   }));
    }
    notebook->SetSelection(5);
    Settle();
    auto* imports = static_cast<psTreePage*>(notebook->GetPage(5));
    for (int mode = 0; mode < 2; ++mode)
    {
        add("pick import view " + std::to_string(mode) + ", top level shown",
            Median(runs,
                   [&]
                   {
                       return Timed(
                           [&]
                           {
                               imports->Rebuild(mode);
                               Settle();
                           });
                   }));
    }

    // A node with 100,000 children, expanded for the first time.
    frame->OpenPackage(WidePackage(directory, 100000));
    notebook->SetSelection(4);
    Settle();
    exports = static_cast<psTreePage*>(notebook->GetPage(4));
    add("expand a node with 100000 children", Median(runs,
                                                     [&]
                                                     {
                                                         // Rebuilding before the timed part gives every run a
                                                         // holder that has never been expanded. Only Expand
                                                         // and the Settle after it are timed.
                                                         exports->Rebuild(0);
                                                         Settle();
                                                         psTreeList* tree = exports->GetTree();
                                                         const wxTreeItemId holder =
                                                             tree->GetVisibleItem(0);
                                                         return Timed(
                                                             [&]
                                                             {
                                                                 tree->Expand(holder);
                                                                 Settle();
                                                             });
                                                     }));

    PrintFigures(figures);
    // The frame is closed before OnExit and wxEntryCleanup, which pairs with wxEntryStart.
    frame->Close(true);
    Settle();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
