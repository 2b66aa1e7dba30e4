#include "package/pkgDecompiler.h"

#include "base/psStrings.h"
#include "package/pkgCodeDecompiler.h"
#include "package/pkgDeclarationWriter.h"
#include "package/pkgDefaultProperties.h"
#include "package/pkgNativeTable.h"
#include "package/pkgObjectData.h"
#include "package/pkgObjectFinder.h"
#include "package/pkgPackage.h"
#include "package/pkgResolver.h"
#include "package/pkgScriptObject.h"

#include <map>
#include <utility>

namespace
{
// Classes nest no deeper than this in any game; a longer chain loops.
constexpr int MaxClassDepth = 64;
// Structs inside structs, and parents of structs: no deeper in any source.
constexpr int MaxStructDepth = 16;

} // namespace

struct pkgDecompiler::Cache
{
    // Finds parent classes in other packages, keeping those it opens.
    explicit Cache(pkgResolver* resolver) : Objects(resolver) {}
    pkgObjectFinder Objects;
    // Trees read, by package and export; null where one could not be read.
    std::map<std::pair<const pkgPackage*, int32_t>, std::unique_ptr<pkgScriptTree>> Trees;
    // About the memory the trees take.
    size_t TreeBytes = 0;

    // Trees are kept from one class to the next (parents, structs), up to
    // a bound: a decompiler that goes through every class of a package must
    // not end up holding all of their code. Called only between two
    // classes, while no tree is in use.
    void Trim()
    {
        constexpr size_t Bound = 16 * 1024 * 1024;
        // Past 16 MiB of counted trees the whole map is dropped, not single entries, so every
        // pointer Tree has handed out stops being valid at once.
        if (TreeBytes > Bound)
        {
            Trees.clear();
            TreeBytes = 0;
        }
    }
};

namespace
{
// An estimate: the tree itself, each object's struct and the payload of its token vector; other
// heap storage the objects own is not counted.
size_t TreeBytes(const pkgScriptTree& tree)
{
    size_t bytes = sizeof tree;
    for (const pkgScriptObject& object : tree.Objects)
        bytes += sizeof object + object.Code.Tokens.size() * sizeof(pkgToken);
    return bytes;
}
} // namespace

pkgDecompiler::pkgDecompiler(pkgPackage& package, pkgResolver* resolver)
    : m_package(package), m_resolver(resolver), m_cache(std::make_unique<Cache>(resolver))
{
}

pkgDecompiler::~pkgDecompiler() = default;

const pkgCodeDecompiler& pkgDecompiler::Code()
{
    if (!m_code)
    {
        m_natives = std::make_unique<pkgNativeTable>(m_package, m_resolver);
        m_code = std::make_unique<pkgCodeDecompiler>(m_package, *m_natives);
    }
    return *m_code;
}

pkgObjectFinder& pkgDecompiler::Objects()
{
    return m_cache->Objects;
}

bool pkgDecompiler::FindObject(pkgPackage& package, int32_t reference, pkgPackage*& where,
                               int32_t& exportIndex)
{
    // Goes through the cache's finder, so packages it opens stay open as long as the cache.
    return m_cache->Objects.Find(package, reference, where, exportIndex);
}

const pkgScriptTree* pkgDecompiler::Tree(pkgPackage& package, int32_t exportIndex)
{
    const auto key = std::make_pair(static_cast<const pkgPackage*>(&package), exportIndex);
    // Failed reads are stored too, as null, so a broken export is read only once and every caller
    // must check for null.
    auto found = m_cache->Trees.find(key);
    if (found != m_cache->Trees.end())
        return found->second.get();
    auto tree = std::make_unique<pkgScriptTree>();
    std::string error;
    // Read with code tokens dropped: lookups need only declarations, and the error text is
    // discarded.
    if (!pkgReadScriptTree(package, exportIndex, *tree, error, pkgCodeTokens::Dropped))
        tree.reset();
    else
        m_cache->TreeBytes += TreeBytes(*tree);
    // Stores the tree, or null after a failed read, and returns what was stored.
    return (m_cache->Trees[key] = std::move(tree)).get();
}

