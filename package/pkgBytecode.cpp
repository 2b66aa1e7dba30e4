/*
 * Walks a code block's bytecode token by token into a flat list of pkgToken, and turns a token's
 * operands into text. Each token byte is looked up in a layout giving its kind and a string of
 * operand letters. Walker keeps an explicit stack of frames, each pointing at its token's next
 * operand letter, so nested expressions are read without recursion. Fixed operands are read
 * straight from the cursor, while each expression operand pushes a frame for the token that
 * follows. A memory offset grows by each operand's size in memory, which for object and name
 * references is 4 bytes whatever their compact size on disk. The block is complete only when that
 * offset lands exactly on ScriptSize between statements. The first error stops the walk and is
 * kept as text.
 */
#include "package/pkgBytecode.h"

#include "package/pkgPackage.h"
#include "package/pkgVersions.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// Expressions nest no deeper than this: real code stays far below it.
constexpr size_t MaxDepth = 1000;
// A code block holds no more tokens than this. Jumps and labels address 64
// KiB of code: real blocks hold a few thousand tokens.
constexpr size_t MaxTokens = size_t(1) << 18;

// The operands of a token, in the order they follow it, one letter each:
//   e  an expression                  a  expressions up to an EndFunctionParms
//   x  an expression, unless Offset is 0xFFFF (a case's value)
//   o  an object reference            n  a name
//   w  a 2-byte offset, skip or line  z  a 1-byte size (2 bytes in DNF 2001)
//   c  a conversion's code byte       b  a 1-byte constant
//   i  a 4-byte integer               f  a float
//   r  three 4-byte integers          v  three floats
//   s  8-bit characters to a zero     u  16-bit characters to a zero pair
//   q  an 8-byte integer              d  DebugInfo's fields
//   k  the low byte of an extended native number
//   L  label table entries up to "None"
struct Layout
{
    pkgTokenKind Kind;
    // Operand letters as in the key above. A null pointer marks a byte that no token uses, while
    // an empty string marks a token with no operands.
    const char* Operands;
};

