/*
 * Turns one bytecode expression into UnrealScript source text. Its tokens form a tree stored in
 * preorder, where each token's End is one past its last descendant. Write checks that tree, marks
 * the byte constants that stand for enum values, and has Build make one Node per token, from the
 * last token back to the first. Each Node holds text pieces, references to child nodes and a
 * precedence that decides parentheses. Write then flattens the nodes with a stack. SetCaller
 * should come before Write: without its function map, virtual calls go unresolved and CalleeText
 * writes bare names.
 */
#include "package/pkgExpressionWriter.h"

#include "package/pkgNativeTable.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgScriptObject.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace
{
// Precedences of written expressions: 0 binds tightest. An operator of
// precedence P (lower binds tighter in UnrealScript) gets BinaryBase + P.
constexpr int Primary = 0;
constexpr int Unary = 1;
// BinaryBase lifts every binary operator above Unary and Primary, so those operands never get
// parentheses. For example, an operator of precedence 16 gets 26.
constexpr int BinaryBase = 10;
// Assignment is higher than any binary precedence, so an assignment used as an operand is always
// put in parentheses.
constexpr int Assignment = 1000;

// Bits of a function's FunctionFlags. FunctionFinal is tested in CalleeText; the two operator bits
// decide how NativeFunction is written.
constexpr uint32_t FunctionFinal = 0x1;
constexpr uint32_t FunctionPreOperator = 0x10;
constexpr uint32_t FunctionOperator = 0x1000;

// The precedences the compiler gives == and != of structs.
constexpr int StructEqualPrecedence = 24;
// Passed to binary, so they become 34 and 36.
constexpr int StructNotEqualPrecedence = 26;

// Outer chains of real objects are a few levels deep.
constexpr int MaxOuterDepth = 16;

// Maps a Conversion token's Number to the type written as its cast; for example, code 0x3A writes
// int(...). Any code not listed returns nullptr, which Build reports as an error.
const char* ConversionType(uint32_t code)
{
    switch (code)
    {
    case 0x39:
    case 0x4D:
        return "vector";
    case 0x3A:
    case 0x41:
    case 0x44:
    case 0x4A:
        return "int";
    case 0x3B:
    case 0x3E:
    case 0x45:
    case 0x47:
    case 0x48:
    case 0x4B:
    case 0x4F:
    case 0x51:
        return "bool";
    case 0x3C:
    case 0x3F:
    case 0x42:
    case 0x4C:
        return "float";
    case 0x3D:
    case 0x40:
    case 0x43:
    case 0x49:
        return "byte";
    case 0x4E:
    case 0x50:
        return "rotator";
    case 0x52:
    case 0x53:
    case 0x54:
    case 0x55:
    case 0x56:
    case 0x57:
    case 0x58:
    case 0x59:
        return "string";
    default:
        return nullptr;
    }
}

// Escapes only '"' and '\\' with a backslash; every other character, newlines included, is copied
// unchanged. For example, a"b becomes "a\"b".
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Used by ClassContext to decide whether the member is a call, which is written after ".static.".
bool IsCall(pkgTokenKind kind)
{
    switch (kind)
    {
    case pkgTokenKind::VirtualFunction:
    case pkgTokenKind::FinalFunction:
    case pkgTokenKind::GlobalFunction:
    case pkgTokenKind::NativeFunction:
    case pkgTokenKind::DelegateFunction:
        return true;
    default:
        return false;
    }
}

// Used by Context: a constant on the right side means the context is written as that constant
// alone.
bool IsConstant(pkgTokenKind kind)
{
    switch (kind)
    {
    case pkgTokenKind::ByteConst:
    case pkgTokenKind::IntConst:
    case pkgTokenKind::IntConstByte:
    case pkgTokenKind::IntZero:
    case pkgTokenKind::IntOne:
    case pkgTokenKind::FloatConst:
    case pkgTokenKind::StringConst:
    case pkgTokenKind::NameConst:
    case pkgTokenKind::True:
    case pkgTokenKind::False:
    case pkgTokenKind::NoObject:
        return true;
    default:
        return false;
    }
}

// A variable's name as the source spells it: the hidden property of a
// delegate, __OnClick__Delegate, is the delegate OnClick.
std::string VariableName(const pkgPackage& package, int32_t property)
{
    std::string name = package.GetObjectName(property);
    const std::string suffix = "__Delegate";
    // The length test needs at least one character between "__" and the suffix.
    // "__OnClick__Delegate" has 19 characters, so substr(2, 19 - 2 - 10) gives "OnClick".
    if (name.size() > 2 + suffix.size() && name.compare(0, 2, "__") == 0 &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name = name.substr(2, name.size() - 2 - suffix.size());
    return name;
}

// Upper-case hex with a 0x prefix; 255 gives "0xFF". Thirty-two bytes hold any 64-bit value.
std::string OffsetText(uint64_t offset)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(offset));
    return text;
}
} // namespace

