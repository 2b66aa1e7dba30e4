#pragma once

// Walking UnrealScript bytecode: the tokens of a function's, state's or
// class's code, each with its memory offset (what ScriptSize, jumps and
// skips count: object references and names take 4 bytes there) and its file
// offset (where references and names are compact indexes).

#include "package/pkgByteCursor.h"

#include <cstdint>
#include <string>
#include <vector>

class pkgPackage;

enum class pkgTokenKind : uint8_t
{
    LocalVariable,      // 00: Object
    InstanceVariable,   // 01: Object
    DefaultVariable,    // 02: Object
    Return,             // 04: expr
    Switch,             // 05: Number (the value's size), expr
    Jump,               // 06: Offset
    JumpIfNot,          // 07: Offset, expr
    Stop,               // 08
    Assert,             // 09: Offset (the source line), expr
    Case,               // 0A: Offset (the next case; 0xFFFF is default:), expr unless default
    Nothing,            // 0B
    LabelTable,         // 0C: its entries go to pkgScriptCode::Labels
    GotoLabel,          // 0D: expr
    EatString,          // 0E: expr
    Let,                // 0F: expr, expr
    DynArrayElement,    // 10: expr (index), expr (array)
    New,                // 11: expr (outer), expr (name), expr (flags), expr (class)
    ClassContext,       // 12: expr, Offset (skip), Number (size), expr
    MetaCast,           // 13: Object (class), expr
    LetBool,            // 14: expr, expr
    EndFunctionParms,   // 16: ends the arguments of a call
    Self,               // 17
    Skip,               // 18: Offset (skip), expr
    Context,            // 19: expr, Offset (skip), Number (size), expr
    ArrayElement,       // 1A: expr (index), expr (array)
    VirtualFunction,    // 1B: Name, args
    FinalFunction,      // 1C: Object (the function), args
    IntConst,           // 1D: Int
    FloatConst,         // 1E: Floats[0]
    StringConst,        // 1F: Text
    ObjectConst,        // 20: Object
    NameConst,          // 21: Name
    RotatorConst,       // 22: Ints[0..2] (Pitch, Yaw, Roll)
    VectorConst,        // 23: Floats[0..2]
    ByteConst,          // 24: Int
    IntZero,            // 25
    IntOne,             // 26
    True,               // 27
    False,              // 28
    NativeParm,         // 29: Object
    NoObject,           // 2A
    IntConstByte,       // 2C: Int
    BoolVariable,       // 2D: expr
    DynamicCast,        // 2E: Object (class), expr
    Iterator,           // 2F: expr (the call), Offset (the loop's end)
    IteratorPop,        // 30
    IteratorNext,       // 31
    StructCmpEq,        // 32: Object (the struct), expr, expr
    StructCmpNe,        // 33: Object (the struct), expr, expr
    UnicodeStringConst, // 34: Text
    StructMember,       // 36: Object (the member), expr (the struct)
    DynArrayLength,     // 37: expr
    GlobalFunction,     // 38: Name, args
    Conversion,         // 39 to 59: Number (the conversion's code, 0x39 to 0x59), expr
    DynArrayInsert,     // 40 (UE2): expr (array), expr (index), expr (count)
    DynArrayRemove,     // 41 (UE2): expr (array), expr (index), expr (count)
    DebugInfo,          // 42 (UE2): Ints[0..2] (version, line, position), Number (the last byte)
    DelegateFunction,   // 43 (UE2): Object (the hidden property), Name (the delegate), args
    DelegateProperty,   // 44 (UE2): Name (a function)
    LetDelegate,        // 45 (UE2): expr, expr
    Int64Const,         // 46 (Lineage II 133): Int
    EndOfScript,        // 47 (UT2003/UT2004 line)
    DynArraySort,       // 47 (Lineage II 133): expr (array), expr (delegate)
    NativeFunction,     // 60 to FF: Number (the native function's number), args
};