// The layout of a token byte in a package with these features; false for a
// token that cannot be read.
bool LayoutOf(uint8_t code, const pkgFeatures& features, Layout& layout)
{
    using K = pkgTokenKind;
    // Indexed by token bytes 0x00 to 0x38. The null entries at 0x03, 0x15, 0x2B and 0x35 are bytes
    // with no token, while 0x0B is a real Nothing token with no operands.
    static const Layout Common[0x39] = {
        {K::LocalVariable, "o"},
        {K::InstanceVariable, "o"},
        {K::DefaultVariable, "o"},
        {K::Nothing, nullptr},
        {K::Return, "e"},
        {K::Switch, "ze"},
        {K::Jump, "w"},
        {K::JumpIfNot, "we"},
        {K::Stop, ""},
        {K::Assert, "we"},
        {K::Case, "wx"},
        {K::Nothing, ""},
        {K::LabelTable, "L"},
        {K::GotoLabel, "e"},
        {K::EatString, "e"},
        {K::Let, "ee"},
        {K::DynArrayElement, "ee"},
        {K::New, "eeee"},
        {K::ClassContext, "ewze"},
        {K::MetaCast, "oe"},
        {K::LetBool, "ee"},
        {K::Nothing, nullptr},
        {K::EndFunctionParms, ""},
        {K::Self, ""},
        {K::Skip, "we"},
        {K::Context, "ewze"},
        {K::ArrayElement, "ee"},
        {K::VirtualFunction, "na"},
        {K::FinalFunction, "oa"},
        {K::IntConst, "i"},
        {K::FloatConst, "f"},
        {K::StringConst, "s"},
        {K::ObjectConst, "o"},
        {K::NameConst, "n"},
        {K::RotatorConst, "r"},
        {K::VectorConst, "v"},
        {K::ByteConst, "b"},
        {K::IntZero, ""},
        {K::IntOne, ""},
        {K::True, ""},
        {K::False, ""},
        {K::NativeParm, "o"},
        {K::NoObject, ""},
        {K::Nothing, nullptr},
        {K::IntConstByte, "b"},
        {K::BoolVariable, "e"},
        {K::DynamicCast, "oe"},
        {K::Iterator, "ew"},
        {K::IteratorPop, ""},
        {K::IteratorNext, ""},
        {K::StructCmpEq, "oee"},
        {K::StructCmpNe, "oee"},
        {K::UnicodeStringConst, "u"},
        {K::Nothing, nullptr},
        {K::StructMember, "oe"},
        {K::DynArrayLength, "e"},
        {K::GlobalFunction, "na"},
    };
    if (code < 0x39)
    {
        layout = Common[code];
        return layout.Operands != nullptr;
    }
    // From 0x70 up, the byte itself is the native function's number. Bytes 0x60 to 0x6F give the
    // high part of a number whose low byte follows ('k'). Both forms then take arguments up to an
    // EndFunctionParms.
    if (code >= 0x70)
        return layout = {K::NativeFunction, "a"}, true;
    if (code >= 0x60)
        return layout = {K::NativeFunction, "ka"}, true;
    // This leaves bytes 0x39 to 0x5F. Without a conversion byte, 0x39 to 0x59 are conversions
    // named by the token byte itself, and 0x5A to 0x5F are unknown.
    if (!features.ConversionByte)
    {
        // Unreal Engine 1: each conversion is a token of its own.
        if (code <= 0x59)
            return layout = {K::Conversion, "e"}, true;
        return false;
    }
    // With a conversion byte, 0x39 is a single conversion token whose code follows, and 0x40 to
    // 0x47 carry other tokens. 0x3A to 0x3F and 0x48 to 0x5F stay unknown. At 0x47 the EndOfScript
    // feature is checked before the one for DynArraySort.
    switch (code)
    {
    case 0x39:
        return layout = {K::Conversion, "ce"}, true;
    case 0x40:
        return layout = {K::DynArrayInsert, "eee"}, true;
    case 0x41:
        return layout = {K::DynArrayRemove, "eee"}, true;
    case 0x42:
        return layout = {K::DebugInfo, "d"}, true;
    case 0x43:
        return layout = {K::DelegateFunction, "ona"}, true;
    case 0x44:
        return layout = {K::DelegateProperty, "n"}, true;
    case 0x45:
        return layout = {K::LetDelegate, "ee"}, true;
    case 0x46:
        if (features.LineageTokens)
            return layout = {K::Int64Const, "q"}, true;
        return false;
    case 0x47:
        if (features.EndOfScriptToken)
            return layout = {K::EndOfScript, ""}, true;
        if (features.LineageTokens)
            return layout = {K::DynArraySort, "ee"}, true;
        return false;
    default:
        return false;
    }
}

// Letters are compared without case by setting bit 0x20. Only 'N' and 'n' map to 'n' this way, so
// "None" and "NONE" match while "Nones" does not.
bool IsNoneName(std::string_view name)
{
    return name.size() == 4 && (name[0] | 0x20) == 'n' && (name[1] | 0x20) == 'o' &&
           (name[2] | 0x20) == 'n' && (name[3] | 0x20) == 'e';
}

class Walker
{
public:
    // Holds references only, so the package, cursor and code must outlive the walk. The cursor is
    // left where the walk stopped.
    Walker(const pkgPackage& package, pkgByteCursor& cursor, pkgScriptCode& code, bool keep)
        : m_package(package), m_features(package.Header.Features), m_cursor(cursor), m_code(code),
          m_keep(keep)
    {
    }

    void Run();

private:
    // A token still being read. Its index in Tokens stays valid as the vector grows, where a
    // pointer would not.
    struct Frame
    {
        uint32_t Token;
        const char* Operands; // those still to read
    };