std::string pkgScriptFloatText(float value)
{
    // Source has no literal for NaN or infinity, so they are written as divisions that produce
    // them.
    if (std::isnan(value))
        return "(0.0/0.0)";
    if (std::isinf(value))
        return value > 0 ? "(1.0/0.0)" : "(-1.0/0.0)";
    char text[128];
    // With chars_format::fixed and no precision, to_chars writes the shortest text that reads back
    // as the same float. 128 bytes fit the longest float in fixed notation, FLT_MAX, which has 39
    // digits.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string written(text, result.ptr);
    // Whole values come out without a point: 3.0f is written "3", which becomes "3.0" here, so the
    // text still reads as a float.
    if (written.find('.') == std::string::npos)
        written += ".0";
    return written;
}

// Keeps references only, so the package, native table and code must outlive the writer.
pkgExpressionWriter::pkgExpressionWriter(const pkgPackage& package, const pkgNativeTable& natives,
                                         const pkgScriptCode& code)
    : m_package(package), m_natives(natives), m_code(code)
{
}

// The function map, keyed by (class reference, name index), is kept as a pointer and must outlive
// the Write calls. An ownClass of 0 makes CalleeText always write bare names.
void pkgExpressionWriter::SetCaller(int32_t ownClass, int32_t parentClass,
                                    const std::string& ownFunction,
                                    const std::map<std::pair<int32_t, int32_t>, int32_t>* functions)
{
    m_functions = functions;
    m_ownFunction = ownFunction;
    m_ownClass = ownClass;
    m_parentClass = parentClass;
}

// The direct children of a token, found by jumping from each child to its End. For example, token
// 5 with End 9, whose child 6 has End 8 and child 8 has End 9, gives {6, 8}. EndFunctionParms and
// DebugInfo are left out, so call arguments line up with parameters.
std::vector<uint32_t> pkgExpressionWriter::Operands(uint32_t token) const
{
    std::vector<uint32_t> operands;
    const auto& tokens = m_code.Tokens;
    if (token >= tokens.size())
        return operands;
    const uint32_t end = tokens[token].End;
    if (end > tokens.size() || end <= token)
        return operands;
    for (uint32_t at = token + 1; at < end;)
    {
        const pkgToken& operand = tokens[at];
        // A child that does not move forward, or that passes its parent's End, makes the whole
        // result empty instead of partial. need() then reports the wrong operand count.
        if (operand.End <= at || operand.End > end)
            return {};
        if (operand.Kind != pkgTokenKind::EndFunctionParms &&
            operand.Kind != pkgTokenKind::DebugInfo)
            operands.push_back(at);
        at = operand.End;
    }
    return operands;
}

