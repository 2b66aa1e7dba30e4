// The window tests run in one process with an application object of the
// program's own class, whose start-up they repeat per test.

#include "app/wxPakscopeApp.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>

namespace
{
// A dialog that no test answers would wait for a user who never comes:
// cancel it and fail the test instead.
class UnexpectedDialogs : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        ADD_FAILURE() << "unexpected dialog: " << dialog->GetTitle().utf8_string();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class TestApp : public wxPakscopeApp
{
public:
    // The tests create their own frames.
    bool OnInit() override { return true; }
};
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // No implicit log target: lines logged while no frame is up are dropped
    // rather than collected for a message box.
    wxLog::DontCreateOnDemand();
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 1;
    // A failed library assertion is a failed test, not a dialog.
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& func, const wxString& cond,
           const wxString& msg)
        {
            ADD_FAILURE_AT(file.utf8_string().c_str(), line)
                << "wxWidgets assertion in " << func.utf8_string() << ": " << cond.utf8_string()
                << " " << msg.utf8_string();
        });
    // The program's windows live inside its main loop; here a loop of the
    // tests' own stays active throughout, which Pump() runs. Without it a
    // progress dialog would make a loop of its own and take it along when it
    // goes, in the middle of a Pump() running it.
    wxEventLoop loop;
    wxEventLoopBase::SetActive(&loop);
    UnexpectedDialogs unexpected;
    unexpected.Register();
    const int result = RUN_ALL_TESTS();
    unexpected.Unregister();
    wxEventLoopBase::SetActive(nullptr);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