    // Reads a token byte at the cursor as an operand of parent (-1 for a
    // statement) and pushes its frame; false (with the error made) where it
    // cannot be read.
    bool Begin(int32_t parent);
    // Reads the operands of the top frame that are not expressions, up to
    // the next expression or the token's end; false on an error.
    bool ReadFixed(Frame& frame);
    bool ReadLabels(pkgToken& token);
    // Counts bytes of a token's operands: count on disk, memory in memory.
    bool Count(const pkgToken& token, uint64_t memory);
    bool Fail(const pkgToken& token, const std::string& why);
    bool Fail(uint8_t code, uint64_t memory, uint64_t file, const std::string& why);

    const pkgPackage& m_package;
    const pkgFeatures& m_features;
    pkgByteCursor& m_cursor;
    pkgScriptCode& m_code;
    const bool m_keep; // false: a statement's tokens go when it ends
    std::vector<Frame> m_stack;
    uint64_t m_memory = 0; // memory offset of the next byte
    size_t m_count = 0;    // tokens read
};

void Walker::Run()
{
    // Each token takes a byte of the data and of the code at least: room
    // for as many as both can hold, given back below where fewer came, so
    // that the tokens are never copied while they are most.
    if (m_keep)
        m_code.Tokens.reserve(
            std::min<size_t>(std::min<size_t>(m_cursor.Left(), m_code.ScriptSize), MaxTokens));
    for (;;)
    {
        // With no token open, a statement has just ended. The block is complete only if memory has
        // reached ScriptSize exactly; otherwise the next byte starts a new statement.
        if (m_stack.empty())
        {
            if (m_memory == m_code.ScriptSize)
            {
                m_code.Complete = true;
                break;
            }
            // When tokens are not kept, only the current statement's tokens and texts are held.
            // Clearing both together keeps each token's Text index pointing into the right vector.
            if (!m_keep)
            {
                m_code.Tokens.clear();
                m_code.Texts.clear();
            }
            if (!Begin(-1))
                break;
            // Statements records the index of each statement's first token, the one Begin just
            // pushed.
            if (m_keep)
                m_code.Statements.push_back(static_cast<uint32_t>(m_code.Tokens.size() - 1));
            continue;
        }
        Frame& frame = m_stack.back();
        if (!ReadFixed(frame))
            break;
        // After ReadFixed the letter is either 0 for a finished token or an expression letter:
        // 'e', 'a', or an 'x' whose case value is still to read.
        const char step = *frame.Operands;
        if (step == 0)
        {
            // Descendants follow their token in Tokens, so End is one past the last of them.
            // Example: a Let at index 3 whose two operands are single tokens gets End 6.
            pkgToken& token = m_code.Tokens[frame.Token];
            token.End = static_cast<uint32_t>(m_code.Tokens.size());
            token.FileEnd = m_cursor.FileOffset();
            m_stack.pop_back();
            continue;
        }
        // An expression operand: the next token.
        const uint32_t parent = frame.Token;
        // 'a' stays on the frame so each argument reads another expression, until an
        // EndFunctionParms moves the frame past it below.
        if (step != 'a')
            ++frame.Operands;
        // An expression needs at least one more byte of code. Reaching ScriptSize here means the
        // token's operands run past the block.
        if (m_memory >= m_code.ScriptSize)
        {
            Fail(
                m_code.Tokens[parent], "runs past ScriptSize " +
                                           [this]
                                           {
                                               char hex[16];
                                               std::snprintf(hex, sizeof hex, "0x%04X",
                                                             m_code.ScriptSize);
                                               return std::string(hex);
                                           }());
            break;
        }
        // The depth is capped so that a malformed stream cannot grow the stack without bound.
        if (m_stack.size() >= MaxDepth)
        {
            Fail(m_code.Tokens[parent],
                 "nests deeper than " + std::to_string(MaxDepth) + " tokens");
            break;
        }
        if (!Begin(static_cast<int32_t>(parent)))
            break;
        // The arguments end with the EndFunctionParms just read.
        if (step == 'a' && m_code.Tokens.back().Kind == pkgTokenKind::EndFunctionParms)
            ++m_stack[m_stack.size() - 2].Operands;
    }
    // Tokens left unfinished by an error end where the walk stopped.
    for (const Frame& frame : m_stack)
    {
        m_code.Tokens[frame.Token].End = static_cast<uint32_t>(m_code.Tokens.size());
        m_code.Tokens[frame.Token].FileEnd = m_cursor.FileOffset();
    }
    // FileEnd marks where reading stopped, whether the walk completed or failed.
    m_code.FileEnd = m_cursor.FileOffset();
    if (m_keep)
    {
        m_code.Tokens.shrink_to_fit();
        m_code.Statements.shrink_to_fit();
    }
    else
    {
        // Assigning empty vectors frees their storage, which clear alone would keep.
        m_code.Tokens = std::vector<pkgToken>();
        m_code.Texts = std::vector<std::string>();
    }
}