// On failure returns false with error set; text is cleared first either way. enumObject names the
// enum that the root token, if it is a ByteConst, is written in.
bool pkgExpressionWriter::Write(uint32_t token, std::string& text, std::string& error,
                                int32_t enumObject)
{
    text.clear();
    const auto& tokens = m_code.Tokens;
    if (token >= tokens.size() || tokens[token].End <= token || tokens[token].End > tokens.size())
    {
        error = "token " + std::to_string(token) + " does not hold a whole expression";
        return false;
    }
    const uint32_t end = tokens[token].End;
    const size_t count = end - token;
    // m_root is the base for indexing m_nodes, used by Build's precedence lambda.
    m_root = token;
    // Every inner End is checked once here, so Build can index tokens and nodes inside the span
    // without going out of range.
    for (uint32_t at = token + 1; at < end; ++at)
        if (tokens[at].End <= at || tokens[at].End > end)
        {
            error = std::string(pkgTokenName(tokens[at].Kind)) + " at file offset " +
                    OffsetText(tokens[at].File) + " runs past the expression it is part of";
            return false;
        }

    // Which byte constants stand for an enum's values: the right side of an
    // assignment to an enum variable, the other side of an operator.
    std::vector<int32_t> enums(count, 0);
    // enums is indexed from the root, so slot 0 is the root token itself.
    enums[0] = enumObject;
    // Enums compare as bytes, or as ints both converted: the constant may
    // sit inside its conversion.
    const auto constant = [&](uint32_t operand)
    {
        // A conversion's only operand is the token right after it, so a ByteConst there is the
        // constant to mark.
        if (tokens[operand].Kind == pkgTokenKind::Conversion && operand + 1 < end &&
            tokens[operand + 1].Kind == pkgTokenKind::ByteConst)
            return operand + 1;
        return operand;
    };
    for (uint32_t at = token; at < end; ++at)
    {
        const pkgTokenKind kind = tokens[at].Kind;
        // A final call names its function directly. A virtual call is resolved through
        // FindVirtual, which gives 0 when it is not found, and ParameterEnums(0) is empty, so
        // nothing is marked.
        if (kind == pkgTokenKind::FinalFunction || kind == pkgTokenKind::VirtualFunction)
        {
            // Arguments for enum parameters of a function the package holds.
            const int32_t function = kind == pkgTokenKind::FinalFunction
                                         ? tokens[at].Object
                                         : FindVirtual(at, tokens[at].Name);
            const std::vector<int32_t>& parameters = ParameterEnums(function);
            const std::vector<uint32_t> arguments = Operands(at);
            // Arguments past the known parameters, and parameters with no enum, leave their
            // constants unmarked.
            for (size_t i = 0; i < arguments.size() && i < parameters.size(); ++i)
                if (parameters[i])
                    enums[constant(arguments[i]) - token] = parameters[i];
            continue;
        }
        // For an assignment, only the left side's enum marks the right side. For a two-operand
        // native, each side marks the other, so both EnumVar == 3 and 3 == EnumVar are written
        // with the enum's value name. A later mark overwrites an earlier one.
        if (kind != pkgTokenKind::Let && kind != pkgTokenKind::NativeFunction)
            continue;
        const std::vector<uint32_t> operands = Operands(at);
        if (operands.size() != 2)
            continue;
        const int32_t left = EnumOf(operands[0]);
        if (left)
            enums[constant(operands[1]) - token] = left;
        if (kind == pkgTokenKind::NativeFunction)
            if (const int32_t right = EnumOf(operands[1]))
                enums[constant(operands[0]) - token] = right;
    }

    // Children always come after their parent in preorder. Building from the end backward means
    // each child's Node and precedence exist before the parent reads them.
    m_nodes.assign(count, Node());
    for (uint32_t at = end; at-- > token;)
        if (!Build(at, enums, m_nodes[at - token], error))
        {
            m_nodes.clear();
            return false;
        }

    // Frame holds a node index relative to the root and the next piece to emit. The explicit stack
    // writes the piece tree depth-first, in order, without recursion.
    struct Frame
    {
        uint32_t Node;
        size_t Piece;
    };
    std::vector<Frame> stack{{0, 0}};
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        const Node& node = m_nodes[frame.Node];
        if (frame.Piece == node.Pieces.size())
        {
            stack.pop_back();
            continue;
        }
        const Piece& piece = node.Pieces[frame.Piece++];
        // Piece.Child holds the absolute token index, so the root is subtracted to find the node.
        if (piece.Child >= 0)
            stack.push_back({static_cast<uint32_t>(piece.Child) - token, 0});
        else
            text += piece.Text;
    }
    // Nodes are cleared after success and failure alike. The caches of flags and enums stay for
    // later Write calls.
    m_nodes.clear();
    return true;
}

