#include "views/psObjectPane.h"

#include "controls/psHexView.h"
#include "export/psAssetFile.h"
#include "package/pkgAssetKind.h"
#include "package/pkgDecompiler.h"
#include "package/pkgMeshReader.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgResolver.h"
#include "package/pkgScriptSource.h"
#include "views/psBytecodeTab.h"
#include "views/psExportSelection.h"
#include "views/psImageTab.h"
#include "views/psMeshTab.h"
#include "views/psPropertyTree.h"
#include "views/psSoundTab.h"

#include <exception>

#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fdrepdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

namespace
{
// UnrealScript's reserved words, lower case: the lexer ignores case, as the
// language does.
const char* const Keywords =
    "abstract always array arraycount assert auto automated bool bound break byte case "
    "class coerce collapsecategories config const continue cpptext default defaultproperties "
    "delegate dependson deprecated do dontcollapsecategories edfindable editconst "
    "editinline editinlinenew else enum event exec expands export exportstructs extends "
    "false final float for foreach function global globalconfig goto guid hidecategories if "
    "ignores import init input instanced int interface intrinsic iterator latent length "
    "local localized name native nativereplication new noexport none noteditinlinenew "
    "notplaceable nousercreate operator optional out perobjectconfig placeable pointer "
    "postoperator preoperator private protected reliable remove replication return rng "
    "safereplace self simulated singular skip state static stop string struct super switch "
    "transient true unreliable until var vect while within";
} // namespace

// Builds every tab page once. Properties, Source and Hex go into the notebook; the other four stay
// hidden until ArrangeTabs inserts them.
psObjectPane::psObjectPane(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name)
{
    m_tabs = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "psObjectTabs");
    m_properties = new psPropertyTree(m_tabs, wxID_ANY, "psPropertyTree");
    m_properties->Bind(wxEVT_TREE_SEL_CHANGED, &psObjectPane::OnPropertySelected, this);
    m_properties->Bind(wxEVT_TREE_ITEM_ACTIVATED, &psObjectPane::OnPropertyActivated, this);

    auto* sourcePage = new wxPanel(m_tabs, wxID_ANY);
    m_sourcePage = sourcePage;
    m_sourceNote = new wxStaticText(sourcePage, wxID_ANY, wxString(), wxDefaultPosition,
                                    wxDefaultSize, 0, "psSourceNote");
    m_decompiled = new wxCheckBox(sourcePage, wxID_ANY, "Decompiled", wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "psDecompiled");
    m_decompiled->SetToolTip("Show the source rebuilt from the class's objects and bytecode "
                             "instead of the source the package stores");
    m_decompiled->Bind(wxEVT_CHECKBOX, &psObjectPane::OnDecompiledClicked, this);
    m_source =
        new wxStyledTextCtrl(sourcePage, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "psSource");
    auto* topSizer = new wxBoxSizer(wxHORIZONTAL);
    topSizer->Add(m_sourceNote, 1, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    topSizer->Add(m_decompiled, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    auto* sourceSizer = new wxBoxSizer(wxVERTICAL);
    sourceSizer->Add(topSizer, 0, wxEXPAND, 0);
    sourceSizer->Add(m_source, 1, wxEXPAND, 0);
    sourcePage->SetSizer(sourceSizer);
    SetupSource();

    m_hex = new psHexView(m_tabs, wxID_ANY, "psHexView");
    // In the notebook only while the export shown has a picture or a sound.
    m_imageTab = new psImageTab(m_tabs, wxID_ANY, "psImageTab");
    m_imageTab->Hide();
    m_soundTab = new psSoundTab(m_tabs, wxID_ANY, "psSoundTab");
    m_soundTab->Hide();
    m_meshTab = new psMeshTab(m_tabs, wxID_ANY, "psMeshTab");
    m_meshTab->Hide();
    m_bytecode = new psBytecodeTab(m_tabs, wxID_ANY, "psBytecodeTab");
    m_bytecode->Hide();
    m_bytecode->Bind(wxEVT_LIST_ITEM_SELECTED, &psObjectPane::OnTokenSelected, this);

    // Properties is added first and selected; it is page 0, the fallback of ArrangeTabs.
    m_tabs->AddPage(m_properties, "Properties", true);
    m_tabs->AddPage(sourcePage, "Source");
    m_tabs->AddPage(m_hex, "Hex");
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &psObjectPane::OnTabChanged, this);
    // Save As... goes up to the frame as a button event of wxID_SAVEAS, as
    // File > Save As... does.
    m_saveAs = new wxButton(this, wxID_SAVEAS, "Save &As...", wxDefaultPosition, wxDefaultSize,
                            wxBU_EXACTFIT, wxDefaultValidator, "psSaveAs");
    m_saveAs->SetToolTip("Save the texture as PNG, the sound or song as its file, the class "
                         "source as .uc");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_saveAs, 0, wxALIGN_RIGHT | wxTOP | wxRIGHT, 2);
    sizer->Add(m_tabs, 1, wxEXPAND, 0);
    SetSizer(sizer);

    // The find data lives as long as the pane, so the search text and flags carry from one Find
    // dialog to the next; searching starts downward.
    m_findData = std::make_unique<wxFindReplaceData>(wxFR_DOWN);
    Clear();
}