pkgParentClass pkgDecompiler::ParentOf(pkgPackage& package, const pkgScriptObject& object)
{
    pkgParentClass parent;
    pkgPackage* where = nullptr;
    int32_t exportIndex = -1;
    // Any failure here or below returns a pkgParentClass with Found false and every other field at
    // its default.
    if (object.SuperField == 0 || !FindObject(package, object.SuperField, where, exportIndex))
        return parent;
    pkgScriptObject super;
    std::string error;
    if (!pkgReadScriptObject(*where, exportIndex, super, error, pkgCodeTokens::Dropped) ||
        super.Kind != pkgScriptKind::Class)
        return parent;
    parent.Found = true;
    parent.ClassFlags = super.ClassFlags;
    // A ClassWithin of 0 reads as "Object" and a negative config name index as "None".
    parent.Within = super.ClassWithin != 0 ? psAnsiToUtf8(where->GetObjectName(super.ClassWithin))
                                           : std::string("Object");
    parent.Config =
        super.ClassConfigName >= 0 ? psAnsiToUtf8(where->GetName(super.ClassConfigName)) : "None";
    for (int32_t name : super.HideCategories)
        parent.HideCategories.push_back(psAnsiToUtf8(where->GetName(name)));
    return parent;
}

bool pkgDecompiler::Declaration(pkgPackage& package, int32_t classExport, const std::string& name,
                                pkgPropertyDeclaration& declaration)
{
    // Walks the class and then its parents up to MaxClassDepth links, comparing names
    // case-insensitively against the root object's direct children only; the first class in the
    // chain that declares the name wins, so a subclass's property shadows a parent's of the same
    // name.
    const std::string wanted = psLowerAscii(name);
    pkgPackage* where = &package;
    int32_t current = classExport;
    for (int depth = 0; depth < MaxClassDepth; ++depth)
    {
        const pkgScriptTree* tree = Tree(*where, current);
        if (!tree || tree->Objects.empty())
            return false;
        for (uint32_t child : tree->Children[0])
        {
            const pkgScriptObject& field = tree->Objects[child];
            const pkgExportItem* item = where->Exports.Find(field.Export);
            if (field.Kind != pkgScriptKind::Property || !item ||
                psLowerAscii(where->GetName(item->ObjectName)) != wanted)
                continue;
            // Members described, at most: more than any struct of any game.
            int budget = 4096;
            Describe(*where, *tree, child, declaration, 0, budget);
            return true;
        }
        // No property matched in this class: move to its super, which may lie in another package;
        // a super of 0 or one that cannot be found ends the search with false.
        const pkgScriptObject& object = tree->Objects[0];
        pkgPackage* next = nullptr;
        int32_t nextExport = -1;
        if (object.Kind != pkgScriptKind::Class || object.SuperField == 0 ||
            !FindObject(*where, object.SuperField, next, nextExport))
            return false;
        where = next;
        current = nextExport;
    }
    return false;
}