// Fills one Node with its pieces and precedence from the token and the nodes of its operands.
// Returns false with error set when the operand count or the token does not fit.
bool pkgExpressionWriter::Build(uint32_t at, const std::vector<int32_t>& enums, Node& node,
                                std::string& error)
{
    const pkgToken& token = m_code.Tokens[at];
    const std::vector<uint32_t> ops = Operands(at);
    const auto where = [&]()
    { return std::string(pkgTokenName(token.Kind)) + " at file offset " + OffsetText(token.File); };
    // Checks the exact operand count; for example, "Let at file offset 0x1A2 has 1 operands, not
    // 2".
    const auto need = [&](size_t count)
    {
        if (ops.size() == count)
            return true;
        error = where() + " has " + std::to_string(ops.size()) + " operands, not " +
                std::to_string(count);
        return false;
    };
    const auto precedence = [&](uint32_t child) { return m_nodes[child - m_root].Precedence; };
    const auto text = [&](std::string piece) { node.Pieces.push_back({std::move(piece), -1}); };
    const auto child = [&](uint32_t operand, bool parentheses)
    {
        if (parentheses)
            text("(");
        node.Pieces.push_back({std::string(), static_cast<int32_t>(operand)});
        if (parentheses)
            text(")");
    };
    // The left operand gets parentheses only when it binds looser, and the right one also when it
    // binds equally, so operators group left to right: (a - b) - c is written a - b - c, while a -
    // (b - c) keeps its parentheses.
    const auto binary = [&](const std::string& symbol, int operatorPrecedence)
    {
        const int own = BinaryBase + operatorPrecedence;
        child(ops[0], precedence(ops[0]) > own);
        text(" " + symbol + " ");
        child(ops[1], precedence(ops[1]) >= own);
        node.Precedence = own;
    };
    // A negative number counts as Unary, so a prefix operator applied to it writes -(-5) rather
    // than --5.
    const auto number = [&](int64_t value)
    {
        text(std::to_string(value));
        node.Precedence = value < 0 ? Unary : Primary;
    };

    switch (token.Kind)
    {
    case pkgTokenKind::LocalVariable:
    case pkgTokenKind::InstanceVariable:
    case pkgTokenKind::NativeParm:
        text(VariableName(m_package, token.Object));
        return need(0);
    case pkgTokenKind::DefaultVariable:
        text("default." + VariableName(m_package, token.Object));
        return need(0);
    case pkgTokenKind::Self:
        text("Self");
        return need(0);
    case pkgTokenKind::NoObject:
        text("None");
        return need(0);
    case pkgTokenKind::True:
        text("true");
        return need(0);
    case pkgTokenKind::False:
        text("false");
        return need(0);
    case pkgTokenKind::IntZero:
        text("0");
        return need(0);
    case pkgTokenKind::IntOne:
        text("1");
        return need(0);
    // These write nothing and have no operand check. A Nothing argument leaves an empty slot,
    // which Call and New handle.
    case pkgTokenKind::Nothing:
    case pkgTokenKind::EndFunctionParms:
    case pkgTokenKind::DebugInfo:
        return true;
    case pkgTokenKind::IntConst:
    case pkgTokenKind::IntConstByte:
    case pkgTokenKind::Int64Const:
        number(token.Int);
        return need(0);
    case pkgTokenKind::ByteConst:
        // A marked byte is written by EnumValue, which gives the number when the value is outside
        // the enum's names.
        if (enums[at - m_root])
            text(EnumValue(enums[at - m_root], token.Int));
        else
            number(token.Int);
        return need(0);
    case pkgTokenKind::FloatConst:
    {
        const std::string value = pkgScriptFloatText(token.Floats[0]);
        // Only a leading minus makes the float Unary; "(0.0/0.0)" starts with a parenthesis and
        // stays Primary.
        node.Precedence = value[0] == '-' ? Unary : Primary;
        text(value);
        return need(0);
    }
    case pkgTokenKind::StringConst:
    case pkgTokenKind::UnicodeStringConst:
        // A text index outside the code's Texts is an error, not an empty string.
        if (token.Text >= m_code.Texts.size())
        {
            error = where() + " has no text";
            return false;
        }
        text(Quoted(m_code.Texts[token.Text]));
        return need(0);
    case pkgTokenKind::NameConst:
        // Written in single quotes with no escaping.
        text("'" + m_package.GetName(token.Name) + "'");
        return need(0);
    case pkgTokenKind::ObjectConst:
        text(ObjectText(token.Object));
        return need(0);
    case pkgTokenKind::RotatorConst:
        text("rot(" + std::to_string(token.Ints[0]) + "," + std::to_string(token.Ints[1]) + "," +
             std::to_string(token.Ints[2]) + ")");
        return need(0);
    case pkgTokenKind::VectorConst:
        text("vect(" + pkgScriptFloatText(token.Floats[0]) + "," +
             pkgScriptFloatText(token.Floats[1]) + "," + pkgScriptFloatText(token.Floats[2]) + ")");
        return need(0);
    case pkgTokenKind::DelegateProperty:
        text(m_package.GetName(token.Name));
        return need(0);
    // These wrappers write their one operand unchanged and take on its precedence, so parentheses
    // are decided as if the wrapper were not there.
    case pkgTokenKind::BoolVariable:
    case pkgTokenKind::Skip:
    case pkgTokenKind::EatString:
        if (!need(1))
            return false;
        child(ops[0], false);
        node.Precedence = precedence(ops[0]);
        return true;
    case pkgTokenKind::Context:
        if (!need(2))
            return false;
        if (IsConstant(m_code.Tokens[ops[1]].Kind))
        {
            // An enum value named through an object (P.EInputKey.IK_Tab) is
            // stored as the object's context around the value alone.
            child(ops[1], false);
            node.Precedence = precedence(ops[1]);
            return true;
        }
        // The object is put in parentheses unless it is Primary; a member is never put in
        // parentheses.
        child(ops[0], precedence(ops[0]) > Primary);
        text(".");
        child(ops[1], false);
        return true;
    case pkgTokenKind::ClassContext:
    {
        if (!need(2))
            return false;
        child(ops[0], precedence(ops[0]) > Primary);
        // Steps down through BoolVariable wrappers, each one followed by its operand, to reach the
        // member itself. The End test stops at a wrapper with no operand.
        uint32_t member = ops[1];
        while (m_code.Tokens[member].Kind == pkgTokenKind::BoolVariable &&
               member + 1 < m_code.Tokens[member].End)
            member = member + 1;
        const pkgTokenKind kind = m_code.Tokens[member].Kind;
        // A DefaultVariable already writes "default." itself, so it only needs "."; any other
        // member is read from the class defaults.
        text(IsCall(kind) ? ".static." : kind == pkgTokenKind::DefaultVariable ? "." : ".default.");
        child(ops[1], false);
        return true;
    }
    case pkgTokenKind::StructMember:
        if (!need(1))
            return false;
        child(ops[0], precedence(ops[0]) > Primary);
        text("." + m_package.GetObjectName(token.Object));
        return true;
    // These tokens store the index first and the array second, so ops[1] is written before the
    // brackets.
    case pkgTokenKind::ArrayElement:
    case pkgTokenKind::DynArrayElement:
        if (!need(2))
            return false;
        child(ops[1], precedence(ops[1]) > Primary);
        text("[");
        child(ops[0], false);
        text("]");
        return true;
    case pkgTokenKind::DynArrayLength:
        if (!need(1))
            return false;
        child(ops[0], precedence(ops[0]) > Primary);
        text(".Length");
        return true;
    case pkgTokenKind::DynArrayInsert:
    case pkgTokenKind::DynArrayRemove:
        if (!need(3))
            return false;
        // Insert and Remove write the array, then two arguments in stored order.
        child(ops[0], precedence(ops[0]) > Primary);
        text(token.Kind == pkgTokenKind::DynArrayInsert ? ".Insert(" : ".Remove(");
        child(ops[1], false);
        text(", ");
        child(ops[2], false);
        text(")");
        return true;
    case pkgTokenKind::DynArraySort:
        if (!need(2))
            return false;
        child(ops[0], precedence(ops[0]) > Primary);
        text(".Sort(");
        child(ops[1], false);
        text(")");
        return true;
    case pkgTokenKind::Let:
    case pkgTokenKind::LetBool:
    case pkgTokenKind::LetDelegate:
        if (!need(2))
            return false;
        // Neither side is put in parentheses: an assignment is the loosest expression, and a
        // parent decides through its Assignment precedence.
        child(ops[0], false);
        text(" = ");
        child(ops[1], false);
        node.Precedence = Assignment;
        return true;
    // Three optional arguments, where Nothing means left out, then the class. Trailing left-out
    // arguments are dropped and inner ones leave a bare comma: X, Nothing, Z, C is written
    // "new(X,, Z) C", and with all three left out it is "new C".
    case pkgTokenKind::New:
    {
        if (!need(4))
            return false;
        text("new");
        int last = -1;
        for (int i = 0; i < 3; ++i)
            if (m_code.Tokens[ops[i]].Kind != pkgTokenKind::Nothing)
                last = i;
        if (last >= 0)
        {
            text("(");
            for (int i = 0; i <= last; ++i)
            {
                if (i > 0)
                    text(m_code.Tokens[ops[i]].Kind == pkgTokenKind::Nothing ? "," : ", ");
                child(ops[i], false);
            }
            text(")");
        }
        text(" ");
        child(ops[3], precedence(ops[3]) > Primary);
        node.Precedence = Unary;
        return true;
    }
    case pkgTokenKind::MetaCast:
        if (!need(1))
            return false;
        text("class<" + m_package.GetObjectName(token.Object) + ">(");
        child(ops[0], false);
        text(")");
        return true;
    case pkgTokenKind::DynamicCast:
        if (!need(1))
            return false;
        text(m_package.GetObjectName(token.Object) + "(");
        child(ops[0], false);
        text(")");
        return true;
    case pkgTokenKind::Conversion:
    {
        // The conversion code is checked before the operand count, so an unknown code is reported
        // even when the count is also wrong.
        const char* type = ConversionType(token.Number);
        if (!type)
        {
            error = where() + " names no known conversion (" + OffsetText(token.Number) + ")";
            return false;
        }
        if (!need(1))
            return false;
        text(std::string(type) + "(");
        child(ops[0], false);
        text(")");
        return true;
    }
    case pkgTokenKind::StructCmpEq:
    case pkgTokenKind::StructCmpNe:
        if (!need(2))
            return false;
        // Struct comparisons use binary with their fixed precedences, so parentheses follow the
        // same rules as native operators.
        if (token.Kind == pkgTokenKind::StructCmpEq)
            binary("==", StructEqualPrecedence);
        else
            binary("!=", StructNotEqualPrecedence);
        return true;
    // Virtual and delegate calls are written by name; a global call gets the "Global." prefix.
    // Call does not check how many arguments there are.
    case pkgTokenKind::VirtualFunction:
        Call(m_package.GetName(token.Name), ops, node);
        return true;
    case pkgTokenKind::GlobalFunction:
        Call("Global." + m_package.GetName(token.Name), ops, node);
        return true;
    case pkgTokenKind::DelegateFunction:
        Call(m_package.GetName(token.Name), ops, node);
        return true;
    case pkgTokenKind::FinalFunction:
        Call(CalleeText(at, token.Object), ops, node);
        return true;
    case pkgTokenKind::NativeFunction:
    {
        // A number the native table does not know is still written, as a call to native(N),
        // instead of failing.
        const pkgNativeFunction* function = m_natives.Find(token.Number);
        if (!function)
        {
            Call("native(" + std::to_string(token.Number) + ")", ops, node);
            return true;
        }
        const uint32_t flags = function->FunctionFlags;
        if (!(flags & FunctionOperator))
        {
            Call(function->FriendlyName, ops, node);
            return true;
        }
        const std::string& symbol = function->FriendlyName;
        // Two operands without the pre flag make an infix operator. One operand with the pre flag
        // makes a prefix operator, and one operand without it makes a postfix operator. Any other
        // combination is an error.
        if (ops.size() == 2 && !(flags & FunctionPreOperator))
        {
            binary(symbol, function->OperatorPrecedence);
            return true;
        }
        if (ops.size() == 1 && (flags & FunctionPreOperator))
        {
            text(symbol);
            child(ops[0], precedence(ops[0]) > Primary);
            node.Precedence = Unary;
            return true;
        }
        if (ops.size() == 1)
        {
            child(ops[0], precedence(ops[0]) > Primary);
            text(symbol);
            node.Precedence = Unary;
            return true;
        }
        error = where() + ": operator " + symbol + " (native " + std::to_string(token.Number) +
                ") with " + std::to_string(ops.size()) + " operands";
        return false;
    }
    default:
        error = where() + " cannot stand in an expression";
        return false;
    }
}

