/*
 * Turns the command line into a psDumpRequest. psDumpDescribe declares every option on a
 * wxCmdLineParser; after the parser has run, psDumpReadArguments copies the options and parameters
 * into the request and checks which combinations are allowed. It returns false with an error text
 * on the first combination it refuses. Export requests and object requests are checked by their
 * own helpers before the page, find, deps and tree options. psDumpUsage holds the help text that
 * describes the options declared here.
 */
#include "dump/psDumpCommandLine.h"

#include "controls/psListModel.h"
#include "package/pkgAssetKind.h"
#include "package/pkgPackage.h"
#include "views/psPageSet.h"

#include <algorithm>

#include <wx/cmdline.h>

namespace
{
// A name accepted by --syntax and the number that is stored as RegEx.Syntax when it matches.
struct SyntaxName
{
    const char* Name;
    int Syntax;
};
// Matched case-insensitively; "extended" is listed first and is described as the default in the
// help text.
const SyntaxName Syntaxes[] = {{"extended", 0}, {"advanced", 1}, {"basic", 2}};

// The number of columns of a page: its columns declared on a package that
// holds nothing.
int ColumnCount(const psPageInfo& page)
{
    // An empty package lets the columns be counted while the arguments are still being read,
    // before any file is opened.
    const pkgPackage empty;
    psListModel model;
    page.DefineColumns(model, empty);
    return static_cast<int>(model.GetColumns().size());
}

// A column number of the page: decimal digits only, below the column count.
bool ReadColumn(const wxString& text, const psPageInfo& page, int& column, wxString& error)
{
    const int count = ColumnCount(page);
    unsigned long value = 0;
    // Fewer than 10 digits keeps the value within 999999999, so ToULong cannot overflow. A sign, a
    // blank or an empty text fails here, so "-1" and " 2" are refused.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == wxString::npos &&
                        text.length() < 10;
    // The bound check does the rest: on a page with 5 columns, "4" is accepted, while "5" gives
    // "its columns are 0 to 4".
    if (!digits || !text.ToULong(&value) || value >= static_cast<unsigned long>(count))
    {
        error.Printf("No column '%s' on the %s page: its columns are 0 to %d", text, page.Caption,
                     count - 1);
        return false;
    }
    column = static_cast<int>(value);
    return true;
}

// --export: alone, with the kinds it writes and the files.
bool ReadExportRequest(psDumpRequest& request, const std::vector<wxString>& classes,
                       bool otherOptions, wxString& error)
{
    // The kinds that --class may name with --export.
    const std::vector<pkgAssetKindInfo>& kinds = pkgAssetKinds();
    // Checked before anything else, so a wrong option is reported even when --class names no known
    // kind.
    if (otherOptions)
    {
        error = "--export writes files: it takes no other option than --class and --verbose";
        return false;
    }
    for (const wxString& kind : classes)
    {
        // The match ignores case, but the kind's own spelling is what gets stored, so "texture" is
        // saved under its listed name.
        const auto known =
            std::find_if(kinds.begin(), kinds.end(),
                         [&](const pkgAssetKindInfo& k) { return kind.CmpNoCase(k.Name) == 0; });
        if (known == kinds.end())
        {
            wxString names;
            // Joins the names as a sentence: for three kinds A, B and C it gives "A, B or C", and
            // a single kind stands alone.
            for (size_t k = 0; k < kinds.size(); ++k)
                names << (k == 0 ? "" : k + 1 < kinds.size() ? ", " : " or ") << kinds[k].Name;
            error.Printf("Unknown class '%s' for --export: use %s", kind, names);
            return false;
        }
        request.ExportKinds.push_back(known->Name);
    }
    // Export takes any number of files but needs at least one.
    if (request.Files.empty())
    {
        error = "Missing FILE...";
        return false;
    }
    return true;
}

// The options of the object pages: one of them at a time, none of the
// page options beside them, and the files they need.
bool ReadObjectRequest(psDumpRequest& request, bool pageOptions, wxString& error)
{
    // Counts the options that each ask for an object page; at most one may be given.
    const int chosen = (request.Properties ? 1 : 0) + (request.Text.empty() ? 0 : 1) +
                       (request.Hex.empty() ? 0 : 1) + (request.MeshInfo.empty() ? 0 : 1) +
                       (request.ScriptDirectory.empty() ? 0 : 1);
    // --object only narrows --properties, so on its own it is refused here rather than ignored.
    if (!request.Object.empty() && !request.Properties)
    {
        error = "--object chooses the export of --properties: give it with --properties";
        return false;
    }
    // The pages of one script object.
    const bool decompileOne = request.Decompile && request.ScriptDirectory.empty();
    const int scriptPages = (decompileOne ? 1 : 0) + (request.Disassemble.empty() ? 0 : 1) +
                            (request.Defaults.empty() ? 0 : 1);
    if (scriptPages > 0)
    {
        // A script page excludes every other object option, including --export-scripts.
        if (scriptPages > 1 || chosen > 0)
        {
            error = "--decompile, --disassemble and --defaults go one at a time, without "
                    "--properties, --text, --hex, --mesh-info or --export-scripts";
            return false;
        }
        if (pageOptions || request.Header || request.Find || request.Deps)
        {
            error = "--decompile, --disassemble and --defaults print no page: they take no "
                    "--header, --page, --filter, --sort, --syntax, --tree, --mode, --find or "
                    "--deps";
            return false;
        }
        // params refers to request.Files itself, so taking the REF out below also removes it from
        // the request.
        std::vector<wxString>& params = request.Files;
        if (decompileOne)
        {
            if (params.empty())
            {
                error = "Missing REF and FILE";
                return false;
            }
            request.Script = params.front();
            params.erase(params.begin());
        }
        if (params.empty())
        {
            error = "Missing FILE";
            return false;
        }
        if (params.size() > 1)
        {
            error.Printf("Unexpected parameter '%s'", params[1]);
            return false;
        }
        request.File = params.front();
        return true;
    }
    // No object option: the request is left for the page, find, deps and tree checks in the
    // caller.
    if (chosen == 0)
        return true;
    if (chosen > 1)
    {
        error = "--properties, --text, --hex, --mesh-info and --export-scripts go one at a time";
        return false;
    }
    if (pageOptions || request.Header)
    {
        error = "--properties, --text, --hex, --mesh-info and --export-scripts print no page: they "
                "take no --header, --page, --filter, --sort, --syntax, --tree or --mode";
        return false;
    }
    if (request.Files.empty())
    {
        // --export-scripts takes several files, hence "FILE..."; the other object options take
        // exactly one.
        error = request.ScriptDirectory.empty() ? "Missing FILE" : "Missing FILE...";
        return false;
    }
    // Only --export-scripts accepts more than one file.
    if (request.ScriptDirectory.empty() && request.Files.size() > 1)
    {
        error.Printf("Unexpected parameter '%s'", request.Files[1]);
        return false;
    }
    return true;
}
} // namespace

