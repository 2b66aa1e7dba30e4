#include "views/psObjectPane.h"

#include "controls/psHexView.h"
#include "package/pkgAssetKind.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "views/psAssetFile.h"
#include "views/psImageTab.h"
#include "views/psPropertyTree.h"
#include "views/psSoundTab.h"

#include <exception>

#include <wx/button.h>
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

psObjectPane::psObjectPane(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name)
{
    m_tabs = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "psObjectTabs");
    m_properties = new psPropertyTree(m_tabs, wxID_ANY, "psPropertyTree");
    m_properties->Bind(wxEVT_TREE_SEL_CHANGED, &psObjectPane::OnPropertySelected, this);

    auto* sourcePage = new wxPanel(m_tabs, wxID_ANY);
    m_sourceNote = new wxStaticText(sourcePage, wxID_ANY, wxString(), wxDefaultPosition,
                                    wxDefaultSize, 0, "psSourceNote");
    m_source =
        new wxStyledTextCtrl(sourcePage, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "psSource");
    auto* sourceSizer = new wxBoxSizer(wxVERTICAL);
    sourceSizer->Add(m_sourceNote, 0, wxEXPAND | wxALL, 4);
    sourceSizer->Add(m_source, 1, wxEXPAND, 0);
    sourcePage->SetSizer(sourceSizer);
    SetupSource();

    m_hex = new psHexView(m_tabs, wxID_ANY, "psHexView");
    // In the notebook only while the export shown has a picture or a sound.
    m_imageTab = new psImageTab(m_tabs, wxID_ANY, "psImageTab");
    m_imageTab->Hide();
    m_soundTab = new psSoundTab(m_tabs, wxID_ANY, "psSoundTab");
    m_soundTab->Hide();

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

    m_findData = std::make_unique<wxFindReplaceData>(wxFR_DOWN);
    Bind(wxEVT_FIND, &psObjectPane::OnFind, this);
    Bind(wxEVT_FIND_NEXT, &psObjectPane::OnFind, this);
    Bind(wxEVT_FIND_CLOSE,
         [this](wxFindDialogEvent&)
         {
             if (m_findDialog)
                 m_findDialog->Destroy();
             m_findDialog = nullptr;
         });
    Clear();
}

psObjectPane::~psObjectPane()
{
    m_properties->ShowObject(nullptr, nullptr);
    m_hex->Clear();
    m_imageTab->Clear();
    // Pages out of the notebook are still its children and go with it.
}