// Fills name, type and ArrayDim; a dynamic array takes its inner type from its first child, and a
// byte or byte element with an enum reference gets the enum's value names.
void pkgDecompiler::Describe(pkgPackage& where, const pkgScriptTree& tree, uint32_t index,
                             pkgPropertyDeclaration& declaration, int depth, int& budget)
{
    const pkgScriptObject& field = tree.Objects[index];
    // budget is shared by the whole recursion and counts every field described, nested members
    // included.
    --budget;
    if (const pkgExportItem* item = where.Exports.Find(field.Export))
        declaration.Name = psAnsiToUtf8(where.GetName(item->ObjectName));
    declaration.Type = field.Type;
    declaration.ArrayDim = field.ArrayDim;
    const pkgScriptObject* element = &field;
    if (field.Type == pkgScriptType::Array && !tree.Children[index].empty())
    {
        element = &tree.Objects[tree.Children[index][0]];
        declaration.Inner = element->Type;
        if (element->Type == pkgScriptType::Struct && element->Reference != 0)
            declaration.InnerStruct = where.GetObjectName(element->Reference);
    }
    pkgPackage* at = nullptr;
    int32_t exportIndex = -1;
    if (element->Type == pkgScriptType::Byte && element->Reference != 0 &&
        FindObject(where, element->Reference, at, exportIndex))
    {
        pkgScriptObject enumObject;
        std::string error;
        if (pkgReadScriptObject(*at, exportIndex, enumObject, error) &&
            enumObject.Kind == pkgScriptKind::Enum)
            for (int32_t value : enumObject.EnumNames)
                declaration.EnumValues.push_back(psAnsiToUtf8(at->GetName(value)));
    }
    // A struct's members, its parents' first; nesting as deep as sources go.
    if (field.Type != pkgScriptType::Struct || field.Reference == 0 || depth >= MaxStructDepth ||
        budget <= 0)
        return;
    // The chain runs from the struct out to its root parent: for C extends B extends A it holds C,
    // B, A, and the reversed loop below adds A's members, then B's, then C's.
    std::vector<std::pair<pkgPackage*, int32_t>> chain;
    int32_t reference = field.Reference;
    pkgPackage* in = &where;
    // At most MaxStructDepth links; a struct whose tree cannot be read is pushed before the check,
    // so the loop below meets it again and empties Members.
    while (chain.size() < static_cast<size_t>(MaxStructDepth) &&
           FindObject(*in, reference, at, exportIndex))
    {
        chain.emplace_back(at, exportIndex);
        const pkgScriptTree* structTree = Tree(*at, exportIndex);
        if (!structTree || structTree->Objects.empty() ||
            structTree->Objects[0].Kind != pkgScriptKind::Struct ||
            structTree->Objects[0].SuperField == 0)
            break;
        reference = structTree->Objects[0].SuperField;
        in = at;
    }
    for (auto link = chain.rbegin(); link != chain.rend(); ++link)
    {
        const pkgScriptTree* structTree = Tree(*link->first, link->second);
        if (!structTree || structTree->Objects.empty())
        {
            // An incomplete member list is cleared rather than kept, so the printer falls back to
            // its generic form instead of reading the bytes by a partial layout.
            declaration.Members.clear();
            return;
        }
        for (uint32_t child : structTree->Children[0])
            if (structTree->Objects[child].Kind == pkgScriptKind::Property)
            {
                // Running out of budget likewise leaves no members at all.
                if (budget <= 0)
                {
                    declaration.Members.clear();
                    return;
                }
                declaration.Members.emplace_back();
                Describe(*link->first, *structTree, child, declaration.Members.back(), depth + 1,
                         budget);
            }
    }
}

// Returns an empty string with error set on failure; on success the text always runs from
// "defaultproperties\n{\n" to "}\n". Default objects are printed first, then the class's own
// properties.
std::string pkgDecompiler::DefaultsBlock(const pkgScriptObject& object, std::string& error)
{
    const pkgExportItem* item = m_package.Exports.Find(object.Export);
    if (!item)
    {
        error = "no such export";
        return {};
    }
    pkgObjectData data(m_package, *item);
    if (!data.ReadError().empty())
    {
        error = data.ReadError();
        return {};
    }
    const int32_t classExport = object.Export;
    // Resolves a property name to its declaration through the class and its parents; captures this
    // and the export index by value, and is used only within this call.
    const pkgDeclarationLookup lookup =
        [this, classExport](const std::string& name, pkgPropertyDeclaration& declaration)
    { return Declaration(m_package, classExport, name, declaration); };
    std::string text = "defaultproperties\n{\n";
    // Objects made for the class's defaults are exports inside the class
    // (its ScriptText aside): each as a begin object block.
    for (const pkgExportItem& inner : m_package.Exports.Records)
    {
        pkgScriptKind kind = pkgScriptKind::Class;
        pkgScriptType type = pkgScriptType::Unknown;
        // Package holds the outer export's index plus one, so only exports directly inside the
        // class are kept; those pkgScriptKindOf recognises are the class's own declarations, not
        // default objects, and are skipped.
        if (inner.Package != object.Export + 1 || inner.Class.Value == 0 ||
            pkgScriptKindOf(m_package, inner, kind, type) ||
            pkgClassNameOf(m_package, inner) == "TextBuffer")
            continue;
        const pkgObjectData innerData(m_package, inner);
        text += "    Begin Object Class=" + psAnsiToUtf8(pkgClassNameOf(m_package, inner)) +
                " Name=" + psAnsiToUtf8(m_package.GetName(inner.ObjectName)) + "\n";
        if (!innerData.ReadError().empty())
            text += "        // Not read: " + innerData.ReadError() + "\n";
        else
            text += pkgDefaultPropertiesLines(m_package, innerData.Properties(),
                                              innerData.Bytes().data(), innerData.Offset(), 8, {});
        // A failed decode still prints the properties decoded before the failure, followed by this
        // note.
        if (innerData.Properties().Failed)
            text += "        // The properties stop here: " + innerData.Properties().Error + "\n";
        text += "    End Object\n";
    }
    text += pkgDefaultPropertiesLines(m_package, object.Defaults, data.Bytes().data(),
                                      data.Offset(), 4, lookup);
    if (object.Defaults.Failed)
        text += "    // The default properties stop here: " + object.Defaults.Error + "\n";
    return text + "}\n";
}