// Trailing Nothing arguments are dropped, and inner ones leave an empty slot. For example, a,
// Nothing, c, Nothing gives "f(a,, c)". A call is always Primary.
void pkgExpressionWriter::Call(const std::string& name, const std::vector<uint32_t>& arguments,
                               Node& node) const
{
    size_t count = arguments.size();
    while (count > 0 && m_code.Tokens[arguments[count - 1]].Kind == pkgTokenKind::Nothing)
        --count;
    node.Pieces.push_back({name + "(", -1});
    for (size_t i = 0; i < count; ++i)
    {
        const bool empty = m_code.Tokens[arguments[i]].Kind == pkgTokenKind::Nothing;
        if (i > 0)
            node.Pieces.push_back({empty ? "," : ", ", -1});
        if (!empty)
            node.Pieces.push_back({std::string(), static_cast<int32_t>(arguments[i])});
    }
    node.Pieces.push_back({")", -1});
    node.Precedence = Primary;
}

// Decides whether a final call is written plain, as Super.Name, or as Super(Class).Name. A call
// through a context, a call to a function of the caller's own class, and a call whose class is
// unknown are all written plain.
std::string pkgExpressionWriter::CalleeText(uint32_t token, int32_t function)
{
    const std::string name = m_package.GetObjectName(function);
    // Within a context the object or class says whose function it is.
    const int32_t parent = m_code.Tokens[token].Parent;
    if (parent >= 0 && static_cast<size_t>(parent) < m_code.Tokens.size())
    {
        const pkgTokenKind kind = m_code.Tokens[static_cast<size_t>(parent)].Kind;
        if (kind == pkgTokenKind::Context || kind == pkgTokenKind::ClassContext)
            return name;
    }
    const int32_t calleeClass = ClassOf(function);
    if (!m_ownClass || !calleeClass || calleeClass == m_ownClass)
        return name;
    uint32_t flags = 0;
    // ReadFunctionFlags decides finality when it can read the flags; otherwise only a call sharing
    // the caller's own name counts as a Super call.
    if (ReadFunctionFlags(function, flags) ? (flags & FunctionFinal) != 0 : name != m_ownFunction)
        return name; // a final function; unknown ones are final unless they
                     // share the caller's name (Super.BeginPlay in BeginPlay)
    // Super names the nearest parent that defines the function; a class
    // between that defines it too means the call skipped it.
    int32_t nameIndex = -1;
    // m_functions is keyed by name index, so the callee's name is taken from its export or import
    // entry.
    if (const pkgExportItem* item = m_package.FindExport(function))
        nameIndex = item->ObjectName.Index;
    else if (const pkgImportItem* item = m_package.FindImport(function))
        nameIndex = item->ObjectName.Index;
    // With C extends B extends A and the callee in A: if B also defines the function, the result
    // is "Super(A).Name"; otherwise the walk reaches A and gives "Super.Name". The walk also ends
    // after MaxOuterDepth steps or at a class that is not exported here.
    int32_t between = m_parentClass;
    for (int depth = 0; depth < MaxOuterDepth && between != calleeClass; ++depth)
    {
        const pkgExportItem* item = m_package.FindExport(between);
        if (!item)
            break; // the classes above are in other packages
        if (m_functions && m_functions->count({between, nameIndex}))
            return "Super(" + m_package.GetObjectName(calleeClass) + ")." + name;
        between = item->Super.Value;
    }
    return "Super." + name;
}