bool Walker::Begin(int32_t parent)
{
    // The offset is taken before the byte is read, so messages name the token's first byte.
    const uint64_t file = m_cursor.FileOffset();
    uint8_t code = 0;
    // Here no token byte exists to name, so the message gives only the memory and file offsets.
    if (!m_cursor.TryU8(code))
    {
        char where[96];
        std::snprintf(where, sizeof where,
                      "Code at memory 0x%04" PRIX64 " (file 0x%08" PRIX64
                      ") runs past the end of the data",
                      m_memory, file);
        m_code.Error = where;
        return false;
    }
    Layout layout;
    if (!LayoutOf(code, m_features, layout))
        return Fail(code, m_memory, file, "is not a known token");
    // Counted over the whole walk, kept or not, so a block of endless short statements still
    // stops.
    if (m_count >= MaxTokens)
        return Fail(code, m_memory, file,
                    "is one more than the " + std::to_string(MaxTokens) +
                        " tokens a code block holds");
    pkgToken token;
    token.Memory = static_cast<uint32_t>(m_memory);
    token.File = file;
    token.Parent = parent;
    token.Depth = static_cast<uint16_t>(m_stack.size());
    token.Code = code;
    token.Kind = layout.Kind;
    // Example: byte 0x72 gives native 114. Byte 0x61 gives 256, to which 'k' later adds the low
    // byte, so 0x61 0x05 is native 261.
    if (layout.Kind == pkgTokenKind::NativeFunction)
        token.Number = code >= 0x70 ? code : (code - 0x60u) * 256u;
    else if (layout.Kind == pkgTokenKind::Conversion && !m_features.ConversionByte)
        token.Number = code;
    // The token byte takes one byte of memory, as it does on disk.
    m_memory += 1;
    m_code.Tokens.push_back(std::move(token));
    ++m_count;
    m_stack.push_back({static_cast<uint32_t>(m_code.Tokens.size() - 1), layout.Operands});
    return true;
}

bool Walker::Count(const pkgToken& token, uint64_t memory)
{
    m_memory += memory;
    // Equal to ScriptSize is allowed, since the last operand may end the block exactly. Only
    // passing it fails.
    if (m_memory > m_code.ScriptSize)
    {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%04X", m_code.ScriptSize);
        return Fail(token, std::string("runs past ScriptSize ") + hex);
    }
    return true;
}

