#pragma once

// pakscope-dump's command line: what it asks for, and the usage text.

#include "controls/psRegExOptions.h"

#include <utility>
#include <vector>

#include <wx/string.h>

class wxCmdLineParser;
struct psPageInfo;

// What the command line asks for.
struct psDumpRequest
{
    bool Help = false;
    bool Version = false;
    bool Header = false;
    bool Verbose = false;
    wxString File;
    const psPageInfo* ListPage = nullptr;          // one list page; null for all
    std::vector<std::pair<int, wxString>> Filters; // column and text, in the order given
    std::vector<int> Sorts;                        // header clicks, in the order given
    const psPageInfo* TreePage = nullptr;          // a tree page to print; null for none
    int View = 0;                                  // the view of the tree
    psRegExOptions RegEx;                          // the options the filters compile with

    // --find: the exports of the packages of folders whose names match.
    bool Find = false;
    wxString FindPattern;
    wxString ClassPattern;         // --class, for --find
    std::vector<wxString> Folders; // the folders of --find
    // --deps: the packages File imports from, and the files that provide them.
    bool Deps = false;
    std::vector<wxString> SearchFolders; // --search, for --deps

    // The pages of one object, and the script sources of whole packages.
    bool Properties = false;     // the property table
    wxString Object;             // --object: only this export's properties
    wxString Text;               // --text: this export's text
    wxString Hex;                // --hex: this export's bytes
    wxString MeshInfo;           // --mesh-info: this mesh's counts, slots and bounds
    wxString ScriptDirectory;    // --export-scripts: where the sources go
    std::vector<wxString> Files; // every FILE given (several for --export-scripts)
    // --decompile: the source of Script (a class, state or function) as the
    // decompiler rebuilds it; with --export-scripts, of every class.
    bool Decompile = false;
    wxString Script;      // the REF of --decompile
    wxString Disassemble; // --disassemble: this export's tokens
    wxString Defaults;    // --defaults: this class's default properties

    // --export: the objects of whole packages as files.
    wxString ExportDirectory;
    std::vector<wxString> ExportKinds; // --class: Texture, Sound, Music, Class, Mesh; empty for all

    // Whether the request is about one object or the scripts, not the pages.
    bool ForObjects() const
    {
        return Properties || !Text.empty() || !Hex.empty() || !MeshInfo.empty() ||
               !ScriptDirectory.empty() || !ExportDirectory.empty() || Decompile ||
               !Disassemble.empty() || !Defaults.empty();
    }
};

// The usage text, as --help prints it.
const char* psDumpUsage();

// Declares the options and the FILE parameter.
void psDumpDescribe(wxCmdLineParser& parser);

// Reads what a successful Parse found into request and checks it; on a
// mistake returns false with one line saying what is wrong.
bool psDumpReadArguments(const wxCmdLineParser& parser, psDumpRequest& request, wxString& error);