// A positive reference is an export whose index is the reference minus one; its flags are read
// once and cached. Any other reference is looked up by object path in the native table, without
// caching. Returns false when neither source gives flags.
bool pkgExpressionWriter::ReadFunctionFlags(int32_t function, uint32_t& flags)
{
    if (function > 0)
    {
        const auto known = m_functionFlags.find(function);
        if (known != m_functionFlags.end())
        {
            flags = known->second;
            return true;
        }
        pkgScriptObject object;
        std::string error;
        // Reading changes nothing in the package: its reader's lock is all
        // that is not const.
        if (!pkgReadScriptObject(const_cast<pkgPackage&>(m_package), function - 1, object, error,
                                 pkgCodeTokens::Dropped))
            return false;
        flags = object.FunctionFlags;
        m_functionFlags[function] = flags;
        return true;
    }
    if (const pkgNativeFunction* found = m_natives.FindFunction(m_package.GetObjectPath(function)))
    {
        flags = found->FunctionFlags;
        return true;
    }
    return false;
}

// Walks the outer chain up to MaxOuterDepth levels, to the first object that is a class: an export
// whose Class is 0, or an import whose ClassName is "Class". Gives 0 when the chain ends, cannot
// be resolved, or is too deep.
int32_t pkgExpressionWriter::ClassOf(int32_t reference) const
{
    for (int depth = 0; depth < MaxOuterDepth && reference != 0; ++depth)
    {
        if (const pkgExportItem* item = m_package.FindExport(reference))
        {
            if (item->Class.Value == 0)
                return reference;
            reference = item->Package;
        }
        else if (const pkgImportItem* item = m_package.FindImport(reference))
        {
            if (m_package.GetNameView(item->ClassName.Index) == "Class")
                return reference;
            reference = item->Package;
        }
        else
            return 0;
    }
    return 0;
}

