// Getting content out in the window: Save As... (the object pane's button
// and the File menu) for the selected export, a class stored or stripped,
// and File > Export All... with its dialog, its progress and its log lines.

#include "GuiTest.h"

#include "app/psFrameCommandIds.h"
#include "app/psLogWindow.h"
#include "app/psPackageSetFrame.h"
#include "controls/psFilterListCtrl.h"
#include "support/GlbFile.h"
#include "support/MeshWriter.h"
#include "support/PackageBuilder.h"
#include "support/PngDecoder.h"
#include "support/PropertyBytes.h"
#include "support/ScriptPackage.h"
#include "views/psListPage.h"
#include "views/psNotebook.h"
#include "views/psObjectPane.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <regex>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace
{
using Bytes = std::vector<uint8_t>;

// Reads a whole file through ReadWholeFile and returns its content as bytes, for byte-for-byte
// comparisons.
Bytes FileBytes(const std::string& path)
{
    const std::string text = ReadWholeFile(path);
    return Bytes(text.begin(), text.end());
}

class ExportCommandsTest : public FrameTest
{
protected:
    // Exports in table order: 0 the palette, 1 a masked P8 texture of 2x1,
    // 2 a texture without levels, 3 a WAV sound, 4 a class with its script
    // (5), 6 an object that is none of these, 7 a LodMesh of one face
    // wearing the texture Masked.
    void SetUp() override
    {
        FrameTest::SetUp();
        PackageWriter w;
        // Version 69 is set on this writer and on every other package these tests build.
        w.Version = 69;
        PackageBuilder b(w);
        const int32_t engine = b.ImportPackage("Engine");
        const int32_t core = b.ImportPackage("Core");
        const int32_t texture = b.ImportClass(engine, "Texture");
        // The palette is an empty property list, a count of 2, then two RGBA colours: index 0 is
        // 0,0,0,255 and index 1 is 9,8,7,255.
        const int32_t palette =
            w.Export(TestExport().OfClass(b.ImportClass(engine, "Palette")).Named(b.Name("Pal")),
                     PropertyBytes::Join({PropertyBytes(w).End().Bytes,
                                          PropertyBytes::Compact(2),
                                          {0, 0, 0, 255, 9, 8, 7, 255}}));
        // Masked's single level holds the 2x1 pixels {1, 0}. Pixel 1 maps to 9,8,7,255; pixel 0
        // becomes 0,0,0,0 because bMasked makes index 0 transparent, which is the PNG the tests
        // expect.
        Bytes level = PropertyBytes::Le32(0);
        level = PropertyBytes::Join({level,
                                     PropertyBytes::Compact(2),
                                     {1, 0},
                                     PropertyBytes::Le32(2),
                                     PropertyBytes::Le32(1),
                                     {1, 0}});
        w.Export(TestExport().OfClass(texture).Named(b.Name("Masked")),
                 PropertyBytes::Join(
                     {PropertyBytes(w).Object("Palette", palette).Bool("bMasked", true).End().Bytes,
                      PropertyBytes::Compact(1), level}));
        w.Export(TestExport().OfClass(texture).Named(b.Name("Empty")),
                 PropertyBytes::Join({PropertyBytes(w).End().Bytes, PropertyBytes::Compact(0)}));
        // The sound's data is its format name, then the length of m_wave and the bytes themselves,
        // which are expected back unchanged.
        w.Export(TestExport().OfClass(b.ImportClass(engine, "Sound")).Named(b.Name("Boom")),
                 PropertyBytes::Join({PropertyBytes(w).End().Bytes,
                                      PropertyBytes::Compact(b.Name("WAV")), PropertyBytes::Le32(0),
                                      PropertyBytes::Compact(static_cast<int32_t>(m_wave.size())),
                                      m_wave}));
        // ClassWithSource adds both the class Door (export 4) and its script buffer (export 5).
        const int32_t door = b.ClassWithSource(b.ImportClass(core, "TextBuffer"), "Door", m_source);
        w.Export(TestExport().OfClass(door).Named(b.Name("Door0")),
                 PropertyBytes(w).Int("Health", 5).End().Bytes);
        // One frame of three vertices, three wedges, one face and one material. Textures = {2}
        // refers to export 1, Masked, since a reference to an export is its index plus one.
        MeshWriter box(MeshWriter::LodMesh);
        box.Frames = {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}};
        box.Wedges = {{0, 0, 0}, {1, 255, 0}, {2, 0, 255}};
        box.Faces = {{{0, 1, 2}, 0}};
        box.Materials = {{0, 0}};
        box.Textures = {2};
        box.AddTo(w, "Box");
        // The path is kept because the package-set test copies this file's bytes.
        m_package = w.Write(m_dir.File("Icons.utx"));
        Open(m_package);
        m_frame->Raise();
        Pump(100);
    }

    // Selects a row of the Exports page with a click, as the user does.
    void Select(long row)
    {
        // row serves as both the list item and the export index, so the Exports page must list
        // exports in table order.
        ClickListRow(ShowExportsPage(m_frame), row);
        ASSERT_TRUE(PumpUntil([&] { return m_frame->GetObjectPane()->GetExportIndex() == row; }));
    }

    // Whether File > Save As... is enabled, as the menu shows it when opened.
    bool SaveAsEnabled()
    {
        // Menu items are enabled through update-UI events, so they are sent before reading the
        // state; otherwise the result could be left over from an earlier selection.
        m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return m_frame->GetMenuBar()->IsEnabled(wxID_SAVEAS);
    }

    // Returns the log lines from index count on, without time stamps; callers take count before
    // the action being checked.
    std::vector<std::string> LinesAfter(size_t count)
    {
        std::vector<std::string> lines;
        const std::vector<std::string> all = LogLines(m_frame);
        for (size_t i = count; i < all.size(); ++i)
            lines.push_back(WithoutTimeStamp(all[i]));
        return lines;
    }

    // The stored sound bytes, compared byte for byte after Save As and Export All, so a sound must
    // be written exactly as stored.
    const Bytes m_wave = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W', 'A', 'V', 'E',
                          'f',  'm',  't', ' ', 16,   0,    0, 0, 1,   0,   1,   0,
                          0x22, 0x56, 0,   0,   0x44, 0xAC, 0, 0, 2,   0,   16,  0,
                          'd',  'a',  't', 'a', 4,    0,    0, 0, 1,   2,   3,   4};
    const std::string m_source = "class Door extends Actor;\r\n";
    std::string m_package;
};