bool pkgDecompiler::Decompile(int32_t exportIndex, std::string& source, std::string& error)
{
    source.clear();
    // Trimmed first, while no tree from an earlier call is in use.
    m_cache->Trim();
    const pkgExportItem* item = m_package.Exports.Find(exportIndex);
    pkgScriptKind kind = pkgScriptKind::Class;
    pkgScriptType type = pkgScriptType::Unknown;
    if (!item)
    {
        error = "There is no export " + std::to_string(exportIndex + 1);
        return false;
    }
    if (!pkgScriptKindOf(m_package, *item, kind, type) ||
        (kind != pkgScriptKind::Class && kind != pkgScriptKind::State &&
         kind != pkgScriptKind::Function))
    {
        error = "Only classes, states and functions are decompiled";
        return false;
    }
    pkgScriptTree tree;
    if (!pkgReadScriptTree(m_package, exportIndex, tree, error))
        return false;
    const pkgCodeDecompiler& code = Code();
    pkgDeclarationWriter writer(m_package, tree);
    // Both callbacks capture locals by reference; they are valid only while writer is used, which
    // is within this call.
    writer.Body = [&code, &tree](const pkgScriptObject& owner, std::vector<std::string>& lines,
                                 std::string& why)
    { return code.Statements(tree, owner, lines, why); };
    const pkgScriptCode& classCode = tree.Objects[0].Code;
    writer.Condition = [&code, &classCode](uint32_t offset, std::string& text)
    { return code.ExpressionAt(classCode, offset, text); };
    // Problems met while reading the tree are listed as comments ahead of the source, which is
    // still written.
    for (const std::string& problem : tree.Problems)
        source += "// Not read: " + problem + "\n";
    if (kind == pkgScriptKind::Class)
        writer.Parent = ParentOf(m_package, tree.Objects[0]);
    source += writer.RootText();
    if (kind == pkgScriptKind::Class)
    {
        std::string why;
        const std::string defaults = DefaultsBlock(tree.Objects[0], why);
        source += defaults.empty() ? "// No default properties: " + why + "\n" : defaults;
    }
    return true;
}

bool pkgDecompiler::DefaultProperties(int32_t exportIndex, std::string& text, std::string& error)
{
    text.clear();
    m_cache->Trim();
    pkgScriptObject object;
    // Only the class object itself is read, with tokens dropped; its Defaults feed the block.
    if (!pkgReadScriptObject(m_package, exportIndex, object, error, pkgCodeTokens::Dropped))
        return false;
    if (object.Kind != pkgScriptKind::Class)
    {
        error = "Only classes have default properties";
        return false;
    }
    text = DefaultsBlock(object, error);
    // DefaultsBlock returns empty text only on failure, with error set, so emptiness is the
    // result.
    return !text.empty();
}