// An export with Class 0 is itself a class, so its class name is "Class". A reference that cannot
// be resolved is named "Object".
std::string pkgExpressionWriter::ClassNameOf(int32_t reference) const
{
    if (const pkgExportItem* item = m_package.FindExport(reference))
        return item->Class.Value == 0 ? std::string("Class")
                                      : m_package.GetObjectName(item->Class.Value);
    if (const pkgImportItem* item = m_package.FindImport(reference))
        return m_package.GetName(item->ClassName);
    return "Object";
}

// Written as ClassName'Path'. Exports get this package's name in front, so an export Foo.Bar of
// class Texture in package Pkg gives Texture'Pkg.Foo.Bar'.
std::string pkgExpressionWriter::ObjectText(int32_t reference) const
{
    std::string path = m_package.GetObjectPath(reference);
    if (reference > 0)
        path = pkgPackageName(m_package) + "." + path;
    return ClassNameOf(reference) + "'" + path + "'";
}

// Follows an lvalue down to its variable and returns that variable's enum, or 0 when it has none.
// Contexts and array elements go on through their second operand: the member, or the array. A
// conversion goes on only for the code its comment names.
int32_t pkgExpressionWriter::EnumOf(uint32_t token)
{
    const auto& tokens = m_code.Tokens;
    for (int depth = 0; depth < MaxOuterDepth && token < tokens.size(); ++depth)
    {
        const pkgToken& at = tokens[token];
        switch (at.Kind)
        {
        case pkgTokenKind::LocalVariable:
        case pkgTokenKind::InstanceVariable:
        case pkgTokenKind::DefaultVariable:
        case pkgTokenKind::NativeParm:
        case pkgTokenKind::StructMember:
            return PropertyEnum(at.Object);
        case pkgTokenKind::Context:
        case pkgTokenKind::ClassContext:
        case pkgTokenKind::ArrayElement:
        case pkgTokenKind::DynArrayElement:
        {
            const std::vector<uint32_t> operands = Operands(token);
            if (operands.size() != 2)
                return 0;
            token = operands[1];
            break;
        }
        case pkgTokenKind::Conversion:
            if (at.Number != 0x3A) // byte to int
                return 0;
            ++token;
            break;
        default:
            return 0;
        }
    }
    return 0;
}