bool Walker::ReadFixed(Frame& frame)
{
    pkgToken& token = m_code.Tokens[frame.Token];
    // One message for every fixed operand cut short by the end of the data.
    const auto pastEnd = [&] { return Fail(token, "runs past the end of the data"); };
    for (;; ++frame.Operands)
    {
        switch (*frame.Operands)
        {
        case 'o':
        {
            // A copy decodes the index first, so a truncated index reports past the end. An index
            // that decodes but names nothing instead gets its value in the message.
            pkgByteCursor probe = m_cursor;
            int32_t value = 0;
            if (!probe.TryCompact(value))
                return pastEnd();
            if (!m_cursor.TryObject(m_package, token.Object))
                return Fail(token, "names no object (" + std::to_string(value) + ")");
            // In memory an object reference takes 4 bytes, whatever the size of its compact index
            // on disk.
            if (!Count(token, 4))
                return false;
            break;
        }
        case 'n':
        {
            pkgByteCursor probe = m_cursor;
            int32_t value = 0;
            if (!probe.TryCompact(value))
                return pastEnd();
            if (!m_cursor.TryName(m_package, token.Name))
                return Fail(token, "names no name (" + std::to_string(value) + ")");
            // A name likewise counts 4 bytes of memory.
            if (!Count(token, 4))
                return false;
            break;
        }
        case 'w':
        {
            uint16_t value = 0;
            if (!m_cursor.TryU16(value))
                return pastEnd();
            token.Offset = value;
            if (!Count(token, 2))
                return false;
            break;
        }
        case 'z':
            // Where the package's features call for it, the size is read as 2 bytes and counted as
            // 2 bytes of memory; otherwise it is 1 byte.
            if (m_features.DukeNukemForever)
            {
                uint16_t value = 0;
                if (!m_cursor.TryU16(value))
                    return pastEnd();
                token.Number = value;
                if (!Count(token, 2))
                    return false;
            }
            else
            {
                uint8_t value = 0;
                if (!m_cursor.TryU8(value))
                    return pastEnd();
                token.Number = value;
                if (!Count(token, 1))
                    return false;
            }
            break;
        case 'c':
        {
            uint8_t value = 0;
            if (!m_cursor.TryU8(value))
                return pastEnd();
            token.Number = value;
            // Only codes 0x39 to 0x59 are conversions, matching the 33 names pkgConversionName
            // knows.
            if (value < 0x39 || value > 0x59)
                return Fail(token, "holds conversion " + std::to_string(value) +
                                       ", which is not a known conversion");
            if (!Count(token, 1))
                return false;
            break;
        }
        case 'k':
        {
            uint8_t value = 0;
            if (!m_cursor.TryU8(value))
                return pastEnd();
            // Adds the low byte to the high part that Begin set from the token byte.
            token.Number += value;
            if (!Count(token, 1))
                return false;
            break;
        }
        case 'b':
        {
            uint8_t value = 0;
            if (!m_cursor.TryU8(value))
                return pastEnd();
            token.Int = value;
            if (!Count(token, 1))
                return false;
            break;
        }
        case 'i':
        {
            int32_t value = 0;
            if (!m_cursor.TryI32(value))
                return pastEnd();
            token.Int = value;
            if (!Count(token, 4))
                return false;
            break;
        }
        case 'f':
            if (!m_cursor.TryFloat(token.Floats[0]))
                return pastEnd();
            if (!Count(token, 4))
                return false;
            break;
        case 'r':
            // All 12 bytes are checked first, so the unchecked reads below cannot fail midway and
            // leave a part-read rotator. The same holds for 'v', 'q' and 'd'.
            if (m_cursor.Left() < 12)
                return pastEnd();
            for (int32_t& value : token.Ints)
                m_cursor.TryI32(value);
            if (!Count(token, 12))
                return false;
            break;
        case 'v':
            if (m_cursor.Left() < 12)
                return pastEnd();
            for (float& value : token.Floats)
                m_cursor.TryFloat(value);
            if (!Count(token, 12))
                return false;
            break;
        case 'q':
        {
            uint32_t low = 0;
            uint32_t high = 0;
            if (m_cursor.Left() < 8)
                return pastEnd();
            m_cursor.TryU32(low);
            m_cursor.TryU32(high);
            // The low word comes first: low 1 and high 2 give 8589934593.
            token.Int = static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low);
            if (!Count(token, 8))
                return false;
            break;
        }
        case 'd':
        {
            // Three 4-byte integers go into Ints, then one byte is kept in Number, 13 bytes in
            // all.
            if (m_cursor.Left() < 13)
                return pastEnd();
            for (int32_t& value : token.Ints)
                m_cursor.TryI32(value);
            uint8_t last = 0;
            m_cursor.TryU8(last);
            token.Number = last;
            if (!Count(token, 13))
                return false;
            break;
        }
        case 's':
        case 'u':
        {
            // Characters up to the first zero character, which is read too.
            const bool wide = *frame.Operands == 'u';
            const size_t unit = wide ? 2 : 1;
            // A copy scans for the terminator first, so nothing is consumed when no zero character
            // lies before the end of the data.
            pkgByteCursor probe = m_cursor;
            size_t characters = 0;
            for (;;)
            {
                pkgByteView character;
                if (!probe.TryBytes(unit, character))
                    return pastEnd();
                ++characters;
                if (character.data()[0] == 0 && (!wide || character.data()[1] == 0))
                    break;
            }
            pkgByteView bytes;
            m_cursor.TryBytes(characters * unit, bytes);
            // The count includes the terminator, which pkgStrCharacters drops along with any other
            // trailing zeros. The count is clamped to fit an int32, and its sign selects 8-bit or
            // UTF-16LE decoding.
            const int32_t length =
                static_cast<int32_t>(std::min<size_t>(characters, static_cast<size_t>(INT32_MAX)));
            token.Text = static_cast<uint32_t>(m_code.Texts.size());
            // Texts holds UTF-8, and the token keeps only the text's index.
            m_code.Texts.push_back(
                pkgStrCharacters(bytes.data(), wide ? -length : length).utf8_string());
            // Memory counts each character at its stored width, terminator included: "Hi" in 8-bit
            // characters takes 3 bytes.
            if (!Count(token, characters * unit))
                return false;
            break;
        }
        case 'L':
            if (!ReadLabels(token))
                return false;
            break;
        case 'x':
            // A case's value, but for default:.
            if (token.Offset == 0xFFFF)
                break;
            return true;
        default:
            // The end, or an expression.
            return true;
        }
    }
}

