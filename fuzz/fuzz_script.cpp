// Reads a package's script objects: the input is loaded as a package file,
// and for each class, state, function and struct its tree of fields is
// read, every token of their code put as disassembly text, the export
// decompiled and a class's default properties put as text. No crash, no
// hang, no sanitizer report, no memory beyond what the input's size
// justifies, and the walks' results hold together.

#include "FuzzPackage.h"

#include "package/pkgBytecode.h"
#include "package/pkgDecompiler.h"
#include "package/pkgObjectData.h"
#include "package/pkgScriptObject.h"

#include <cstddef>
#include <cstdint>

namespace
{
// Trees read per input, at most: each may hold every export.
constexpr size_t MaxTrees = 64;

void CheckCode(const pkgPackage& package, const pkgScriptCode& code)
{
    // A walk that began and stopped says why; one never begun is empty.
    FuzzCheck(code.Complete ? code.Error.empty() : code.Tokens.empty() || !code.Error.empty(),
              "a walk's result and its message disagree");
    FuzzCheck(code.FileEnd >= code.File, "a walk ends before it begins");
    for (size_t i = 0; i < code.Tokens.size(); ++i)
    {
        const pkgToken& token = code.Tokens[i];
        FuzzCheck(token.End > i && token.End <= code.Tokens.size(),
                  "a token ends outside its code");
        FuzzCheck(token.Parent < static_cast<int32_t>(i), "a token's parent follows it");
        FuzzCheck(token.Depth <= 1000, "tokens nest past the bound");
        FuzzCheck(token.File >= code.File && token.FileEnd <= code.FileEnd,
                  "a token lies outside its code");
        FuzzCheck(!code.Complete || token.Memory < code.ScriptSize, "a token lies past ScriptSize");
        pkgTokenOperandText(package, code, token);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzMemoryBudget budget(size);
    std::unique_ptr<pkgPackage> package = FuzzLoad(data, size);
    if (!package)
        return 0;
    pkgDecompiler decompiler(*package, nullptr);
    size_t trees = 0;
    for (size_t i = 0; i < package->Exports.Records.size() && trees < MaxTrees; ++i)
    {
        const pkgExportItem& item = package->Exports.Records[i];
        pkgScriptKind kind;
        pkgScriptType type;
        if (!pkgScriptKindOf(*package, item, kind, type))
            continue;
        const auto index = static_cast<int32_t>(i);
        if (kind != pkgScriptKind::Class && kind != pkgScriptKind::State &&
            kind != pkgScriptKind::Function && kind != pkgScriptKind::Struct)
        {
            pkgScriptObject object;
            std::string error;
            const bool read = pkgReadScriptObject(*package, index, object, error);
            FuzzCheck(read == error.empty(), "a read's result and its message disagree");
            continue;
        }
        ++trees;
        pkgScriptTree tree;
        std::string error;
        const bool read = pkgReadScriptTree(*package, index, tree, error);
        FuzzCheck(read || !error.empty(), "a failed read without a message");
        FuzzCheck(tree.Objects.size() == tree.Children.size() &&
                      tree.Objects.size() <= package->Exports.Records.size(),
                  "a tree holds more objects than the package");
        for (const pkgScriptObject& object : tree.Objects)
        {
            FuzzCheck(tree.Find(object.Export) == &object, "a tree finds another object");
            CheckCode(*package, object.Code);
        }
        budget.Check("reading a script tree");

        std::string source;
        decompiler.Decompile(index, source, error);
        if (kind == pkgScriptKind::Class && read)
        {
            const pkgObjectData object(*package, item);
            pkgDefaultPropertiesText(*package, tree.Objects[0].Defaults, object.Bytes().data(),
                                     object.Offset(), 4);
            decompiler.DefaultProperties(index, source, error);
        }
        budget.Check("decompiling");
    }
    return 0;
}