// Results are cached per property reference, zeros included, so each property is read at most
// once.
int32_t pkgExpressionWriter::PropertyEnum(int32_t property)
{
    if (property == 0)
        return 0;
    const auto known = m_propertyEnums.find(property);
    if (known != m_propertyEnums.end())
        return known->second;
    // For an imported property, the returned value is the property's own reference, with the
    // enum's names filed under it in m_enumNames, which is where EnumValue finds them.
    if (property < 0)
    {
        // A property of another package: its enum as the packages read
        // with the natives say, kept under the property's own reference.
        int32_t found = 0;
        if (const std::string* enumPath =
                m_natives.FindPropertyEnum(m_package.GetObjectPath(property)))
            if (const std::vector<std::string>* values = m_natives.FindEnum(*enumPath))
            {
                m_enumNames[property] = *values;
                found = property;
            }
        m_propertyEnums[property] = found;
        return found;
    }
    int32_t found = 0;
    pkgScriptObject object;
    std::string error;
    pkgPackage& package = const_cast<pkgPackage&>(m_package);
    if (pkgReadScriptObject(package, property - 1, object, error) &&
        object.Kind == pkgScriptKind::Property)
    {
        // For an array, the enum comes from the inner property when that property is a byte; a
        // plain byte property gives its own Reference.
        if (object.Type == pkgScriptType::Array && object.Reference > 0)
        {
            pkgScriptObject inner;
            if (pkgReadScriptObject(package, object.Reference - 1, inner, error) &&
                inner.Type == pkgScriptType::Byte)
                found = inner.Reference;
        }
        else if (object.Type == pkgScriptType::Byte)
            found = object.Reference;
    }
    m_propertyEnums[property] = found;
    return found;
}

// Loads an enum's value names once per enum object and caches them, even when the list is empty.
// For names {A, B, C}, a value of 1 gives "B"; a value of 5 or -1 is written as the number.
std::string pkgExpressionWriter::EnumValue(int32_t enumObject, int64_t value)
{
    auto known = m_enumNames.find(enumObject);
    if (known == m_enumNames.end())
    {
        std::vector<std::string> names;
        pkgScriptObject object;
        std::string error;
        if (enumObject < 0)
        {
            // An enum of another package.
            if (const std::vector<std::string>* values =
                    m_natives.FindEnum(m_package.GetObjectPath(enumObject)))
                names = *values;
        }
        else if (enumObject > 0 &&
                 pkgReadScriptObject(const_cast<pkgPackage&>(m_package), enumObject - 1, object,
                                     error) &&
                 object.Kind == pkgScriptKind::Enum)
            for (int32_t name : object.EnumNames)
                names.push_back(m_package.GetName(name));
        known = m_enumNames.emplace(enumObject, std::move(names)).first;
    }
    if (value >= 0 && static_cast<uint64_t>(value) < known->second.size())
        return known->second[static_cast<size_t>(value)];
    return std::to_string(value);
}

// Looks for a function by name index in the caller's class, then in each super class, until a
// class that is not exported here or MaxOuterDepth. Without a function map, or when the call's
// parent is a Context, it gives 0.
int32_t pkgExpressionWriter::FindVirtual(uint32_t token, int32_t name) const
{
    // Called on an object of another class: not looked for.
    const int32_t parent = m_code.Tokens[token].Parent;
    if (!m_functions ||
        (parent >= 0 && m_code.Tokens[static_cast<size_t>(parent)].Kind == pkgTokenKind::Context))
        return 0;
    int32_t cls = m_ownClass;
    for (int depth = 0; depth < MaxOuterDepth && cls > 0; ++depth)
    {
        const auto found = m_functions->find({cls, name});
        if (found != m_functions->end())
            return found->second;
        const pkgExportItem* item = m_package.FindExport(cls);
        if (!item)
            break;
        cls = item->Super.Value;
    }
    return 0;
}

// Returns the enum of each parameter, in order, where parameters are child properties with flag
// 0x80 set and 0x400 clear; a 0 means that parameter has no enum. Index i matches argument i as
// given by Operands.
const std::vector<int32_t>& pkgExpressionWriter::ParameterEnums(int32_t function)
{
    auto known = m_parameterEnums.find(function);
    if (known != m_parameterEnums.end())
        return known->second;
    std::vector<int32_t> enums;
    pkgPackage& package = const_cast<pkgPackage&>(m_package);
    pkgScriptObject object;
    std::string error;
    if (function > 0 &&
        pkgReadScriptObject(package, function - 1, object, error, pkgCodeTokens::Dropped) &&
        object.Kind == pkgScriptKind::Function)
    {
        int32_t field = object.Children;
        // The Next chain is walked no more steps than there are exports, so a chain that loops
        // back still ends.
        for (size_t steps = 0; field > 0 && steps < m_package.Exports.Records.size(); ++steps)
        {
            pkgScriptObject property;
            if (!pkgReadScriptObject(package, field - 1, property, error))
                break;
            if (property.Kind == pkgScriptKind::Property && (property.PropertyFlags & 0x80) &&
                !(property.PropertyFlags & 0x400))
                enums.push_back(PropertyEnum(field));
            field = property.Next;
        }
    }
    // Results are cached per function, including empty ones for references that cannot be read.
    return m_parameterEnums.emplace(function, std::move(enums)).first->second;
}