// Reads entries of a name and a 4-byte memory offset, each counting 8 bytes of memory, until a
// name equal to None without regard to case. That closing entry is read and counted but not
// stored.
bool Walker::ReadLabels(pkgToken& token)
{
    for (;;)
    {
        pkgLabel label;
        pkgByteCursor probe = m_cursor;
        int32_t value = 0;
        if (!probe.TryCompact(value))
            return Fail(token, "runs past the end of the data");
        if (!m_cursor.TryName(m_package, label.Name))
            return Fail(token, "names no name (" + std::to_string(value) + ")");
        if (!m_cursor.TryU32(label.Memory))
            return Fail(token, "runs past the end of the data");
        if (!Count(token, 8))
            return false;
        if (IsNoneName(m_package.GetNameView(label.Name)))
            return true;
        m_code.Labels.push_back(label);
    }
}

bool Walker::Fail(const pkgToken& token, const std::string& why)
{
    return Fail(token.Code, token.Memory, token.File, why);
}

// Overwrites Error and returns false, so callers can write return Fail(...). The walk stops at the
// first error, so Error holds that one.
bool Walker::Fail(uint8_t code, uint64_t memory, uint64_t file, const std::string& why)
{
    char where[96];
    std::snprintf(where, sizeof where,
                  "Token 0x%02X at memory 0x%04" PRIX64 " (file 0x%08" PRIX64 ") ", code, memory,
                  file);
    m_code.Error = where + why;
    return false;
}

