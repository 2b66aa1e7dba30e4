#pragma once

// The declarations of a class, function or state as UnrealScript source,
// from the script objects of a pkgScriptTree: the class line, constants,
// enums, structs, variables, the replication block, functions and states.
// Code comes from callbacks, so that the writer needs nothing but the tree
// and the package's names.

#include "package/pkgScriptObject.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class pkgPackage;

// What a class line needs to know of the parent class, which may lie in
// another package: the modifiers a class passes to its subclasses are
// printed only where the parent lacks them.
struct pkgParentClass
{
    bool Found = false;
    uint32_t ClassFlags = 0;
    std::string Within; // the name of its ClassWithin, "Object" for none
    std::string Config; // its ClassConfigName
    std::vector<std::string> HideCategories;
};

class pkgDeclarationWriter
{
public:
    // The statements of a function's or state's code, one line each, nested
    // lines indented by 4 more spaces; false with error where they cannot
    // be rebuilt (error names the file offset).
    using BodyFunction = std::function<bool(const pkgScriptObject& owner,
                                            std::vector<std::string>& lines, std::string& error)>;
    // The text of the replication condition at a memory offset of the
    // class's code; false where there is none.
    using ConditionFunction = std::function<bool(uint32_t memoryOffset, std::string& text)>;

    pkgDeclarationWriter(const pkgPackage& package, const pkgScriptTree& tree);

    BodyFunction Body;           // none: bodies are left empty
    ConditionFunction Condition; // none: conditions are unknown
    pkgParentClass Parent;       // the class's parent, for the class line

    // The whole text of the tree's root: a class without its default
    // properties, or a function or state with its body.
    std::string RootText() const;

    // The parts, each for Objects[index] of the tree.
    std::string ClassLine(uint32_t index) const;
    std::string TypeText(uint32_t index) const;
    // "var(Category) modifiers TYPE NAME[N];"; categoryOwner is the name a
    // bare "var()" stands for.
    std::string VarLine(uint32_t index, const std::string& categoryOwner) const;
    std::string FunctionHeader(uint32_t index) const;
    std::string StateHeader(uint32_t index) const;
    // The names a state ignores: its stubs and the probe functions its
    // IgnoreMask clears; bits without a known name as "bit N".
    std::vector<std::string> StateIgnores(uint32_t index) const;

    // The name a script object is declared by (an operator's symbol).
    std::string DeclaredName(uint32_t index) const;

private:
    void WriteClass(std::string& out) const;
    void WriteFunction(std::string& out, uint32_t index, int indent) const;
    void WriteState(std::string& out, uint32_t index, int indent) const;
    void WriteStruct(std::string& out, uint32_t index, int indent) const;
    void WriteEnum(std::string& out, uint32_t index, int indent) const;
    void WriteReplication(std::string& out) const;
    void WriteBody(std::string& out, const pkgScriptObject& owner, int indent) const;
    std::string ElementTypeText(uint32_t index) const;
    std::string ObjectName(int32_t reference) const;
    std::string ExportName(const pkgScriptObject& object) const;
    uint64_t ObjectFlags(const pkgScriptObject& object) const;
    bool IsIgnoreStub(uint32_t index) const;
    bool IsHiddenDelegate(uint32_t index) const;
    const std::vector<uint32_t>& ChildrenOf(uint32_t index) const;
    std::vector<uint32_t> InSourceOrder(uint32_t index) const;

    const pkgPackage& m_package;
    const pkgScriptTree& m_tree;
};
