#pragma once

// Script objects read from their exports: classes, states, functions and
// structs with their code, property objects, enums and constants, and a
// class's tree of fields. Every count and chain the file states is bounded
// by the bytes that hold it; chains are walked without recursion and stop
// at a cycle.

#include "package/pkgBytecode.h"
#include "package/pkgPropertyList.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class pkgPackage;
struct pkgExportItem;

enum class pkgScriptKind : uint8_t
{
    Class,
    State,
    Function,
    Struct,
    Property,
    Enum,
    Const,
};

// What a property object declares, from its class's name.
enum class pkgScriptType : uint8_t
{
    Unknown,
    Byte,
    Int,
    Bool,
    Float,
    Object,
    Name,
    Str,    // StrProperty: string
    String, // StringProperty: Unreal Engine 1's string[N]
    Class,
    Struct,
    Array,
    FixedArray,
    Map,
    Delegate,
    Pointer, // PointerProperty, Lineage II's PtrProperty
};

struct pkgScriptDependency
{
    int32_t Class = 0; // object reference
    uint32_t Deep = 0;
    uint32_t ScriptTextCrc = 0;
};

// One script object as its export stores it. Fields a kind does not have
// keep their defaults.
struct pkgScriptObject
{
    int32_t Export = -1; // 0-based export index
    pkgScriptKind Kind = pkgScriptKind::Class;
    pkgScriptType Type = pkgScriptType::Unknown; // properties only
    uint64_t FieldsOffset = 0;                   // file offset of SuperField

    // Field
    int32_t SuperField = 0; // object reference
    int32_t Next = 0;       // object reference

    // Struct: states, functions, classes and structs
    int32_t ScriptText = 0;    // object reference
    int32_t Children = 0;      // object reference
    int32_t FriendlyName = -1; // name index
    int32_t CppText = 0;       // object reference
    uint32_t StructFlags = 0;
    uint32_t Line = 0;
    int32_t TextPos = -1;
    pkgScriptCode Code; // ScriptSize and the tokens

    // Function
    uint16_t Native = 0; // iNative
    uint8_t OperatorPrecedence = 0;
    uint32_t FunctionFlags = 0;
    // Functions and properties replicated (Net): the memory offset of the
    // condition in the class's code; 0xFFFF without one.
    uint16_t RepOffset = 0xFFFF;

    // State
    uint64_t ProbeMask = 0;
    uint64_t IgnoreMask = 0;
    uint16_t LabelTableOffset = 0xFFFF;
    uint32_t StateFlags = 0;

    // Class
    uint32_t ClassFlags = 0;
    uint8_t ClassGuid[16] = {};
    std::vector<pkgScriptDependency> Dependencies;
    std::vector<int32_t> PackageImports; // name indexes
    int32_t ClassWithin = 0;             // object reference
    int32_t ClassConfigName = -1;        // name index
    std::vector<int32_t> HideCategories; // name indexes
    // The default properties, read with the property decoder.
    pkgPropertyList Defaults;

    // Property
    uint32_t ArrayDim = 1;
    uint32_t PropertyFlags = 0;
    int32_t Category = -1; // name index
    std::string Comment;   // UTF-8
    // Enum (Byte), PropertyClass (Object, Class), Struct, Inner (Array,
    // FixedArray), Function (Delegate), key (Map): an object reference.
    int32_t Reference = 0;
    int32_t MetaClass = 0; // Class: MetaClass; Map: the value
    uint32_t Count = 0;    // FixedArray's count; String's size

    // Enum: the value names in order
    std::vector<int32_t> EnumNames;

    // Const: the value as the source wrote it, UTF-8
    std::string ConstValue;

    // In a pkgScriptTree: why the object could not be read whole (what was
    // read before stays); empty where it was.
    std::string Error;
};

// Whether an export is a script object, and which: from its class's name
// (Class 0 with data is a class; "Function", "State", "Struct", "ScriptStruct",
// "Enum", "Const", "...Property"). False for any other object, and for
// every object of an Unreal Engine 3 package.
bool pkgScriptKindOf(const pkgPackage& package, const pkgExportItem& item, pkgScriptKind& kind,
                     pkgScriptType& type);

// Reads the script object of export exportIndex (0-based). False where it
// cannot be read whole, with error naming the file offset and the field;
// what was read before stays in object. A code walk that stops is an error
// too (object.Code says where). A reader that needs only the fields has
// the code's tokens dropped.
bool pkgReadScriptObject(pkgPackage& package, int32_t exportIndex, pkgScriptObject& object,
                         std::string& error, pkgCodeTokens tokens = pkgCodeTokens::Kept);

// A class, state, function or struct with every field under it: its
// Children chain, and theirs (a state's functions, a struct's members, a
// function's parameters and locals), with an array property's Inner as the
// property's one child.
struct pkgScriptTree
{
    std::vector<pkgScriptObject> Objects; // Objects[0] is the one asked for
    // The fields of Objects[i], as indexes into Objects, in chain order.
    std::vector<std::vector<uint32_t>> Children;
    // Fields that could not be read: "ExportPath: message", one each.
    std::vector<std::string> Problems;

    // Objects by export index (0-based), as pkgReadScriptTree fills it.
    std::unordered_map<int32_t, uint32_t> Index;

    // The object read from export exportIndex (0-based), or null.
    const pkgScriptObject* Find(int32_t exportIndex) const;
};

// Reads the tree of export exportIndex (0-based). False where the object
// itself cannot be read (error says why; Objects[0] holds what was read),
// except where only its code does not walk: its fields are read then, and
// Objects[0].Error and Code.Error say why its code stops. A
// field under it that cannot be read whole stays in the tree with its Error
// and goes to Problems; its chain goes on where its Next was read. A chain
// stops at an export met a second time (a cycle), with a Problem. A
// reader that needs only the declarations has the code's tokens dropped.
bool pkgReadScriptTree(pkgPackage& package, int32_t exportIndex, pkgScriptTree& tree,
                       std::string& error, pkgCodeTokens tokens = pkgCodeTokens::Kept);