void psObjectPane::SetupSource()
{
    wxStyledTextCtrl& s = *m_source;
    const wxFont font(wxFontInfo(GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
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
    s.StyleSetForeground(wxSTC_C_STRING, wxColour(163, 21, 21));
    s.StyleSetForeground(wxSTC_C_CHARACTER, wxColour(128, 0, 128)); // names in single quotes
    s.StyleSetForeground(wxSTC_C_NUMBER, wxColour(0, 128, 128));
    s.StyleSetForeground(wxSTC_C_PREPROCESSOR, wxColour(128, 64, 0));
    s.SetMarginType(0, wxSTC_MARGIN_NUMBER);
    s.SetMarginWidth(0, s.TextWidth(wxSTC_STYLE_LINENUMBER, "_99999"));
    s.SetMarginWidth(1, 0);
    s.SetReadOnly(true);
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
    m_source->SetReadOnly(false);
    m_source->SetText(text);
    m_source->EmptyUndoBuffer();
    m_source->SetReadOnly(true);
    m_source->GotoPos(0);
    m_sourceNote->SetLabel(note);
    m_sourceNote->Show(!note.empty());
    m_sourceNote->GetParent()->Layout();
}

void psObjectPane::Clear()
{
    m_exportIndex = -1;
    m_properties->ShowObject(nullptr, nullptr);
    m_hex->Clear();
    m_imageTab->Clear();
    m_soundTab->Clear();
    ArrangeTabs(false, false);
    m_data.reset();
    m_package = nullptr;
    m_saveAs->Enable(false);
    SetSourceText(wxString(), "No object selected.");
}

int psObjectPane::FindTab(const wxString& caption) const
{
    for (size_t i = 0; i < m_tabs->GetPageCount(); ++i)
        if (m_tabs->GetPageText(i) == caption)
            return static_cast<int>(i);
    return -1;
}

void psObjectPane::SetTabPresent(wxWindow* page, const wxString& caption, bool present)
{
    const int at = m_tabs->FindPage(page);
    if (present && at == wxNOT_FOUND)
    {
        page->Show();                                // GTK does not switch to a hidden page
        m_tabs->InsertPage(1, page, caption, false); // right after Properties
    }
    else if (!present && at != wxNOT_FOUND)
    {
        m_tabs->RemovePage(static_cast<size_t>(at));
        page->Hide();
    }
}

void psObjectPane::ArrangeTabs(bool image, bool sound)
{
    m_arranging = true;
    SetTabPresent(m_imageTab, "Image", image);
    SetTabPresent(m_soundTab, "Sound", sound);
    const int chosen = FindTab(m_chosenTab);
    const int page = chosen >= 0 ? chosen : 0;
    if (m_tabs->GetSelection() != page)
        m_tabs->ChangeSelection(static_cast<size_t>(page));
    m_arranging = false;
    if (m_tabs->GetCurrentPage() == m_imageTab)
        m_imageTab->ShowChosenLevel();
}

void psObjectPane::OnTabChanged(wxBookCtrlEvent& event)
{
    event.Skip();
    if (m_arranging || event.GetEventObject() != m_tabs)
        return;
    const int page = m_tabs->GetSelection();
    if (page < 0)
        return;
    m_chosenTab = m_tabs->GetPageText(static_cast<size_t>(page));
    if (m_tabs->GetPage(static_cast<size_t>(page)) == m_imageTab)
        m_imageTab->ShowChosenLevel();
}

void psObjectPane::ShowExport(pkgPackage* package, int exportIndex)
{
    const pkgExportItem* item = package ? package->Exports.Find(exportIndex) : nullptr;
    if (!item)
    {
        Clear();
        return;
    }
    m_properties->ShowObject(nullptr, nullptr);
    m_imageTab->Clear(); // before the data it shows go
    m_package = package;
    m_exportIndex = exportIndex;
    m_data = std::make_unique<pkgObjectData>(*package, *item);
    m_properties->ShowObject(package, m_data.get());
    m_saveAs->Enable(psSavableKind(*package, *item) != pkgAssetKind::None);

    const std::string className = pkgClassNameOf(*package, *item);
    const pkgAssetKind kind = pkgAssetKindOf(className);
    const bool image = kind == pkgAssetKind::Texture || className == "Palette";
    const bool sound = kind == pkgAssetKind::Sound || kind == pkgAssetKind::Music;
    if (kind == pkgAssetKind::Texture)
        m_imageTab->ShowTexture(*package, *m_data);
    else if (image)
        m_imageTab->ShowPalette(*m_data);
    if (sound)
        m_soundTab->ShowSound(*package, *m_data, kind == pkgAssetKind::Music);
    else
        m_soundTab->Clear();
    ArrangeTabs(image, sound);

    wxString text;
    std::string error;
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

    if (m_data->ReadError().empty() && !m_data->Bytes().empty())
    {
        const uint64_t offset = m_data->Offset();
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
}

void psObjectPane::OnPropertySelected(wxTreeEvent& event)
{
    event.Skip();
    uint64_t offset = 0;
    uint64_t length = 0;
    if (m_data && m_properties->GetByteRange(event.GetItem(), offset, length) &&
        offset >= m_hex->GetOffset())
        m_hex->SetSelection(offset - m_hex->GetOffset(), length);
}

void psObjectPane::ShowFindDialog()
{
    if (m_findDialog)
    {
        m_findDialog->Raise();
        return;
    }
    m_findDialog = new wxFindReplaceDialog(this, m_findData.get(), "Find");
    m_findDialog->Show();
}

bool psObjectPane::FindInSource(const wxString& text, int flags)
{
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
    int found =
        down ? m_source->FindText(m_source->GetSelectionEnd(), length, text, searchFlags, &end)
             : m_source->FindText(m_source->GetSelectionStart(), 0, text, searchFlags, &end);
    if (found < 0) // round the end
        found = down ? m_source->FindText(0, length, text, searchFlags, &end)
                     : m_source->FindText(length, 0, text, searchFlags, &end);
    if (found < 0)
        return false;
    m_source->SetSelection(found, end);
    m_source->EnsureCaretVisible();
    return true;
}

void psObjectPane::OnFind(wxFindDialogEvent& event)
{
    if (!FindInSource(event.GetFindString(), event.GetFlags()))
        wxBell();
}
