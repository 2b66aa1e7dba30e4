#pragma once

// The UnrealScript text of one expression of a code block: variables,
// literals, casts, calls and operators with the parentheses their
// precedence needs. Written without recursion: a nesting as deep as the
// code holds costs memory, never stack.

#include "package/pkgBytecode.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class pkgPackage;
class pkgNativeTable;

class pkgExpressionWriter
{
public:
    pkgExpressionWriter(const pkgPackage& package, const pkgNativeTable& natives,
                        const pkgScriptCode& code);

    // The class whose code this is (an object reference), its parent, the
    // function's name, and the package's functions by (owner, name index):
    // they tell a call of a parent's function (Super, Super(Class)) from a
    // final call.
    void SetCaller(int32_t ownClass, int32_t parentClass, const std::string& ownFunction,
                   const std::map<std::pair<int32_t, int32_t>, int32_t>* functions);

    // The text of the expression whose token is Tokens[token]. enumObject
    // (an Enum's object reference, or 0) says that a byte constant there
    // is one of its values. False, with error, where a token cannot stand
    // there or its operands are not what it needs.
    bool Write(uint32_t token, std::string& text, std::string& error, int32_t enumObject = 0);

    // The expression operands of a token, in order (EndFunctionParms and
    // DebugInfo left out); empty where the tokens do not nest properly.
    std::vector<uint32_t> Operands(uint32_t token) const;

    // The Enum (object reference) whose values a variable, array element,
    // struct member or context expression holds, or 0.
    int32_t EnumOf(uint32_t token);

    // "Class'Package.Name'" for an object constant.
    std::string ObjectText(int32_t reference) const;

private:
    struct Piece
    {
        std::string Text;
        int32_t Child = -1; // a token whose text goes here, when not -1
    };
    struct Node
    {
        int Precedence = 0; // 0 binds tightest
        std::vector<Piece> Pieces;
    };

    bool Build(uint32_t token, const std::vector<int32_t>& enums, Node& node, std::string& error);
    void Call(const std::string& name, const std::vector<uint32_t>& arguments, Node& node) const;
    std::string CalleeText(uint32_t token, int32_t function);
    std::string EnumValue(int32_t enumObject, int64_t value);
    int32_t PropertyEnum(int32_t property);
    // The function a virtual call of name from this class's code reaches
    // in the package, or 0.
    int32_t FindVirtual(uint32_t token, int32_t name) const;
    // The enums of a function's parameters in order (0 for others).
    const std::vector<int32_t>& ParameterEnums(int32_t function);
    int32_t ClassOf(int32_t reference) const;
    std::string ClassNameOf(int32_t reference) const;
    bool ReadFunctionFlags(int32_t function, uint32_t& flags);

    const pkgPackage& m_package;
    const pkgNativeTable& m_natives;
    const pkgScriptCode& m_code;
    int32_t m_ownClass = 0;
    int32_t m_parentClass = 0;
    std::string m_ownFunction;
    const std::map<std::pair<int32_t, int32_t>, int32_t>* m_functions = nullptr;
    uint32_t m_root = 0; // the token being written
    std::unordered_map<int32_t, int32_t> m_propertyEnums;
    std::unordered_map<int32_t, uint32_t> m_functionFlags;
    std::unordered_map<int32_t, std::vector<int32_t>> m_parameterEnums;
    std::unordered_map<int32_t, std::vector<std::string>> m_enumNames;
    std::vector<Node> m_nodes;
};

// A float as UnrealScript writes it: the shortest digits that read back
// the same, with a decimal point and no exponent (1.0, 0.5, -2.25).
std::string pkgScriptFloatText(float value);