TEST_F(ExportCommandsTest, MeshesFindTheirTexturesInOtherPackagesWhenSavedAndExported)
{
    // A package beside Icons.utx whose mesh wears Icons.Masked.
    PackageWriter w;
    w.Version = 69;
    PackageBuilder b(w);
    MeshWriter box(MeshWriter::LodMesh);
    box.Frames = {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}};
    box.Wedges = {{0, 0, 0}, {1, 255, 0}, {2, 0, 255}};
    box.Faces = {{{0, 1, 2}, 0}};
    box.Materials = {{0, 0}};
    // The texture is imported from a package named Icons, which is Icons.utx, written by the
    // fixture in the same folder as Shapes.u.
    box.Textures = {b.ImportObject("Engine", "Texture", b.ImportPackage("Icons"), "Masked")};
    box.AddTo(w, "Crate");
    Open(w.Write(m_dir.File("Shapes.u")));
    // Crate is added last, so its index is the size of the exports table minus one.
    const int32_t crate = static_cast<int32_t>(m_frame->GetPackage()->Exports.Records.size()) - 1;

    // The save is made directly, without a dialog, into the test folder.
    ASSERT_TRUE(m_frame->SaveExportAs(crate, m_dir.File("crate.glb")));
    // One image in the glTF JSON means the texture was found in the other package and embedded.
    EXPECT_EQ(ReadGlb(FileBytes(m_dir.File("crate.glb"))).Json["images"].size(), 1u)
        << "Save As found no texture in Icons.utx";

    // Value-initialisation leaves every kind false, so only meshes are exported.
    psAssetKinds meshes{};
    meshes[static_cast<size_t>(pkgAssetKind::Mesh)] = true;
    const std::string out = m_dir.File("meshes");
    ASSERT_TRUE(m_frame->ExportAll(out, meshes));
    ASSERT_TRUE(PumpUntil([&] { return !m_frame->IsBusy(); }));
    // Export All writes to folder/package/class/name.ext, here Shapes/LodMesh/Crate.glb.
    EXPECT_EQ(ReadGlb(FileBytes(out + "/Shapes/LodMesh/Crate.glb")).Json["images"].size(), 1u)
        << "Export All found no texture in Icons.utx";
}