// A float as UnrealScript writes it: digits with a decimal point, the
// fewest that give the same float back, never an exponent.
std::string FloatLiteral(float value)
{
    // Handled apart because NaN never compares equal, so the digit search below could never stop
    // on it.
    if (std::isnan(value) || std::isinf(value))
        return std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
    char text[128];
    // Tries 1 to 60 decimals and stops at the first text that strtof reads back as the same float.
    // Example: 0.1f prints as "0.1" and reads back equal. If none matches, the 60-decimal text
    // stays.
    for (int digits = 1; digits <= 60; ++digits)
    {
        std::snprintf(text, sizeof text, "%.*f", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    std::string literal = text;
    // Trailing zeros go, but one digit stays after the point.
    while (literal.size() > 2 && literal.back() == '0' && literal[literal.size() - 2] != '.')
        literal.pop_back();
    return literal;
}

// At least four hex digits: 0x12 gives "0x0012", and larger values print in full.
std::string Hex4(uint32_t value)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", value);
    return hex;
}

// Only quotes and backslashes are escaped, so a"b becomes "a\"b". Other characters, control ones
// included, pass as they are.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}
} // namespace

pkgScriptCode pkgWalkScript(const pkgPackage& package, pkgByteCursor& cursor, uint32_t scriptSize,
                            pkgCodeTokens tokens)
{
    pkgScriptCode code;
    code.ScriptSize = scriptSize;
    // FileEnd starts equal to File, so a walk that reads nothing still has an empty span.
    code.File = code.FileEnd = cursor.FileOffset();
    // Kept retains every token. Otherwise only each statement's tokens are held in turn and all
    // are dropped at the end, leaving Complete, Error, Labels and FileEnd.
    Walker(package, cursor, code, tokens == pkgCodeTokens::Kept).Run();
    return code;
}

const char* pkgTokenName(pkgTokenKind kind)
{
    static const char* const Names[] = {
        "LocalVariable",
        "InstanceVariable",
        "DefaultVariable",
        "Return",
        "Switch",
        "Jump",
        "JumpIfNot",
        "Stop",
        "Assert",
        "Case",
        "Nothing",
        "LabelTable",
        "GotoLabel",
        "EatString",
        "Let",
        "DynArrayElement",
        "New",
        "ClassContext",
        "MetaCast",
        "LetBool",
        "EndFunctionParms",
        "Self",
        "Skip",
        "Context",
        "ArrayElement",
        "VirtualFunction",
        "FinalFunction",
        "IntConst",
        "FloatConst",
        "StringConst",
        "ObjectConst",
        "NameConst",
        "RotatorConst",
        "VectorConst",
        "ByteConst",
        "IntZero",
        "IntOne",
        "True",
        "False",
        "NativeParm",
        "NoObject",
        "IntConstByte",
        "BoolVariable",
        "DynamicCast",
        "Iterator",
        "IteratorPop",
        "IteratorNext",
        "StructCmpEq",
        "StructCmpNe",
        "UnicodeStringConst",
        "StructMember",
        "DynArrayLength",
        "GlobalFunction",
        "Conversion",
        "DynArrayInsert",
        "DynArrayRemove",
        "DebugInfo",
        "DelegateFunction",
        "DelegateProperty",
        "LetDelegate",
        "Int64Const",
        "EndOfScript",
        "DynArraySort",
        "NativeFunction",
    };
    // Names are indexed by pkgTokenKind's value, so they must stay in its order. The assert checks
    // only their count.
    static_assert(sizeof Names / sizeof Names[0] ==
                      static_cast<size_t>(pkgTokenKind::NativeFunction) + 1,
                  "a name for every token kind");
    const auto index = static_cast<size_t>(kind);
    // Any value beyond the table gives "Unknown".
    return index < sizeof Names / sizeof Names[0] ? Names[index] : "Unknown";
}