// The full help, written to out for --help and to err after a bad command line.
const char* psDumpUsage()
{
    return "Usage: pakscope-dump [--page tables|names|exports|imports] [--filter COLUMN=TEXT]...\n"
           "                     [--sort COLUMN]... [--syntax extended|advanced|basic]\n"
           "                     [--case-sensitive] [--no-backrefs] [--verbose] FILE\n"
           "       pakscope-dump --tree exports|imports [--mode N] [--verbose] FILE\n"
           "       pakscope-dump --header [--verbose] FILE\n"
           "       pakscope-dump --find REGEX [--class REGEX] [--syntax SYNTAX]\n"
           "                     [--case-sensitive] [--no-backrefs] DIR...\n"
           "       pakscope-dump --deps [--search DIR]... FILE\n"
           "       pakscope-dump --properties [--object REF] [--verbose] FILE\n"
           "       pakscope-dump --text REF | --hex REF [--verbose] FILE\n"
           "       pakscope-dump --mesh-info REF [--verbose] FILE\n"
           "       pakscope-dump --decompile REF | --disassemble REF | --defaults REF\n"
           "                     [--verbose] FILE\n"
           "       pakscope-dump --export-scripts DIR [--decompile] [--verbose] FILE...\n"
           "       pakscope-dump --export DIR [--class Texture|Sound|Music|Class|Mesh]...\n"
           "                     [--verbose] FILE...\n"
           "       pakscope-dump --help | --version\n"
           "\n"
           "Prints the pages of an Unreal package as text. Without --page it prints the\n"
           "Tables, Names, Exports and Imports pages, each under a line [Caption] and\n"
           "followed by an empty line.\n"
           "\n"
           "  --page PAGE           only this page, with no caption line\n"
           "  --filter COLUMN=TEXT  type TEXT into the filter box of column COLUMN (from 0)\n"
           "                        of the page; all filters apply together, as Return does\n"
           "  --sort COLUMN         click the header of column COLUMN; repeat it for more\n"
           "                        clicks, done in order after the filters\n"
           "  --syntax SYNTAX       regular expressions: extended (default), advanced, basic\n"
           "  --case-sensitive      regular expressions tell upper from lower case\n"
           "  --no-backrefs         regular expressions without back references\n"
           "  --tree TREE           print a view of the Export Tree or Import Tree page with\n"
           "                        every node expanded: a line per node, indented by two\n"
           "                        blanks per level, its cells as on the page\n"
           "  --mode N              the view: its place in the page's drop-down list, from 0\n"
           "                        (default 0; Export Tree 0 to 6, Import Tree 0 to 1)\n"
           "  --header              print the header instead: Signature, Encryption (for\n"
           "                        an encrypted Lineage II file), Version, SubVersion and\n"
           "                        PackageFlags; for Unreal Engine 3 then FolderName,\n"
           "                        EngineVersion, CookerVersion, CompressionFlags,\n"
           "                        CompressedChunks and Generations\n"
           "  --find REGEX          search the packages of the folders (with their\n"
           "                        subfolders) for exports whose ObjectName matches REGEX:\n"
           "                        prints File, Export, Path and Class, the files in the\n"
           "                        byte order of their paths, the exports in table order\n"
           "  --class REGEX         with --find: only exports whose class name matches\n"
           "  --deps                print each package FILE imports from (Package) and the\n"
           "                        file that provides it (File), or 'missing'; searched\n"
           "                        are the --search folders with their subfolders, then\n"
           "                        FILE's folder, and the game's folders beside a folder\n"
           "                        named System, Textures, Sounds, StaticMeshes,\n"
           "                        Animations, Maps or Music\n"
           "  --search DIR          with --deps: a folder to search first; repeat it for more\n"
           "  --properties          print the tagged properties of every export: a line a\n"
           "                        property with the columns Export, Offset, Name, Index,\n"
           "                        Type, Struct, Size and Value (in default-properties\n"
           "                        syntax); a list that cannot be read to its end ends\n"
           "                        with a line whose Type is Error\n"
           "  --object REF          only the properties of this export\n"
           "  --text REF            print the script source of a class, or the text of a\n"
           "                        TextBuffer, as UTF-8 with its line ends as stored\n"
           "  --hex REF             print the bytes of an export, 16 a line, as\n"
           "                        OFFSET: hex pairs  text (file offsets)\n"
           "  --mesh-info REF       print a mesh's class (Mesh, LodMesh, VertMesh or\n"
           "                        StaticMesh) and a line each for its Vertices (in one\n"
           "                        frame), Triangles, Frames, Sections (StaticMesh) and\n"
           "                        Sequences (then one line each: name, first frame,\n"
           "                        frames, rate), its Texture slots (then one line each:\n"
           "                        slot, material, the texture found and its size or why\n"
           "                        none was), and the Bounds of its first frame in Unreal\n"
           "                        units, also in glTF axes; its textures are looked for\n"
           "                        as --deps finds packages\n"
           "  --decompile REF       print the source of a class, state or function as it\n"
           "                        is rebuilt from the package's objects and bytecode\n"
           "  --disassemble REF     print the tokens of the code of a class, state or\n"
           "                        function: a line a token with the columns Memory and\n"
           "                        File (its offsets), Token (indented by two blanks per\n"
           "                        level of nesting) and Operands; a walk that stops ends\n"
           "                        with a line whose Token is Error\n"
           "  --defaults REF        print the default properties of a class in the table\n"
           "                        of --properties\n"
           "  --export-scripts DIR  write the source of every class of each FILE to\n"
           "                        DIR/PACKAGE/Classes/CLASS.uc and print each path: the\n"
           "                        stored source (with the decoded default properties\n"
           "                        where it has none), else the decompiled source; with\n"
           "                        --decompile, the decompiled source of every class.\n"
           "                        A FILE that does not load is reported, the others go on\n"
           "  --export DIR          write the textures (as PNG files of their largest mip\n"
           "                        level), sounds and songs (as the files they hold),\n"
           "                        classes (stored or decompiled, as --export-scripts\n"
           "                        writes them) and meshes (as binary glTF files, .glb,\n"
           "                        with their textures) of each FILE to\n"
           "                        DIR/PACKAGE/CLASS/PATH.EXT (classes to\n"
           "                        DIR/PACKAGE/Classes/NAME.uc; meshes to\n"
           "                        DIR/PACKAGE/MESHCLASS/PATH.glb) and print each\n"
           "                        path; each object skipped is reported with its reason\n"
           "                        on standard error, with a progress bar there when it is\n"
           "                        a terminal. Exit status 1 when something was skipped\n"
           "  --class KIND          with --export: only this kind (Texture, Sound, Music,\n"
           "                        Class or Mesh); repeat it for more\n"
           "  --verbose             also print the reader's timing lines on standard error,\n"
           "                        and a line on the kind of file where it is not a plain\n"
           "                        package with the usual signature\n"
           "  -h, --help            print this help and exit\n"
           "  --version             print the version and exit\n"
           "\n"
           "Each page prints a line of column titles, then one line per row as the list\n"
           "shows it; cells are separated by a TAB, and a backslash, TAB, line feed or\n"
           "carriage return in a cell prints as \\\\, \\t, \\n or \\r. Output is UTF-8.\n"
           "REF is an export's number (the # column of the Exports page) or its path as\n"
           "that page shows it (Package.ObjectName), with or without the package's name\n"
           "in front.\n"
           "Packages of Unreal Engine 1 and 2 (versions 61 to 199) and of Unreal Engine 3\n"
           "(200 and later, .upk .udk .u) are read, the latter plain or compressed with\n"
           "zlib or LZO (offsets are those of the package uncompressed). Refused: console\n"
           "(big-endian) and fully compressed packages, licensee layouts of the summary,\n"
           "other compression methods and broken chunks, each with its reason.\n"
           "Exit status: 0 done, 1 the package did not load (with --find: a file or folder\n"
           "could not be read; the others are still searched), 2 bad arguments (or an\n"
           "unknown REF). A missing package does not fail --deps: the table says so.\n";
}