TEST_F(ExportCommandsTest, SaveAsWritesTheSelectedExportAsItsFile)
{
    wxButton* button = m_frame->GetObjectPane()->GetSaveAs();
    // Before any export is selected, both the menu item and the pane's button are disabled.
    EXPECT_FALSE(SaveAsEnabled());
    EXPECT_FALSE(button->IsEnabled());

    // The pane's button on a texture: a PNG of exactly its pixels.
    Select(1);
    EXPECT_TRUE(SaveAsEnabled());
    ASSERT_TRUE(button->IsEnabled());
    const std::string png = m_dir.File("masked.png");
    m_frame->SaveChoices.push_back(png);
    const size_t before = LogLines(m_frame).size();
    wxUIActionSimulator mouse;
    // The button is clicked 5 pixels in from its top-left corner, as a real click.
    mouse.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(5, 5));
    Pump(50);
    mouse.MouseClick();
    // The frame takes a path from SaveChoices when it asks for one, so an empty queue means the
    // dialog was reached.
    ASSERT_TRUE(PumpUntil([&] { return m_frame->SaveChoices.empty(); }));
    Pump(100);
    EXPECT_EQ(m_frame->SuggestedName, "Masked.png");
    EXPECT_EQ(m_frame->SuggestedKind, pkgAssetKind::Texture);
    EXPECT_EQ(psDecodePng(FileBytes(png)).Pixels, (Bytes{9, 8, 7, 255, 0, 0, 0, 0}));
    const std::vector<std::string> lines = LinesAfter(before);
    ASSERT_EQ(lines.size(), 1u);
    // Exactly one log line results, naming the time in milliseconds and the path written.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("Save As: [0-9.]+ms " + png))) << lines[0];

    // File > Save As... on a sound and on a class: the file as stored, the
    // source as .uc.
    Select(3);
    m_frame->SaveChoices.push_back(m_dir.File("boom.wav"));
    Command(wxID_SAVEAS);
    EXPECT_EQ(m_frame->SuggestedName, "Boom.wav");
    EXPECT_EQ(FileBytes(m_dir.File("boom.wav")), m_wave);
    Select(4);
    m_frame->SaveChoices.push_back(m_dir.File("Door.uc"));
    Command(wxID_SAVEAS);
    EXPECT_EQ(m_frame->SuggestedKind, pkgAssetKind::Class);
    EXPECT_EQ(ReadWholeFile(m_dir.File("Door.uc")), m_source);

    // A mesh: a binary glTF file wearing its texture.
    Select(7);
    EXPECT_TRUE(SaveAsEnabled());
    m_frame->SaveChoices.push_back(m_dir.File("box.glb"));
    Command(wxID_SAVEAS);
    EXPECT_EQ(m_frame->SuggestedName, "Box.glb");
    EXPECT_EQ(m_frame->SuggestedKind, pkgAssetKind::Mesh);
    const GlbFile glb = ReadGlb(FileBytes(m_dir.File("box.glb")));
    EXPECT_EQ(glb.Json["images"].size(), 1u);

    // Nothing to save: an ordinary object, the script's own buffer.
    for (long row : {5L, 6L})
    {
        Select(row);
        EXPECT_FALSE(SaveAsEnabled()) << row;
        EXPECT_FALSE(button->IsEnabled()) << row;
    }
}

