/*
 * Turns package views into the dump's text: every cell goes through psDumpEscape, cells are joined
 * by TAB and each row is one line. psDumpModel and psDumpTree fill a string and, given a stream,
 * hand it to psDumpWrite in pieces of about 64 KiB, so long pages are streamed. psDumpHeader only
 * appends to the caller's string. psDumpWriteLine is for single messages and flushes at once,
 * while psDumpWrite leaves buffering to the stream.
 */
#include "dump/psDumpText.h"

#include "base/psStrings.h"
#include "controls/psListModel.h"
#include "package/pkgFlags.h"
#include "package/pkgPackage.h"
#include "views/psPageSet.h"
#include "views/psTreeWalk.h"

#include <cstdio>

// Writes the bytes with no conversion and no flush, so output from many calls stays in the
// stream's buffer until it fills or is flushed.
void psDumpWrite(FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

void psDumpWriteLine(FILE* stream, const wxString& text)
{
    std::string line = text.utf8_string();
    // An empty text still gives one bare line end.
    if (line.empty() || line.back() != '\n')
        line += '\n';
    psDumpWrite(stream, line);
    // The flush sends the line out at once rather than leaving it in the buffer.
    std::fflush(stream);
}

std::string psDumpEscape(const wxString& text)
{
    // UTF-8 never uses ASCII bytes inside a multi-byte character, so the
    // bytes can be escaped one by one.
    const std::string utf8 = text.utf8_string();
    std::string out;
    out.reserve(utf8.size());
    // Example: a cell holding a, TAB, b becomes the four characters a\tb, so it can no longer
    // split into two fields.
    for (char c : utf8)
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        // Every other byte, other control characters and UTF-8 bytes included, is copied
        // unchanged.
        default:
            out += c;
        }
    }
    return out;
}

void psDumpTree(const pkgPackage& package, const psPageInfo& page, int view, FILE* out)
{
    // The columns come from the page's own definition, so the dump has the same cells as the
    // window's list.
    psListModel model;
    page.DefineColumns(model, package);
    const int columns = static_cast<int>(model.GetColumns().size());
    // The model serves only for columns and cell text; the rows come from the tree built for the
    // given view.
    std::unique_ptr<psTreeNode> root = page.BuildTree(package, view);

    std::string text;
    psWalkExpandedTree(model, *root, page.MainColumn,
                       [&](psTreeNode& node, int depth)
                       {
                           // Example: a node at depth 0 starts with no blanks, one at depth 2 with
                           // four.
                           text.append(static_cast<size_t>(depth) * 2, ' ');
                           for (int column = 0; column < columns; ++column)
                           {
                               if (column > 0)
                                   text += '\t';
                               text += psDumpEscape(
                                   psAnsiToWx(psNodeText(model, node, column, page.MainColumn)));
                           }
                           text += '\n';
                           // 1 << 16 is 65536, the same 64 KiB limit psDumpModel uses.
                           if (text.size() > 1 << 16)
                           {
                               psDumpWrite(out, text);
                               text.clear();
                           }
                       });
    psDumpWrite(out, text);
}

void psDumpModel(psListModel& model, std::string& out, FILE* stream)
{
    const auto& columns = model.GetColumns();
    const int count = static_cast<int>(columns.size());
    for (int column = 0; column < count; ++column)
    {
        if (column > 0)
            out += '\t';
        out += psDumpEscape(columns[static_cast<size_t>(column)].Title);
    }
    out += '\n';
    // Only rows the model counts as visible are written, in its order, so rows it hides stay out
    // of the dump.
    const int rows = model.VisibleCount();
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < count; ++column)
        {
            if (column > 0)
                out += '\t';
            out += psDumpEscape(psAnsiToWx(model.GetCellText(row, column)));
        }
        out += '\n';
        // With no stream everything stays in out for the caller to write.
        if (stream && out.size() > 64 * 1024)
        {
            psDumpWrite(stream, out);
            out.clear();
        }
    }
}

void psDumpHeader(const pkgPackage& package, std::string& out)
{
    const pkgHeader& header = package.Header;
    // Sixteen bytes hold "0x", eight hex digits and the terminator.
    char signature[16];
    std::snprintf(signature, sizeof signature, "0x%08X", header.Signature);
    char flags[16];
    // %.8X pads with zeros to eight digits just as %08X does.
    std::snprintf(flags, sizeof flags, "0x%.8X", header.PackageFlags);
    std::string names;
    // The bit names come from the PackageFlags table of the header's generation.
    FlagsToText(FindFlagTable("PackageFlags", header.Features.Generation), header.PackageFlags,
                names);
    out += std::string("Signature\t") + signature + '\n';
    // The Encryption line appears only for an encrypted package, between Signature and Version.
    if (package.GetEncryption().IsOn())
        out += "Encryption\t" + package.GetEncryption().Name + '\n';
    out += "Version\t" + std::to_string(header.Version) + '\n';
    out += "SubVersion\t" + std::to_string(header.SubVersion) + '\n';
    out += std::string("PackageFlags\t") + flags + '\t' + psDumpEscape(psAnsiToWx(names)) + '\n';
    // Other packages stop after PackageFlags; only Unreal Engine 3 headers have the summary below.
    if (!header.Features.UnrealEngine3)
        return;
    const pkgSummaryUE3& summary = header.UE3;
    char compression[16];
    std::snprintf(compression, sizeof compression, "0x%08X", summary.CompressionFlags);
    out += "FolderName\t" + psDumpEscape(psAnsiToWx(summary.FolderName)) + '\n';
    out += "EngineVersion\t" + std::to_string(summary.EngineVersion) + '\n';
    out += "CookerVersion\t" + std::to_string(summary.CookerVersion) + '\n';
    out += std::string("CompressionFlags\t") + compression + '\n';
    // Chunks and generations are printed as counts only, not listed.
    out += "CompressedChunks\t" + std::to_string(summary.Chunks.size()) + '\n';
    out += "Generations\t" + std::to_string(summary.Generations.size()) + '\n';
}