// Must run before Parse; the parser then accepts only the options named here, each under a long
// name alone except for help.
void psDumpDescribe(wxCmdLineParser& parser)
{
    // The texts of the options are in psDumpUsage.
    parser.SetSwitchChars("-");
    // The help option makes Parse return -1, which psDumpRun answers with the usage and status 0.
    parser.AddSwitch("h", "help", "", wxCMD_LINE_OPTION_HELP);
    parser.AddSwitch("", "version");
    parser.AddSwitch("", "header");
    parser.AddOption("", "page");
    parser.AddOption("", "filter");
    parser.AddOption("", "sort");
    parser.AddOption("", "syntax");
    parser.AddOption("", "tree");
    parser.AddOption("", "mode");
    parser.AddSwitch("", "case-sensitive");
    parser.AddSwitch("", "no-backrefs");
    parser.AddSwitch("", "verbose");
    parser.AddOption("", "find");
    parser.AddOption("", "class");
    parser.AddSwitch("", "deps");
    parser.AddOption("", "search");
    parser.AddSwitch("", "properties");
    parser.AddOption("", "object");
    parser.AddOption("", "text");
    parser.AddOption("", "hex");
    parser.AddOption("", "mesh-info");
    parser.AddOption("", "export-scripts");
    parser.AddSwitch("", "decompile");
    parser.AddOption("", "disassemble");
    parser.AddOption("", "defaults");
    parser.AddOption("", "export");
    // Any number of parameters is accepted at this stage; how many each mode needs is checked in
    // psDumpReadArguments.
    parser.AddParam("FILE", wxCMD_LINE_VAL_STRING,
                    wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE);
}