TEST_F(ExportCommandsTest, SaveAsWritesAClassStoredOrDecompiled)
{
    // Thing, whose default Count is 5: stripped, then with a stored source
    // that has no defaultproperties block.
    const std::string source = "class Thing extends Object;\r\n";
    for (const bool stored : {false, true})
    {
        SCOPED_TRACE(stored);
        ScriptPackage script;
        if (stored)
            script.Source = source;
        const std::string name = stored ? "Stored" : "Stripped";
        // Open replaces the fixture's package, and Thing is export 0 of the package written here.
        Open(script.Write().Write(m_dir.File(name + ".u")));
        Select(0);
        EXPECT_TRUE(SaveAsEnabled());
        EXPECT_TRUE(m_frame->GetObjectPane()->GetSaveAs()->IsEnabled());
        const std::string file = m_dir.File(name + ".uc");
        m_frame->SaveChoices.push_back(file);
        Command(wxID_SAVEAS);
        EXPECT_EQ(m_frame->SuggestedName, "Thing.uc");
        EXPECT_EQ(m_frame->SuggestedKind, pkgAssetKind::Class);
        const std::string text = ReadWholeFile(file);
        if (stored)
        {
            // The stored source is kept with its CRLF line ends, and a decoded defaultproperties
            // block, also with CRLF, is appended because the source had none.
            EXPECT_EQ(text, source + "\r\n// defaultproperties (decoded from the class's "
                                     "defaults)\r\ndefaultproperties\r\n{\r\n    Count=5\r\n}\r\n");
            continue;
        }
        EXPECT_EQ(text.rfind("// Decompiled: the package stores no source for this class\n"
                             "class Thing extends Object",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find("\n    Count=5\n"), std::string::npos) << text;
    }
}

TEST_F(ExportCommandsTest, SaveAsThatFailsSaysWhyAndLeavesNoFile)
{
    const size_t before = LogLines(m_frame).size();
    // A texture without pixels makes no file: Save As... does nothing.
    Select(2);
    // Empty cannot be saved, so the command does nothing and the queued answer stays unused,
    // leaving the queue at size 1.
    EXPECT_FALSE(SaveAsEnabled());
    m_frame->SaveChoices.push_back("");
    Command(wxID_SAVEAS);
    EXPECT_EQ(m_frame->SaveChoices.size(), 1u);
    m_frame->SaveChoices.clear();
    // A folder that does not exist.
    const std::string nowhere = m_dir.File("no/such/folder/boom.wav");
    Select(3);
    m_frame->SaveChoices.push_back(nowhere);
    Command(wxID_SAVEAS);
    // Cancelling the dialog does nothing.
    m_frame->SaveChoices.push_back("");
    Command(wxID_SAVEAS);

    // Only the failed write logs a line; the disabled command and the cancelled dialog log
    // nothing.
    EXPECT_EQ(LinesAfter(before),
              (std::vector<std::string>{"Error: " + nowhere + " -- Cannot write " + nowhere +
                                        ": No such file or directory"}));
    // The error brings the log window into view.
    EXPECT_TRUE(m_frame->GetLog()->GetFrame()->IsShown());
}

TEST_F(ExportCommandsTest, ExportAllAsksForAFolderAndKindsAndLogsWhatItDid)
{
    const std::string out = m_dir.File("out");
    // The dialog as the user fills it: it starts at the home folder, never
    // the game's, with every kind ticked; OK waits for a folder and a kind.
    bool started = false;
    // DialogAnswer runs this on the dialog and ends it with the code returned. The function
    // records the starting state, then checks that OK is disabled with an empty folder and with no
    // kind ticked. It then re-ticks every kind but Music. It answers OK only if both checks held
    // and OK is enabled again; otherwise it answers Cancel, which makes the file checks below
    // fail.
    DialogAnswer answer(
        [&](wxDialog* dialog)
        {
            auto* folder = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("psExportFolder"));
            auto* music = dynamic_cast<wxCheckBox*>(dialog->FindWindow("psExportMusic"));
            if (!folder || !music)
                return static_cast<int>(wxID_NONE);
            started = folder->GetValue() == wxGetHomeDir() && music->GetValue();
            wxWindow* ok = dialog->FindWindow(wxID_OK);
            folder->SetValue("");
            dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            const bool waitsForFolder = !ok->IsEnabled();
            folder->SetValue(out);
            for (const char* kind : {"psExportTexture", "psExportSound", "psExportMusic",
                                     "psExportClass", "psExportMesh"})
                dynamic_cast<wxCheckBox*>(dialog->FindWindow(kind))->SetValue(false);
            dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            const bool waitsForKind = !ok->IsEnabled();
            for (const char* kind :
                 {"psExportTexture", "psExportSound", "psExportClass", "psExportMesh"})
                dynamic_cast<wxCheckBox*>(dialog->FindWindow(kind))->SetValue(true);
            dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            return static_cast<int>(
                waitsForFolder && waitsForKind && ok->IsEnabled() ? wxID_OK : wxID_CANCEL);
        });
    const size_t before = LogLines(m_frame).size();
    Command(ID_EXPORT_ALL);
    ASSERT_TRUE(PumpUntil([&] { return !m_frame->IsBusy(); }));
    EXPECT_TRUE(started) << "the dialog did not start at the home folder, all kinds ticked";

    const std::vector<std::string> lines = LinesAfter(before);
    // Four files are written (Masked, Boom, Door and Box), Empty is skipped, and music is off, so
    // there are two lines: the skip and the summary.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Export: skipped Empty -- The texture holds no mip levels");
    EXPECT_TRUE(
        std::regex_match(lines[1], std::regex("Export: 4 files, 1 skipped, [0-9]+\\.[0-9]{2} s")))
        << lines[1];
    EXPECT_EQ(psDecodePng(FileBytes(out + "/Icons/Texture/Masked.png")).Pixels,
              (Bytes{9, 8, 7, 255, 0, 0, 0, 0}));
    EXPECT_EQ(FileBytes(out + "/Icons/Sound/Boom.wav"), m_wave);
    EXPECT_EQ(ReadWholeFile(out + "/Icons/Classes/Door.uc"), m_source);
    EXPECT_EQ(ReadGlb(FileBytes(out + "/Icons/LodMesh/Box.glb")).Json["meshes"].size(), 1u);

    // The next time the dialog starts where the last one ended; Cancel
    // writes nothing.
    DialogAnswer cancel(
        [&](wxDialog* dialog)
        {
            auto* folder = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("psExportFolder"));
            auto* music = dynamic_cast<wxCheckBox*>(dialog->FindWindow("psExportMusic"));
            // The second dialog must show the folder and the Music box as the first left them.
            started = folder && music && folder->GetValue() == out && !music->GetValue();
            return static_cast<int>(wxID_CANCEL);
        });
    Command(ID_EXPORT_ALL);
    EXPECT_TRUE(started);
    // Still two lines after the first export: a cancel logs nothing.
    EXPECT_EQ(LogLines(m_frame).size(), before + 2);
}