// One token and the operands that are not expressions; its expression
// operands are the tokens that follow it, up to End. Code may hold a token
// a byte, so a token is kept small: a constant's operands share their room
// (a token has at most one kind of them), and a string constant's text
// lies in its code's Texts.
struct pkgToken
{
    uint64_t File = 0;    // file offset of the token byte
    uint64_t FileEnd = 0; // file offset just past its last operand
    uint32_t Memory = 0;  // memory offset of the token byte in its code
    uint32_t End = 0;     // index in Tokens just past its last operand token
    int32_t Parent = -1;  // index of the token it is an operand of; -1 for a statement
    int32_t Object = 0;   // an object reference operand
    int32_t Name = -1;    // a name index operand
    uint32_t Offset = 0;  // a memory offset, skip, next case or source line operand
    uint32_t Number = 0;  // a native function's number, a conversion's code, a size
    uint16_t Depth = 0;   // 0 for a statement, one more per enclosing token
    uint8_t Code = 0;     // the token byte
    pkgTokenKind Kind = pkgTokenKind::Nothing;
    union
    {
        int32_t Ints[3] = {}; // a rotator constant; DebugInfo's fields
        int64_t Int;          // an integer or byte constant
        float Floats[3];      // a float or vector constant
        uint32_t Text;        // a string constant: its index in the code's Texts
    };
};
static_assert(sizeof(pkgToken) <= 64, "code may hold a token a byte: keep tokens small");
// An entry of a state's label table.
struct pkgLabel
{
    int32_t Name = -1;
    uint32_t Memory = 0; // memory offset of the labelled statement
};

// The tokens of one code block, in pre-order: each token's expression
// operands follow it, depth first.
struct pkgScriptCode
{
    std::vector<pkgToken> Tokens;
    std::vector<uint32_t> Statements; // indexes of the tokens with Parent -1, in order
    std::vector<pkgLabel> Labels;
    std::vector<std::string> Texts; // the string constants' texts, as UTF-8
    uint32_t ScriptSize = 0;        // the memory size the code states
    uint64_t File = 0;              // file offset of the first byte of code
    uint64_t FileEnd = 0;           // file offset just past the last byte read
    // True when the walk read tokens up to exactly ScriptSize.
    bool Complete = false;
    // Where it did not: the memory and file offsets and the token where the
    // walk stopped, and why.
    std::string Error;
};

// Whether a walk keeps the tokens it reads, or only finds where the code
// ends (for the fields after it) and whether it is whole: a walk that
// drops them holds one statement's tokens at a time, and leaves Tokens,
// Statements and Texts empty.
enum class pkgCodeTokens : uint8_t
{
    Kept,
    Dropped,
};

// Walks scriptSize bytes of code (in memory) from the cursor's position,
// leaving the cursor just past the last token read: the fields after the
// code begin there when the walk is Complete. Never reads past the
// cursor's end; bounds the tokens' nesting (1,000 deep) and count (by what
// the bytes can hold, and 262,144).
pkgScriptCode pkgWalkScript(const pkgPackage& package, pkgByteCursor& cursor, uint32_t scriptSize,
                            pkgCodeTokens tokens = pkgCodeTokens::Kept);

// "LocalVariable", "NativeFunction" and the others.
const char* pkgTokenName(pkgTokenKind kind);

// The operands of a token of code that are not expressions, as text for a
// disassembly: object paths, names in quotes, constants, offsets as 0x%04X.
// A LabelTable's entries are the code's Labels.
std::string pkgTokenOperandText(const pkgPackage& package, const pkgScriptCode& code,
                                const pkgToken& token);

// "IntToString" and the others, by a conversion's code (0x39 to 0x59);
// "Unknown" for any other.
const char* pkgConversionName(uint32_t code);

// A float as an UnrealScript literal: a decimal point and the fewest digits
// that give the same float back, never an exponent ("1.0", "0.25", "-3.5").
std::string pkgFloatLiteral(float value);