psObjectPane::~psObjectPane()
{
    // The dialog uses our find data; it belongs to the frame and would
    // outlive us.
    if (m_findDialog)
        m_findDialog->Destroy();
    // The views let go of the package data before the members that hold it are destroyed.
    m_properties->ShowObject(nullptr, nullptr);
    m_hex->Clear();
    m_imageTab->Clear();
    ResetDecompiler();
    // Pages out of the notebook are still its children and go with it.
}

void psObjectPane::SetupSource()
{
    wxStyledTextCtrl& s = *m_source;
    const wxFont font(wxFontInfo(GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
    // The default style is set before StyleClearAll, which copies it to every style, so all lexer
    // styles use the monospaced font.
    s.StyleSetFont(wxSTC_STYLE_DEFAULT, font);
    s.StyleClearAll();
    s.SetLexer(wxSTC_LEX_CPPNOCASE);
    s.SetKeyWords(0, Keywords);
    const wxColour comment(0, 128, 0);
    for (int style :
         {wxSTC_C_COMMENT, wxSTC_C_COMMENTLINE, wxSTC_C_COMMENTDOC, wxSTC_C_COMMENTLINEDOC})
        s.StyleSetForeground(style, comment);
    s.StyleSetForeground(wxSTC_C_WORD, wxColour(0, 0, 192));
    s.StyleSetBold(wxSTC_C_WORD, true);
    // Strings and names, also where one is left open at the end of its line
    // (the lexer's "EOL" style), which would otherwise show as plain text.
    const wxColour string(163, 21, 21);
    for (int style : {wxSTC_C_STRING, wxSTC_C_STRINGEOL, wxSTC_C_VERBATIM, wxSTC_C_STRINGRAW})
        s.StyleSetForeground(style, string);
    s.StyleSetForeground(wxSTC_C_CHARACTER, wxColour(128, 0, 128)); // names in single quotes
    s.StyleSetForeground(wxSTC_C_NUMBER, wxColour(0, 128, 128));
    s.StyleSetForeground(wxSTC_C_PREPROCESSOR, wxColour(128, 64, 0));
    s.SetMarginType(0, wxSTC_MARGIN_NUMBER);
    // The line number margin is sized for five digits; margin 1 is given zero width.
    s.SetMarginWidth(0, s.TextWidth(wxSTC_STYLE_LINENUMBER, "_99999"));
    s.SetMarginWidth(1, 0);
    // Read-only; SetSourceText lifts this only while it replaces the text.
    s.SetReadOnly(true);
    // Ctrl+F in the text opens the pane's find dialog; other keys go on to the control.
    s.Bind(wxEVT_KEY_DOWN,
           [this](wxKeyEvent& event)
           {
               if (event.GetKeyCode() == 'F' && event.GetModifiers() == wxMOD_CONTROL)
                   ShowFindDialog();
               else
                   event.Skip();
           });
}

void psObjectPane::SetSourceText(const wxString& text, const wxString& note)
{
    // The undo buffer is emptied so that an undo cannot bring back the previous object's text. An
    // empty note hides the note line, and the page is laid out again for the change.
    m_source->SetReadOnly(false);
    m_source->SetText(text);
    m_source->EmptyUndoBuffer();
    m_source->SetReadOnly(true);
    m_source->GotoPos(0);
    m_sourceNote->SetLabel(note);
    m_sourceNote->Show(!note.empty());
    m_sourceNote->GetParent()->Layout();
}

void psObjectPane::ResetDecompiler()
{
    m_decompiler.reset(); // it uses the resolver
    m_resolver.reset();
    m_decompiledPackage = nullptr;
}

pkgDecompiler& psObjectPane::Decompiler()
{
    if (!m_decompiler || m_decompiledPackage != m_package)
    {
        ResetDecompiler();
        if (m_resolverFactory)
            m_resolver = m_resolverFactory();
        m_decompiler = std::make_unique<pkgDecompiler>(*m_package, m_resolver.get());
        m_decompiledPackage = m_package;
    }
    return *m_decompiler;
}

void psObjectPane::Clear()
{
    Empty();
    ResetDecompiler();
}

// Returns every view to the no-object state. m_chosenTab is kept, so that caption is chosen again
// when its tab returns.
void psObjectPane::Empty()
{
    m_exportIndex = -1;
    m_properties->ShowObject(nullptr, nullptr);
    m_hex->Clear();
    m_imageTab->Clear();
    m_soundTab->Clear();
    m_meshTab->Clear();
    m_bytecode->Clear();
    m_script = false;
    m_sourcePending = m_bytecodePending = m_meshPending = false;
    ArrangeTabs(false, false, false, false);
    m_data.reset();
    m_package = nullptr;
    m_saveAs->Enable(false);
    m_decompiled->Hide();
    SetSourceText(wxString(), "No object selected.");
}

// Tabs are found by caption because m_chosenTab stores a caption, not a page; the result is -1
// when no caption matches.
int psObjectPane::FindTab(const wxString& caption) const
{
    for (size_t i = 0; i < m_tabs->GetPageCount(); ++i)
        if (m_tabs->GetPageText(i) == caption)
            return static_cast<int>(i);
    return -1;
}

// Inserts or removes the page as present says, and does nothing when it is already so. A removed
// page stays a hidden child of the notebook.
void psObjectPane::SetTabPresent(wxWindow* page, const wxString& caption, bool present,
                                 wxWindow* before)
{
    const int at = m_tabs->FindPage(page);
    if (present && at == wxNOT_FOUND)
    {
        page->Show(); // GTK does not switch to a hidden page
        const int next = before ? m_tabs->FindPage(before) : wxNOT_FOUND;
        // Before its page, or right after Properties.
        m_tabs->InsertPage(next == wxNOT_FOUND ? 1 : static_cast<size_t>(next), page, caption,
                           false);
    }
    else if (!present && at != wxNOT_FOUND)
    {
        m_tabs->RemovePage(static_cast<size_t>(at));
        page->Hide();
    }
}

// Optional pages go in at index 1 unless their before page is present, so pages inserted in one
// call come out as Properties, Mesh, Sound, Image, Source, Bytecode, Hex.
void psObjectPane::ArrangeTabs(bool image, bool sound, bool mesh, bool bytecode, bool source)
{
    // The flag makes OnTabChanged ignore the page changes caused by these inserts and removals, so
    // they do not overwrite m_chosenTab.
    m_arranging = true;
    SetTabPresent(m_imageTab, "Image", image);
    SetTabPresent(m_soundTab, "Sound", sound);
    SetTabPresent(m_meshTab, "Mesh", mesh);
    SetTabPresent(m_sourcePage, "Source", source,
                  m_tabs->FindPage(m_bytecode) != wxNOT_FOUND ? static_cast<wxWindow*>(m_bytecode)
                                                              : m_hex);
    SetTabPresent(m_bytecode, "Bytecode", bytecode, m_hex);
    // The remembered caption is chosen again if present, otherwise Properties; ChangeSelection
    // raises no page-changed event.
    const int chosen = FindTab(m_chosenTab);
    const int page = chosen >= 0 ? chosen : 0;
    if (m_tabs->GetSelection() != page)
        m_tabs->ChangeSelection(static_cast<size_t>(page));
    m_arranging = false;
    // No event came, so the image tab is told here, as OnTabChanged would tell it.
    if (m_tabs->GetCurrentPage() == m_imageTab)
        m_imageTab->ShowChosenLevel();
}

void psObjectPane::OnTabChanged(wxBookCtrlEvent& event)
{
    // Skipped first so the notebook's own handling goes on even when this handler returns early.
    // Page-changed events also bubble up from notebooks inside the pages, and only m_tabs's events
    // count.
    event.Skip();
    if (m_arranging || event.GetEventObject() != m_tabs)
        return;
    const int page = m_tabs->GetSelection();
    if (page < 0)
        return;
    m_chosenTab = m_tabs->GetPageText(static_cast<size_t>(page));
    if (m_tabs->GetPage(static_cast<size_t>(page)) == m_imageTab)
        m_imageTab->ShowChosenLevel();
    // Leaving the mesh tab stops its animation.
    if (m_tabs->GetPage(static_cast<size_t>(page)) != m_meshTab)
        m_meshTab->Pause();
    // A pending tab is built when it becomes current.
    ShowPendingTabs();
}

void psObjectPane::ShowExport(pkgPackage* package, int exportIndex)
{
    const pkgExportItem* item = package ? package->Exports.Find(exportIndex) : nullptr;
    // An index the package does not have empties the pane.
    if (!item)
    {
        Empty();
        return;
    }
    if (package != m_decompiledPackage)
        ResetDecompiler();
    m_properties->ShowObject(nullptr, nullptr);
    m_imageTab->Clear(); // before the data it shows go
    m_meshTab->Clear();
    m_package = package;
    m_exportIndex = exportIndex;
    m_data = std::make_unique<pkgObjectData>(*package, *item);
    m_properties->ShowObject(package, m_data.get());
    m_saveAs->Enable(psCanMakeFile(*package, *item, m_data.get()));

    const std::string className = pkgClassNameOf(*package, *item);
    // Palettes, meshes and the Source tab apply only to packages without the UnrealEngine3
    // feature.
    const bool older = !package->Header.Features.UnrealEngine3;
    const pkgAssetKindInfo* asset = pkgAssetKindInfoOf(pkgExportAssetKind(*package, *item));
    const auto holds = [&](pkgAssetContent content) { return asset && asset->Content == content; };
    const bool pixels = holds(pkgAssetContent::Pixels);
    const bool song = holds(pkgAssetContent::Song);
    const bool image = pixels || (older && className == "Palette");
    const bool sound = song || holds(pkgAssetContent::Sound);
    // The mesh is read only when its tab is shown, through ShowPendingTabs.
    const bool mesh = older && pkgIsMeshClass(className);
    m_meshPending = mesh;
    if (pixels)
        m_imageTab->ShowTexture(*package, *m_data);
    else if (image)
        m_imageTab->ShowPalette(*m_data);
    if (sound)
        m_soundTab->ShowSound(*package, *m_data, song);
    else
        m_soundTab->Clear();
    // Script code makes the bytecode tab appear and be built on demand.
    m_script = pkgHasScriptCode(*package, *item);
    m_bytecode->Clear();
    m_bytecodePending = m_script;
    // Unreal Engine 3 objects show their properties and bytes only.
    ArrangeTabs(image, sound, mesh, m_script, older);

    wxString text;
    std::string error;
    m_decompiled->Show(m_script);
    m_sourcePending = false;
    if (m_script)
    {
        // A stored source shows at once; what is decompiled waits for the tab.
        if (m_showDecompiled || !pkgReadStoredSource(*package, *item, text))
        {
            m_sourcePending = true;
            SetSourceText(wxString(), wxString());
        }
        else
        {
            ShowScriptSource();
        }
    }
    else
    {
        // An object without script code may still hold text; each result gets its own note.
        switch (pkgReadObjectText(*package, *item, text, error))
        {
        case pkgTextResult::Text:
            SetSourceText(text, wxString());
            break;
        case pkgTextResult::Error:
            SetSourceText(wxString(), "The text cannot be read: " + wxString::FromUTF8(error));
            break;
        case pkgTextResult::None:
            SetSourceText(wxString(), "This object has no script source or text.");
            break;
        }
    }

    // The hex view gets only a range and a reader, and it reads bytes from the package on demand;
    // a read error or empty data clears it.
    if (m_data->ReadError().empty() && !m_data->Bytes().empty())
    {
        const uint64_t offset = m_data->Offset();
        // A compressed package's objects are read from the package as it
        // is uncompressed: so are their offsets.
        m_hex->SetHeading(package->Header.UE3.Chunks.empty()
                              ? wxString()
                              : wxString("Offsets and bytes of the uncompressed package"));
        // The reader turns the view's relative position into offset + position; a failed read
        // returns false instead of throwing into the view.
        m_hex->SetRange(offset, m_data->Bytes().size(),
                        [package, offset](uint64_t position, uint8_t* out, size_t count)
                        {
                            try
                            {
                                package->ReadRange(offset + position, out, count);
                                return true;
                            }
                            catch (const std::exception&)
                            {
                                return false;
                            }
                        });
    }
    else
    {
        m_hex->Clear();
    }
    // Builds whatever pending tab is already current, as when the remembered tab is Source or
    // Bytecode.
    ShowPendingTabs();
}

void psObjectPane::ShowPendingTabs()
{
    wxWindow* current = m_tabs->GetCurrentPage();
    // Each pending flag is cleared before its work, so each tab is built at most once per export.
    if (m_sourcePending && current == m_sourcePage)
    {
        m_sourcePending = false;
        ShowScriptSource();
    }
    if (m_bytecodePending && current == m_bytecode)
    {
        m_bytecodePending = false;
        std::vector<pkgDisassemblyRow> rows;
        std::string error;
        // Disassembled by export index; on failure, the tab shows the error instead of rows.
        if (pkgDisassembleExport(*m_package, m_exportIndex, rows, error))
            m_bytecode->ShowRows(std::move(rows));
        else
            m_bytecode->ShowError("The code cannot be read: " + wxString::FromUTF8(error));
    }
    if (m_meshPending && current == m_meshTab)
    {
        m_meshPending = false;
        // Finding the textures may open the packages that define them.
        wxBusyCursor busy;
        m_meshTab->ShowMesh(*m_package, *m_data, Decompiler().Objects());
    }
}

void psObjectPane::ShowScriptSource()
{
    // The first decompile of a package looks up its natives.
    wxBusyCursor busy;
    pkgScriptSource source;
    std::string error;
    if (pkgMakeScriptSource(*m_package, Decompiler(), m_exportIndex, m_showDecompiled, source,
                            error))
        SetSourceText(source.Text, wxString::FromUTF8(source.Note));
    else
        SetSourceText(wxString(), "The source cannot be decompiled: " + wxString::FromUTF8(error));
    // The box chooses only where there is a stored source to compare with.
    m_decompiled->Enable(source.HasStored);
    m_decompiled->SetValue(!source.HasStored || m_showDecompiled);
    m_sourcePage->Layout();
}

void psObjectPane::OnDecompiledClicked(wxCommandEvent& event)
{
    // The choice is kept across exports; it redraws at once only for a script export.
    m_showDecompiled = event.IsChecked();
    if (m_script && m_package)
        ShowScriptSource();
}

void psObjectPane::OnTokenSelected(wxListEvent& event)
{
    event.Skip();
    const std::vector<pkgDisassemblyRow>& rows = m_bytecode->GetRows();
    const long item = event.GetIndex();
    if (item < 0 || static_cast<size_t>(item) >= rows.size())
        return;
    const pkgDisassemblyRow& row = rows[static_cast<size_t>(item)];
    // Row offsets are package offsets, and the hex view selects relative to its first byte: a row
    // from 0x1210 to 0x1214 with hex offset 0x1200 selects 4 bytes from 0x10. Empty rows and rows
    // before the offset are skipped.
    if (row.End > row.Start && row.Start >= m_hex->GetOffset())
        m_hex->SetSelection(row.Start - m_hex->GetOffset(), row.End - row.Start);
}

void psObjectPane::OnPropertySelected(wxTreeEvent& event)
{
    event.Skip();
    uint64_t offset = 0;
    uint64_t length = 0;
    // Same mapping for a property's byte range; the check keeps the unsigned subtraction from
    // wrapping.
    if (m_data && m_properties->GetByteRange(event.GetItem(), offset, length) &&
        offset >= m_hex->GetOffset())
        m_hex->SetSelection(offset - m_hex->GetOffset(), length);
}

void psObjectPane::OnPropertyActivated(wxTreeEvent& event)
{
    int32_t reference = 0;
    if (!m_properties->GetReference(event.GetItem(), reference))
    {
        event.Skip(); // a struct opens or closes
        return;
    }
    // A property that holds a reference raises psEVT_FOLLOW_REFERENCE with the reference as its
    // int, handled by this window and then its parents.
    wxCommandEvent follow(psEVT_FOLLOW_REFERENCE, GetId());
    follow.SetEventObject(this);
    follow.SetInt(reference);
    ProcessWindowEvent(follow);
}

void psObjectPane::ShowFindDialog()
{
    // Only one dialog at a time: an existing one that is not being deleted is raised.
    if (m_findDialog && !m_findDialog->IsBeingDeleted())
    {
        m_findDialog->Raise();
        return;
    }
    m_findDialog = new wxFindReplaceDialog(this, m_findData.get(), "Find");
    // A dialog's parent is the frame, not us: its events come to the dialog
    // and then the frame, never here.
    m_findDialog->Bind(wxEVT_FIND, &psObjectPane::OnFind, this);
    m_findDialog->Bind(wxEVT_FIND_NEXT, &psObjectPane::OnFind, this);
    m_findDialog->Bind(wxEVT_FIND_CLOSE,
                       [this](wxFindDialogEvent&)
                       {
                           // Closed, it is only hidden: Ctrl+F makes a new one.
                           if (m_findDialog)
                               m_findDialog->Destroy();
                       });
    m_findDialog->Show();
}

bool psObjectPane::FindInSource(const wxString& text, int flags)
{
    // An empty search string finds nothing, so OnFind rings the bell.
    if (text.empty())
        return false;
    int searchFlags = 0;
    if (flags & wxFR_MATCHCASE)
        searchFlags |= wxSTC_FIND_MATCHCASE;
    if (flags & wxFR_WHOLEWORD)
        searchFlags |= wxSTC_FIND_WHOLEWORD;
    const bool down = (flags & wxFR_DOWN) != 0;
    const int length = m_source->GetLength();
    int end = 0;
    // A downward search starts at the selection's end and an upward one at its start, so the
    // current match is skipped.
    int found =
        down ? m_source->FindText(m_source->GetSelectionEnd(), length, text, searchFlags, &end)
             : m_source->FindText(m_source->GetSelectionStart(), 0, text, searchFlags, &end);
    // e.g. searching down from the last match with nothing below finds the first match in the
    // text.
    if (found < 0) // round the end
        found = down ? m_source->FindText(0, length, text, searchFlags, &end)
                     : m_source->FindText(length, 0, text, searchFlags, &end);
    if (found < 0)
        return false;
    // Selecting the match sets the starting point for the next search in either direction.
    m_source->SetSelection(found, end);
    m_source->EnsureCaretVisible();
    return true;
}

void psObjectPane::OnFind(wxFindDialogEvent& event)
{
    // A failed search rings the bell and leaves the dialog open.
    if (!FindInSource(event.GetFindString(), event.GetFlags()))
        wxBell();
}