TEST_F(ExportCommandsTest, ThePackagesWindowExportsEveryPackageOfTheSet)
{
    // Two copies of the package, one in a subfolder, and a file that is no
    // package (listed, not loaded, not exported).
    const std::string set = m_dir.File("set");
    // Owner-only folders within the test's own folder.
    mkdir(set.c_str(), 0700);
    mkdir((set + "/sub").c_str(), 0700);
    const std::string bytes = ReadWholeFile(m_package);
    WriteFile(set + "/Icons.utx", Bytes(bytes.begin(), bytes.end()));
    WriteFile(set + "/sub/Second.utx", Bytes(bytes.begin(), bytes.end()));
    // Four bytes that are no package.
    WriteFile(set + "/Broken.u", Bytes{'n', 'o', 'p', 'e'});
    // FolderChoices answers the folder dialog of Open Folder.
    m_frame->FolderChoices.push_back(set);
    Command(ID_OPEN_FOLDER);
    // Waits for the loading to end and for the set window to exist before reading it.
    ASSERT_TRUE(PumpUntil([&] { return !m_frame->IsBusy() && m_frame->GetSetFrame(); }));
    psPackageSetFrame* window = m_frame->GetSetFrame();
    ASSERT_TRUE(PumpUntil([&] { return window->IsShown(); }));

    // Its File menu has the item of the main window's.
    wxMenuBar* bar = window->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->FindMenuItem("File", "Export All..."), ID_EXPORT_ALL);

    const std::string out = m_dir.File("out");
    bool suggested = false;
    DialogAnswer answer(
        [&](wxDialog* dialog)
        {
            auto* folder = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("psExportFolder"));
            if (!folder)
                return static_cast<int>(wxID_CANCEL);
            suggested = folder->GetValue() == wxGetHomeDir();
            folder->SetValue(out);
            return static_cast<int>(wxID_OK);
        });
    const size_t before = LogLines(m_frame).size();
    // The menu event is sent to the set window's own handler, as its menu would send it.
    wxCommandEvent pick(wxEVT_MENU, ID_EXPORT_ALL);
    pick.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(pick);
    ASSERT_TRUE(PumpUntil([&] { return !m_frame->IsBusy(); }));
    EXPECT_TRUE(suggested) << "the dialog did not suggest the home folder";

    // Each package is exported into a folder named after its file without the extension.
    for (const char* package : {"Icons", "Second"})
    {
        SCOPED_TRACE(package);
        EXPECT_EQ(FileBytes(out + "/" + package + "/Sound/Boom.wav"), m_wave);
        EXPECT_EQ(ReadWholeFile(out + "/" + package + "/Classes/Door.uc"), m_source);
    }
    const std::vector<std::string> lines = LinesAfter(before);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "Export: skipped " + set + "/Icons.utx: Empty -- The texture holds no mip levels");
    EXPECT_EQ(lines[1], "Export: skipped " + set +
                            "/sub/Second.utx: Empty -- The texture holds no mip levels");
    // Two packages of four files each make 8, and their two Empty textures make the 2 skipped.
    EXPECT_TRUE(std::regex_match(
        lines[2], std::regex("Export All: 2 packages, 8 files, 2 skipped, 0 packages not read, "
                             "[0-9]+\\.[0-9]{2} s")))
        << lines[2];
    // The set window's status bar shows the same summary as the log.
    EXPECT_EQ(window->GetStatusBar()->GetStatusText().utf8_string(), lines[2]);
    EXPECT_TRUE(m_frame->GetLog()->GetFrame()->IsShown());
}

