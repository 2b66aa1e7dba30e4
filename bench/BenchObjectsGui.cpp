// pakscope-bench-objects-gui: what the object pane costs, in the real
// program under an X display (run it under xvfb-run): showing a selected
// object of 1 MB of properties, and the hex view opening an object of
// 100 MB; also the whole pane for that 100 MB object, and the Image tab
// showing a 2048x2048 texture; with the sample packages beside the project,
// the Source tab showing the largest class of ut99-UWindow.u decompiled, the
// first time for the package (its natives looked up in Core beside it) and
// then again.
//
//   pakscope-bench-objects-gui [--runs N] [--dir DIR]

#include "BenchSupport.h"
#include "BenchWindows.h"
#include "ObjectPackages.h"

#include "app/wxPakscopeApp.h"
#include "app/wxPakscopeFrame.h"
#include "controls/psHexView.h"
#include "controls/psImageView.h"
#include "support/TestSupport.h"
#include "views/psImageTab.h"
#include "views/psObjectPane.h"

#include <exception>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/notebook.h>

namespace
{
} // namespace

int main(int argc, char** argv)
{
    const BenchArguments arguments = ParseBenchArguments(argc, argv, 5);
    int wxArgc = 1;
    wxLog::DontCreateOnDemand();
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit())
        return 1;
    const std::string small = PropertyObjectPackage(arguments.Directory, 1024 * 1024);
    const uint64_t hugeSize = 100ull * 1024 * 1024;
    const std::string huge = LargeObjectPackage(arguments.Directory, hugeSize);
    auto* frame =
        wxPakscopeApp::ShowMainFrame(static_cast<wxPakscopeApp*>(wxTheApp)->GetFrameRect());
    Settle();
    psObjectPane* pane = frame->GetObjectPane();
    std::vector<Figure> figures;
    // The pane emptied, then the first export of the open package shown and
    // painted.
    const auto ShowingFirstExport = [&]
    {
        return Median(arguments.Runs,
                      [&]
                      {
                          pane->Clear();
                          Settle();
                          return Timed(
                              [&]
                              {
                                  pane->ShowExport(frame->GetPackage(), 0);
                                  pane->Update();
                              });
                      });
    };

    // The pane for a 1 MB object: read, decoded, its properties listed and
    // painted.
    frame->OpenPackage(small);
    Settle();
    const double shown = ShowingFirstExport();
    figures.push_back({"object pane, 1 MB object of properties", 1, shown, "ms"});

    // The hex view opening a 100 MB object and painting its first screen.
    frame->OpenPackage(huge);
    Settle();
    pkgPackage* package = frame->GetPackage();
    const pkgExportItem& item = package->Exports.Records[0];
    const auto offset = static_cast<uint64_t>(item.SerialOffset.Value);
    psHexView* hex = pane->GetHex();
    pane->GetTabs()->SetSelection(2); // the Hex tab, so that the view paints
    Settle();
    const double opened =
        Median(arguments.Runs,
               [&]
               {
                   hex->Clear();
                   Settle();
                   return Timed(
                       [&]
                       {
                           hex->SetRange(offset, hugeSize,
                                         [package, offset](uint64_t at, uint8_t* out, size_t count)
                                         {
                                             try
                                             {
                                                 package->ReadRange(offset + at, out, count);
                                                 return true;
                                             }
                                             catch (const std::exception&)
                                             {
                                                 return false;
                                             }
                                         });
                           hex->Refresh();
                           hex->Update();
                       });
               });
    figures.push_back({"hex view opening a 100 MB object", 1, opened, "ms"});
    const double whole = Median(arguments.Runs,
                                [&]
                                {
                                    pane->Clear();
                                    Settle();
                                    return Timed(
                                        [&]
                                        {
                                            pane->ShowExport(package, 0);
                                            pane->Update();
                                        });
                                });
    figures.push_back({"object pane, 100 MB object (all of it read)", 1, whole, "ms"});

    // A 2048x2048 DXT1 texture in the Image tab: read, its largest level
    // decoded, scaled down to fit and painted; then painted at 1:1.
    frame->OpenPackage(TexturePackage(arguments.Directory, 2048));
    Settle();
    pane->ShowExport(frame->GetPackage(), 0);
    pane->GetTabs()->SetSelection(static_cast<size_t>(pane->FindTab("Image")));
    Settle();
    const double picture = ShowingFirstExport();
    figures.push_back({"Image tab, 2048x2048 DXT1 texture fitted", 1, picture, "ms"});
    psImageView* view = pane->GetImageTab()->GetView();
    const double actual = Median(arguments.Runs,
                                 [&]
                                 {
                                     view->SetZoom(psImageView::Zoom::Fit);
                                     Settle();
                                     return Timed(
                                         [&]
                                         {
                                             view->SetZoom(psImageView::Zoom::Actual);
                                             view->Update();
                                         });
                                 });
    figures.push_back({"Image tab, the same at 1:1 (a screen of it composed)", 1, actual, "ms"});

    // The Source tab showing UWindowWin95LookAndFeel decompiled: the first
    // time for the package, with the natives looked up; then again, with
    // the package's decompiler kept.
    const std::string samples = SamplesDir();
    const std::string uwindow = arguments.Directory + "/UWindow.u";
    if (!samples.empty() && wxCopyFile(samples + "/ut99-UWindow.u", uwindow) &&
        wxCopyFile(samples + "/ut99-Core.u", arguments.Directory + "/Core.u"))
    {
        frame->OpenPackage(uwindow);
        Settle();
        package = frame->GetPackage();
        int32_t largest = -1;
        for (const pkgExportItem& item : package->Exports.Records)
            if (package->GetObjectPath(item.Index + 1) == "UWindowWin95LookAndFeel")
                largest = item.Index;
        pane->GetTabs()->SetSelection(static_cast<size_t>(pane->FindTab("Properties")));
        pane->ShowExport(package, largest);
        pane->GetTabs()->SetSelection(static_cast<size_t>(pane->FindTab("Source")));
        wxCheckBox* box = pane->GetDecompiled();
        box->SetValue(true);
        wxCommandEvent check(wxEVT_CHECKBOX, box->GetId());
        check.SetEventObject(box);
        check.SetInt(1);
        box->GetEventHandler()->ProcessEvent(check);
        Settle();
        const double first = Median(arguments.Runs,
                                    [&]
                                    {
                                        pane->Clear(); // the decompiler goes too
                                        Settle();
                                        return Timed(
                                            [&]
                                            {
                                                pane->ShowExport(package, largest);
                                                pane->Update();
                                            });
                                    });
        figures.push_back(
            {"Source tab, largest UWindow class decompiled, first of the package", 1, first, "ms"});
        const double again = Median(arguments.Runs,
                                    [&]
                                    {
                                        pane->ShowExport(package, 0);
                                        Settle();
                                        return Timed(
                                            [&]
                                            {
                                                pane->ShowExport(package, largest);
                                                pane->Update();
                                            });
                                    });
        figures.push_back({"Source tab, the same class again", 1, again, "ms"});
    }
    PrintFigures(figures);
    frame->ClosePackage();
    frame->Destroy();
    Settle();
    wxEntryCleanup();
    return 0;
}