// Fills the request from a parsed command line and checks its combinations in a fixed order:
// version, then export, then the object options, then page, syntax, find, deps, tree, header,
// filters and sorts, and last the file. On the first refusal it sets error and returns false; the
// request may then be partly filled.
bool psDumpReadArguments(const wxCmdLineParser& parser, psDumpRequest& request, wxString& error)
{
    const std::vector<const psPageInfo*> pages = psPagesOfKind(psPageKind::List);
    std::vector<wxString> filters;
    std::vector<wxString> sorts;
    wxString page;
    wxString syntax;
    wxString tree;
    wxString mode;
    bool hasClass = false;
    std::vector<wxString> classes;
    // Every occurrence of an option is visited, so an option that keeps one value, such as --page
    // or --text, ends up with the last one read.
    for (const wxCmdLineArg& arg : parser.GetArguments())
    {
        // Parameters are collected after the loop through GetParam.
        if (arg.GetKind() == wxCMD_LINE_PARAM)
            continue;
        // Every option declared in psDumpDescribe has a long name, and the one with a short name
        // (-h) never reaches this point because Parse returns -1 for it.
        const wxString name = arg.GetLongName();
        if (name == "version")
            request.Version = true;
        else if (name == "header")
            request.Header = true;
        else if (name == "verbose")
            request.Verbose = true;
        else if (name == "case-sensitive")
            request.RegEx.CaseSensitive = true;
        else if (name == "no-backrefs")
            request.RegEx.BackReferences = false;
        else if (name == "page")
            page = arg.GetStrVal();
        else if (name == "syntax")
            syntax = arg.GetStrVal();
        else if (name == "tree")
            tree = arg.GetStrVal();
        else if (name == "mode")
            mode = arg.GetStrVal();
        else if (name == "filter")
            filters.push_back(arg.GetStrVal());
        else if (name == "sort")
            sorts.push_back(arg.GetStrVal());
        else if (name == "find")
        {
            request.Find = true;
            request.FindPattern = arg.GetStrVal();
        }
        else if (name == "class")
        {
            // --class serves two modes: as a regular expression for --find (the last one given is
            // kept) and as a list of kinds for --export (all are kept).
            hasClass = true;
            request.ClassPattern = arg.GetStrVal();
            classes.push_back(arg.GetStrVal());
        }
        else if (name == "deps")
            request.Deps = true;
        else if (name == "search")
            request.SearchFolders.push_back(arg.GetStrVal());
        else if (name == "properties")
            request.Properties = true;
        else if (name == "object")
            request.Object = arg.GetStrVal();
        else if (name == "text")
            request.Text = arg.GetStrVal();
        else if (name == "hex")
            request.Hex = arg.GetStrVal();
        else if (name == "mesh-info")
            request.MeshInfo = arg.GetStrVal();
        else if (name == "export-scripts")
            request.ScriptDirectory = arg.GetStrVal();
        else if (name == "decompile")
            request.Decompile = true;
        else if (name == "disassemble")
            request.Disassemble = arg.GetStrVal();
        else if (name == "defaults")
            request.Defaults = arg.GetStrVal();
        else if (name == "export")
            request.ExportDirectory = arg.GetStrVal();
    }
    for (size_t i = 0; i < parser.GetParamCount(); ++i)
        request.Files.push_back(parser.GetParam(i));
    const std::vector<wxString>& params = request.Files;
    if (!params.empty())
        request.File = params.front();
    // --version ignores everything else on the line, even options that would otherwise be refused.
    if (request.Version)
        return true;
    // Export allows only --class and --verbose beside it: every other option, including the
    // regular expression switches, counts as another option and is refused.
    if (!request.ExportDirectory.empty())
        return ReadExportRequest(
            request, classes,
            request.Header || !page.empty() || !tree.empty() || !mode.empty() || !filters.empty() ||
                !sorts.empty() || !syntax.empty() || request.Find || request.Deps ||
                !request.SearchFolders.empty() || request.Properties || !request.Object.empty() ||
                !request.Text.empty() || !request.Hex.empty() || !request.MeshInfo.empty() ||
                !request.ScriptDirectory.empty() || request.Decompile ||
                !request.Disassemble.empty() || !request.Defaults.empty() ||
                request.RegEx.CaseSensitive || !request.RegEx.BackReferences,
            error);
    // Header is not in the page options passed here because ReadObjectRequest checks it itself.
    // Find and Deps are also left out, since only script pages test them there.
    if (!ReadObjectRequest(request,
                           !page.empty() || !tree.empty() || !mode.empty() || !filters.empty() ||
                               !sorts.empty() || !syntax.empty(),
                           error))
        return false;
    // Object requests that ReadObjectRequest accepted still refuse --find and --deps.
    if (request.ForObjects() && (request.Find || request.Deps))
    {
        error = "--properties, --text, --hex, --mesh-info and --export-scripts take no --find or "
                "--deps";
        return false;
    }
    // An object request needs none of the checks below.
    if (request.ForObjects())
        return true;

    // Page names match case-insensitively, and the first matching page is kept.
    if (!page.empty())
    {
        for (const psPageInfo* candidate : pages)
            if (!request.ListPage && page.CmpNoCase(candidate->Name) == 0)
                request.ListPage = candidate;
        if (!request.ListPage)
        {
            error.Printf("Unknown page '%s': use tables, names, exports or imports", page);
            return false;
        }
    }
    // If several entries matched, the last would win; with distinct names at most one can.
    if (!syntax.empty())
    {
        bool known = false;
        for (const SyntaxName& entry : Syntaxes)
        {
            if (syntax.CmpNoCase(entry.Name) == 0)
            {
                request.RegEx.Syntax = entry.Syntax;
                known = true;
            }
        }
        if (!known)
        {
            error.Printf("Unknown syntax '%s': use extended, advanced or basic", syntax);
            return false;
        }
    }
    // Unlike the set passed to ReadObjectRequest, this one counts --header as a page option,
    // because find and deps refuse it as well.
    const bool pageOptions = request.Header || !page.empty() || !tree.empty() || !mode.empty() ||
                             !filters.empty() || !sorts.empty();
    // Both are checked before the modes below, so --class without --find fails even when --deps or
    // a page was asked.
    if (hasClass && !request.Find)
    {
        error = "--class narrows --find: give it with --find";
        return false;
    }
    if (!request.SearchFolders.empty() && !request.Deps)
    {
        error = "--search tells --deps where to look: give it with --deps";
        return false;
    }
    // Every parameter is taken as a folder. File is cleared because --find reads no single
    // package, and the file checks below are skipped by the return.
    if (request.Find)
    {
        if (pageOptions || request.Deps)
        {
            error = "--find searches folders: it takes no --header, --page, --tree, --mode, "
                    "--filter, --sort or --deps";
            return false;
        }
        if (params.empty())
        {
            error = "Missing DIR";
            return false;
        }
        request.Folders = params;
        request.File.clear();
        return true;
    }
    // Outside --find and export, a second parameter is always an error, named in the message.
    if (params.size() > 1)
    {
        error.Printf("Unexpected parameter '%s'", params[1]);
        return false;
    }
    // --deps accepts --search, which the checks above allow only with it.
    if (request.Deps)
    {
        if (pageOptions)
        {
            error = "--deps lists what a package needs: it takes no --header, --page, --tree, "
                    "--mode, --filter or --sort";
            return false;
        }
        if (request.File.empty())
        {
            error = "Missing FILE";
            return false;
        }
        return true;
    }
    // A tree page is chosen by name, case-insensitively, from the pages of tree kind.
    if (!tree.empty())
    {
        for (const psPageInfo* candidate : psPagesOfKind(psPageKind::Tree))
            if (!request.TreePage && tree.CmpNoCase(candidate->Name) == 0)
                request.TreePage = candidate;
        if (!request.TreePage)
        {
            error.Printf("Unknown tree '%s': use exports or imports", tree);
            return false;
        }
        if (request.Header || !page.empty() || !filters.empty() || !sorts.empty())
        {
            error = "--tree prints a tree: it takes no --header, --page, --filter or --sort";
            return false;
        }
        const psPageInfo& treePage = *request.TreePage;
        // The modes are the entries of the page's view list. With 2 views, "--mode 1" is accepted
        // and "--mode 2" gives "its modes are 0 to 1".
        const int modes = static_cast<int>(treePage.ViewNames().size());
        unsigned long value = 0;
        // Without --mode the value stays 0, the first view.
        if (!mode.empty())
        {
            const bool digits =
                mode.find_first_not_of("0123456789") == wxString::npos && mode.length() < 10;
            if (!digits || !mode.ToULong(&value) || value >= static_cast<unsigned long>(modes))
            {
                error.Printf("No mode '%s' in the %s: its modes are 0 to %d", mode,
                             treePage.Caption, modes - 1);
                return false;
            }
        }
        request.View = static_cast<int>(value);
    }
    else if (!mode.empty())
    {
        error = "--mode chooses a view of a tree: give it with --tree";
        return false;
    }
    // --page was already checked against --tree above; these checks cover --header and the list
    // page.
    if (request.Header && (request.ListPage || !filters.empty() || !sorts.empty()))
    {
        error = "--header prints no page: it takes no --page, --filter or --sort";
        return false;
    }
    // Filters and sorts need a page to number their columns, which also ensures the ListPage used
    // below is set.
    if (!request.ListPage && (!filters.empty() || !sorts.empty()))
    {
        error = "--filter and --sort work on one page: give it with --page";
        return false;
    }
    for (const wxString& filter : filters)
    {
        // Only the first '=' splits, so the text may hold more: "2=a=b" filters column 2 with
        // "a=b". An empty column part, as in "=x", is refused by ReadColumn.
        const size_t equals = filter.find('=');
        if (equals == wxString::npos)
        {
            error.Printf("Filter '%s' is not COLUMN=TEXT", filter);
            return false;
        }
        int column = 0;
        if (!ReadColumn(filter.substr(0, equals), *request.ListPage, column, error))
            return false;
        request.Filters.emplace_back(column, filter.substr(equals + 1));
    }
    // Sorts are kept in the order given, and Arrange clicks them in that order.
    for (const wxString& sort : sorts)
    {
        int column = 0;
        if (!ReadColumn(sort, *request.ListPage, column, error))
            return false;
        request.Sorts.push_back(column);
    }
    // The header, a page, a tree and the default dump of all pages all need the one package file.
    if (request.File.empty())
    {
        error = "Missing FILE";
        return false;
    }
    return true;
}