// The files of a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // Entries starting with a dot, including "." and "..", are skipped, and the names come in
    // readdir order. A folder that cannot be opened yields an empty list.
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

TEST_F(ExportCommandsTest, ClosingTheWindowDuringExportAllStopsItAndLeavesWholeFiles)
{
    // Many textures of 256x256: the export still runs when the window closes.
    constexpr int Count = 512;
    constexpr int Side = 256;
    PackageWriter w;
    w.Version = 69;
    PackageBuilder b(w);
    const int32_t engine = b.ImportPackage("Engine");
    const int32_t texture = b.ImportClass(engine, "Texture");
    Bytes colours;
    // 256 RGBA colours, each derived from its index.
    for (int i = 0; i < 256; ++i)
        colours.insert(colours.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 255});
    const int32_t palette = w.Export(
        TestExport().OfClass(b.ImportClass(engine, "Palette")).Named(b.Name("Pal")),
        PropertyBytes::Join({PropertyBytes(w).End().Bytes, PropertyBytes::Compact(256), colours}));
    Bytes pixels(Side * Side);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 31 + i / Side);
    // The same level layout as Masked's, with Side for the size and the width and height.
    const Bytes level = PropertyBytes::Join({PropertyBytes::Le32(0),
                                             PropertyBytes::Compact(Side * Side),
                                             pixels,
                                             PropertyBytes::Le32(Side),
                                             PropertyBytes::Le32(Side),
                                             {8, 8}});
    for (int i = 0; i < Count; ++i)
        w.Export(TestExport().OfClass(texture).Named(b.Name("Big" + std::to_string(i))),
                 PropertyBytes::Join({PropertyBytes(w).Object("Palette", palette).End().Bytes,
                                      PropertyBytes::Compact(1), level}));
    Open(w.Write(m_dir.File("Many.utx")));
    ASSERT_EQ(m_frame->GetPackage()->GetFileName(), "Many.utx");

    const std::string out = m_dir.File("out");
    const std::string textures = out + "/Many/Texture";
    DialogAnswer answer(
        [&](wxDialog* dialog)
        {
            auto* folder = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("psExportFolder"));
            if (!folder)
                return static_cast<int>(wxID_NONE);
            folder->SetValue(out);
            return static_cast<int>(wxID_OK);
        });
    // The window closes, as the program does at its end, once the first
    // file is there.
    wxTimer watch;
    bool closed = false;
    watch.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   if (closed || FilesIn(textures).empty())
                       return;
                   closed = true;
                   m_frame->Close(true);
               });
    watch.Start(5);
    Command(ID_EXPORT_ALL);
    // Waits up to 20000 ms for every top-level window to go, which means the frame has been
    // destroyed.
    ASSERT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); }, 20000));
    watch.Stop();
    // The frame is gone, so m_frame no longer points at a live window.
    m_frame = nullptr;
    ASSERT_TRUE(closed);

    // Every file there is whole, and the log says how many.
    const std::vector<std::string> files = FilesIn(textures);
    // Fewer files than textures shows the export stopped early.
    EXPECT_LT(files.size(), static_cast<size_t>(Count)) << "the export was not stopped";
    for (const std::string& file : files)
        EXPECT_EQ(psDecodePng(FileBytes(textures + "/" + file)).Pixels.size(),
                  static_cast<size_t>(Side * Side * 4))
            << file;
    // With the window gone, the summary is read from the log file in the test folder.
    const std::string log = ReadWholeFile(m_dir.File("Pakscope.log"));
    const std::regex summary("Export: ([0-9]+) files, 0 skipped, [0-9]+\\.[0-9]{2} s, cancelled");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(log, match, summary)) << log;
    // The count in the summary must equal the number of files on disk.
    EXPECT_EQ(match[1].str(), std::to_string(files.size()));
}
} // namespace
