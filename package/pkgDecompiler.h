#pragma once

// UnrealScript source rebuilt from a package's script objects: a class's
// declarations, code and default properties, as a person can read them and,
// where the language allows, compile them again.

#include <cstdint>
#include <memory>
#include <string>

class pkgPackage;
class pkgResolver;
class pkgNativeTable;
class pkgObjectFinder;
class pkgCodeDecompiler;
struct pkgPropertyList;
struct pkgScriptObject;
struct pkgScriptTree;
struct pkgParentClass;
struct pkgPropertyDeclaration;

class pkgDecompiler
{
public:
    // resolver (may be null) finds the packages that define the natives the
    // code calls and the parent classes in other packages.
    pkgDecompiler(pkgPackage& package, pkgResolver* resolver);
    ~pkgDecompiler();
    pkgDecompiler(const pkgDecompiler&) = delete;
    pkgDecompiler& operator=(const pkgDecompiler&) = delete;

    // The source of export exportIndex (0-based): a class's whole source,
    // or a function's or state's declaration and code. UTF-8, lines ended
    // by '\n'. A function or state whose code cannot be rebuilt keeps its
    // declaration, with one line "// Cannot decompile: REASON" as its body.
    // False, with error, for an export that is no class, state or function,
    // or that cannot be read at all.
    bool Decompile(int32_t exportIndex, std::string& source, std::string& error);

    // A class's default properties as a "defaultproperties" block, from
    // "defaultproperties\n{\n" to "}\n".
    bool DefaultProperties(int32_t exportIndex, std::string& text, std::string& error);

    // Finds objects of the package and, through the resolver, of the
    // packages it imports from, keeping those it opens for this decompiler's
    // life (a texture of a mesh's material, a parent class).
    pkgObjectFinder& Objects();

private:
    struct Cache;

    const pkgCodeDecompiler& Code();
    // The object a reference names, here or in the package that defines
    // it: false where neither holds it.
    bool FindObject(pkgPackage& package, int32_t reference, pkgPackage*& where,
                    int32_t& exportIndex);
    // The declarations of a class or struct and its fields, kept without
    // their code's tokens.
    const pkgScriptTree* Tree(pkgPackage& package, int32_t exportIndex);
    pkgParentClass ParentOf(pkgPackage& package, const pkgScriptObject& object);
    bool Declaration(pkgPackage& package, int32_t classExport, const std::string& name,
                     pkgPropertyDeclaration& declaration);
    // What the declaration of tree.Objects[index], read from where, says.
    void Describe(pkgPackage& where, const pkgScriptTree& tree, uint32_t index,
                  pkgPropertyDeclaration& declaration, int depth, int& budget);
    std::string DefaultsBlock(const pkgScriptObject& object, std::string& error);

    pkgPackage& m_package;
    pkgResolver* m_resolver;
    std::unique_ptr<pkgNativeTable> m_natives; // made when first needed
    std::unique_ptr<pkgCodeDecompiler> m_code;
    std::unique_ptr<Cache> m_cache;
};

// The lines of a property list in default-properties syntax
// ("Name=Value", "Name(2)=Value", structs as "(A=1,B=2)", object
// references as "Class'Package.Name'"), each indented by indent spaces and
// ended by '\n'. The list was decoded from the object data at data, which
// lie at file offset base.
std::string pkgDefaultPropertiesText(const pkgPackage& package, const pkgPropertyList& list,
                                     const uint8_t* data, uint64_t base, int indent);