const char* pkgConversionName(uint32_t code)
{
    static const char* const Names[] = {
        "RotatorToVector", "ByteToInt",       "ByteToBool",   "ByteToFloat",
        "IntToByte",       "IntToBool",       "IntToFloat",   "BoolToByte",
        "BoolToInt",       "BoolToFloat",     "FloatToByte",  "FloatToInt",
        "FloatToBool",     "Conversion46",    "ObjectToBool", "NameToBool",
        "StringToByte",    "StringToInt",     "StringToBool", "StringToFloat",
        "StringToVector",  "StringToRotator", "VectorToBool", "VectorToRotator",
        "RotatorToBool",   "ByteToString",    "IntToString",  "BoolToString",
        "FloatToString",   "ObjectToString",  "NameToString", "VectorToString",
        "RotatorToString",
    };
    // Indexed by conversion code less 0x39: 33 names for 0x39 to 0x59.
    return code >= 0x39 && code <= 0x59 ? Names[code - 0x39] : "Unknown";
}

std::string pkgFloatLiteral(float value)
{
    return FloatLiteral(value);
}

std::string pkgTokenOperandText(const pkgPackage& package, const pkgScriptCode& code,
                                const pkgToken& token)
{
    using K = pkgTokenKind;
    const auto object = [&](int32_t reference)
    { return reference == 0 ? std::string("None") : package.GetObjectPath(reference); };
    const auto name = [&](int32_t index) { return "'" + package.GetName(index) + "'"; };
    switch (token.Kind)
    {
    case K::LocalVariable:
    case K::InstanceVariable:
    case K::DefaultVariable:
    case K::MetaCast:
    case K::FinalFunction:
    case K::ObjectConst:
    case K::NativeParm:
    case K::DynamicCast:
    case K::StructCmpEq:
    case K::StructCmpNe:
    case K::StructMember:
        return object(token.Object);
    case K::VirtualFunction:
    case K::GlobalFunction:
    case K::NameConst:
    case K::DelegateProperty:
        return name(token.Name);
    case K::DelegateFunction:
        return object(token.Object) + " " + name(token.Name);
    case K::Switch:
        return std::to_string(token.Number);
    case K::Jump:
    case K::JumpIfNot:
    case K::Case:
    case K::Skip:
    case K::Iterator:
        return Hex4(token.Offset);
    // For Assert the 2-byte operand is a line number, not a code offset.
    case K::Assert:
        return "line " + std::to_string(token.Offset);
    case K::ClassContext:
    case K::Context:
        return Hex4(token.Offset) + " " + std::to_string(token.Number);
    case K::IntConst:
    case K::ByteConst:
    case K::IntConstByte:
    case K::Int64Const:
        return std::to_string(token.Int);
    case K::FloatConst:
        return FloatLiteral(token.Floats[0]);
    case K::StringConst:
    case K::UnicodeStringConst:
        // A Text index outside Texts prints as empty quotes rather than reading past the vector.
        return Quoted(token.Text < code.Texts.size() ? code.Texts[token.Text] : std::string());
    case K::RotatorConst:
        return "rot(" + std::to_string(token.Ints[0]) + "," + std::to_string(token.Ints[1]) + "," +
               std::to_string(token.Ints[2]) + ")";
    case K::VectorConst:
        return "vect(" + FloatLiteral(token.Floats[0]) + "," + FloatLiteral(token.Floats[1]) + "," +
               FloatLiteral(token.Floats[2]) + ")";
    case K::Conversion:
    {
        char hex[8];
        // Example: Number 0x39 prints "0x39 RotatorToVector".
        std::snprintf(hex, sizeof hex, "0x%02X", token.Number);
        return std::string(hex) + " " + pkgConversionName(token.Number);
    }
    case K::DebugInfo:
        return std::to_string(token.Ints[0]) + " " + std::to_string(token.Ints[1]) + " " +
               std::to_string(token.Ints[2]) + " " + std::to_string(token.Number);
    case K::NativeFunction:
        // The full native number, with the high part and the 'k' byte already combined.
        return std::to_string(token.Number);
    default:
        // Kinds whose only operands are expressions, or which have none, get no operand text.
        return {};
    }
}
