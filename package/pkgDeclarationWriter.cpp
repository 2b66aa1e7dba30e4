/*
 * Rebuilds UnrealScript declaration text from a pkgScriptTree whose object 0 is the root. RootText
 * picks a writer by the root's kind; WriteClass lays out the class line, consts, enums, structs,
 * variables, the replication block, functions and states, taking children in the order
 * InSourceOrder rebuilds. Statement text for function and state bodies comes from the Body
 * callback and replication condition text from the Condition callback; with Body unset a body is
 * left empty, and with Condition unset every condition gets a placeholder. Parent must be filled
 * in before ClassLine runs, so that modifiers the parent already has are left out.
 */
#include "package/pkgDeclarationWriter.h"

#include "base/psStrings.h"
#include "package/pkgPackage.h"
#include "package/pkgScriptFlags.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace
{
// A flag bit and the word printed when it is set; the tables below are scanned front to back, so
// their order is the printed order.
struct FlagWord
{
    uint32_t Flag;
    const char* Word;
};

// Variable modifiers in the order they are printed. Parameter-only flags
// (optional, out, skip, coerce) are the parameter's.
const FlagWord VarModifiers[] = {
    {0x2, "const"},
    {0x4, "input"},
    {0x8, "export"},
    {0x1000, "native"},
    {0x2000, "transient"},
    {0x8000, "localized"},
    {0x10000, "travel"},
    {0x20000, "editconst"},
    {0x40, "editconstarray"},
    {0x800000, "noexport"},
    {0x1000000, "cache"},
    {0x4000000, "editinline"},
    {0x10000000, "editinlineuse"},
    {0x8000000, "edfindable"},
    {0x20000000, "deprecated"},
    {0x80000000, "automated"},
};

// Printed in this order before a parameter's type; "const" (0x2) is added on its own after these
// in FunctionHeader.
const FlagWord ParmModifiers[] = {
    {0x10, "optional"}, {0x100, "out"}, {0x200, "skip"}, {0x800, "coerce"}};

// Probe functions by their bit in ProbeMask and IgnoreMask.
const char* const ProbeNames[64] = {
    "Spawned",
    "Destroyed",
    "GainedChild",
    "LostChild",
    nullptr,
    nullptr,
    "Trigger",
    "UnTrigger",
    "Timer",
    "HitWall",
    "Falling",
    "Landed",
    "ZoneChange",
    "Touch",
    "UnTouch",
    "Bump",
    "BeginState",
    "EndState",
    "BaseChange",
    "Attach",
    "Detach",
    "ActorEntered",
    "ActorLeaving",
    "KillCredit",
    "AnimEnd",
    "EndedRotation",
    "InterpolateEnd",
    "EncroachingOn",
    "EncroachedBy",
    "FootZoneChange",
    "HeadZoneChange",
    "PainTimer",
    "SpeechTimer",
    "MayFall",
    "Die",
    nullptr,
    "Tick",
    "PlayerTick",
    "Expired",
    nullptr,
    "SeePlayer",
    "EnemyNotVisible",
    "HearNoise",
    "UpdateEyeHeight",
    "SeeMonster",
    "SeeFriend",
    "SpecialHandling",
    "BotDesireability",
};

// The switch is checked only on Unreal Engine 2 and replaces the table's name for those bits, e.g.
// bit 12 gives "PhysicsVolumeChange" there instead of "ZoneChange". ProbeNames has 48
// initializers, so every later entry is nullptr: on Unreal Engine 2, bit 50 (not in the switch)
// gives nullptr, and callers print it as "bit 50".
const char* ProbeName(int bit, bool ue2)
{
    if (ue2)
    {
        switch (bit)
        {
        case 12:
            return "PhysicsVolumeChange";
        case 30:
            return "HeadVolumeChange";
        case 31:
            return "PostTouch";
        case 48:
            return "NotifyBump";
        case 49:
            return "NotifyPhysicsVolumeChange";
        case 51:
            return "NotifyHeadVolumeChange";
        case 52:
            return "NotifyLanded";
        case 53:
            return "NotifyHitWall";
        case 54:
            return "PostNetReceive";
        case 56:
            return "BeginPlay";
        case 57:
            return "PostBeginPlay";
        default:
            break;
        }
    }
    return ProbeNames[bit];
}

// Structs inside structs, arrays of arrays: no source goes deeper.
constexpr int MaxNesting = 16;

// A negative count gives an empty string, so a label's indent - 4 cannot underflow the size.
std::string Spaces(int count)
{
    return std::string(static_cast<size_t>(count > 0 ? count : 0), ' ');
}

// Strips spaces, tabs, CR and LF from both ends, e.g. "  5 \n" becomes "5"; empty or
// all-whitespace text gives an empty string.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

// Only references are kept: package and tree must outlive the writer.
pkgDeclarationWriter::pkgDeclarationWriter(const pkgPackage& package, const pkgScriptTree& tree)
    : m_package(package), m_tree(tree)
{
}

std::vector<uint32_t> pkgDeclarationWriter::InSourceOrder(uint32_t index) const
{
    // The compiler appends variables to the chain and puts every other
    // field in front of those before it: the source's order is the
    // variables as they come and the others backwards.
    const std::vector<uint32_t>& children = ChildrenOf(index);
    // Example: children [F1, P1, F2, P2] give the non-properties backwards, [F2, F1], and then the
    // properties in chain order, [P1, P2], so every non-property ends up before every property:
    // [F2, F1, P1, P2].
    std::vector<uint32_t> others;
    for (auto at = children.rbegin(); at != children.rend(); ++at)
        if (m_tree.Objects[*at].Kind != pkgScriptKind::Property)
            others.push_back(*at);
    for (uint32_t child : children)
        if (m_tree.Objects[child].Kind == pkgScriptKind::Property)
            others.push_back(child);
    return others;
}

// An index with no entry in Children gets a shared empty vector, so the returned reference stays
// valid for any index.
const std::vector<uint32_t>& pkgDeclarationWriter::ChildrenOf(uint32_t index) const
{
    static const std::vector<uint32_t> none;
    return index < m_tree.Children.size() ? m_tree.Children[index] : none;
}

std::string pkgDeclarationWriter::ObjectName(int32_t reference) const
{
    return psAnsiToUtf8(m_package.GetObjectName(reference));
}

// "None" where the object's export cannot be found.
std::string pkgDeclarationWriter::ExportName(const pkgScriptObject& object) const
{
    const pkgExportItem* item = m_package.Exports.Find(object.Export);
    return item ? psAnsiToUtf8(m_package.GetName(item->ObjectName)) : std::string("None");
}

// 0 where the export is missing, so no access or native flag is read for such an object.
uint64_t pkgDeclarationWriter::ObjectFlags(const pkgScriptObject& object) const
{
    const pkgExportItem* item = m_package.Exports.Find(object.Export);
    return item ? item->ObjectFlags : 0;
}

// For functions, states and structs, FriendlyName is used when it is non-negative and present in
// the name table; any other case falls back to the export's name.
std::string pkgDeclarationWriter::DeclaredName(uint32_t index) const
{
    const pkgScriptObject& object = m_tree.Objects[index];
    if ((object.Kind == pkgScriptKind::Function || object.Kind == pkgScriptKind::State ||
         object.Kind == pkgScriptKind::Struct) &&
        object.FriendlyName >= 0 && m_package.Names.Find(object.FriendlyName))
        return psAnsiToUtf8(m_package.GetName(object.FriendlyName));
    return ExportName(object);
}

// Such stubs are not written as functions; StateIgnores lists them in the state's "ignores" line
// instead.
bool pkgDeclarationWriter::IsIgnoreStub(uint32_t index) const
{
    const pkgScriptObject& object = m_tree.Objects[index];
    // A function whose code does not walk has no flags read: it is no stub.
    return object.Kind == pkgScriptKind::Function && object.Code.Error.empty() &&
           (object.FunctionFlags & (pkgFunctionFlag::Defined | pkgFunctionFlag::Native)) == 0;
}

// Delegate properties named "__X__Delegate" are left out of class and struct variables. The length
// test needs at least one character between the leading "__" and the suffix, so "____Delegate" (12
// characters) is not hidden.
bool pkgDeclarationWriter::IsHiddenDelegate(uint32_t index) const
{
    const pkgScriptObject& object = m_tree.Objects[index];
    if (object.Kind != pkgScriptKind::Property || object.Type != pkgScriptType::Delegate)
        return false;
    const std::string name = ExportName(object);
    static const std::string suffix = "__Delegate";
    return name.size() > suffix.size() + 2 && name.compare(0, 2, "__") == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string pkgDeclarationWriter::TypeText(uint32_t index) const
{
    // An array's type is its Inner's inside "array<...>": the chain of
    // arrays is followed without recursion, as deep as a source can nest.
    int arrays = 0;
    std::string text;
    // Each pass counts one array level and steps down to its first child; the loop ends at the
    // first element that is not an array.
    for (uint32_t at = index;; ++arrays)
    {
        const pkgScriptObject& object = m_tree.Objects[at];
        if (object.Type != pkgScriptType::Array && object.Type != pkgScriptType::FixedArray)
        {
            text = ElementTypeText(at);
            break;
        }
        const std::vector<uint32_t>& children = ChildrenOf(at);
        // An array without an inner, or the one reached at MaxNesting levels, is written as int
        // with its Reference name in a comment. The ++ counts this level because break skips the
        // loop's own increment, so an array with no children gives "array<int>".
        if (children.empty() || arrays >= MaxNesting)
        {
            text = object.Reference != 0 ? "/* " + ObjectName(object.Reference) + " */ int"
                                         : std::string("int");
            ++arrays;
            break;
        }
        at = children[0];
    }
    for (int i = 0; i < arrays; ++i)
        text = "array<" + text + (text.back() == '>' ? " >" : ">");
    return text;
}

// Byte, Object and Struct print their Reference's name when it is set; String prints its Count,
// e.g. "string[32]"; Map prints both references with no zero check. The array kinds and Unknown
// fall through to the commented int.
std::string pkgDeclarationWriter::ElementTypeText(uint32_t index) const
{
    const pkgScriptObject& object = m_tree.Objects[index];
    switch (object.Type)
    {
    case pkgScriptType::Byte:
        return object.Reference != 0 ? ObjectName(object.Reference) : "byte";
    case pkgScriptType::Int:
        return "int";
    case pkgScriptType::Bool:
        return "bool";
    case pkgScriptType::Float:
        return "float";
    case pkgScriptType::Name:
        return "name";
    case pkgScriptType::Str:
        return "string";
    case pkgScriptType::String:
        return "string[" + std::to_string(object.Count) + "]";
    case pkgScriptType::Object:
    case pkgScriptType::Struct:
        return object.Reference != 0 ? ObjectName(object.Reference) : "Object";
    case pkgScriptType::Class:
        return "class<" + (object.MetaClass != 0 ? ObjectName(object.MetaClass) : "Object") + ">";
    case pkgScriptType::Delegate:
        return "delegate<" + (object.Reference != 0 ? ObjectName(object.Reference) : "None") + ">";
    case pkgScriptType::Pointer:
        return "pointer";
    case pkgScriptType::Map:
        return "map<" + ObjectName(object.Reference) + ", " + ObjectName(object.MetaClass) + ">";
    case pkgScriptType::Array:
    case pkgScriptType::FixedArray:
    case pkgScriptType::Unknown:
        break;
    }
    return "int /* unknown type */";
}

std::string pkgDeclarationWriter::VarLine(uint32_t index, const std::string& categoryOwner) const
{
    const pkgScriptObject& object = m_tree.Objects[index];
    std::string line = "var";
    // A negative Category reads as "None".
    const std::string category = object.Category >= 0
                                     ? psAnsiToUtf8(m_package.GetName(object.Category))
                                     : std::string("None");
    // The editor flag makes "var()"; "automated" sets it too and says so itself.
    if ((object.PropertyFlags & pkgPropertyFlag::Edit) != 0 &&
        (object.PropertyFlags & pkgPropertyFlag::Automated) == 0)
    {
        // "var()" when the category is None or matches the owner's name ignoring case, e.g.
        // category "pawn" in class Pawn; any other category prints as "var(Movement)".
        if (category == "None" || psLowerAscii(category) == psLowerAscii(categoryOwner))
            line += "()";
        else
            line += "(" + category + ")";
    }
    // A copy, so clearing bits below does not touch the object. Config and globalconfig are still
    // read from object.PropertyFlags.
    uint32_t flags = object.PropertyFlags;
    uint64_t objectFlags = ObjectFlags(object);
    // Unreal Engine 2 makes every pointer variable native, transient and
    // private by itself.
    if (m_package.Header.Features.UnrealEngine2 && object.Type == pkgScriptType::Pointer)
    {
        // Clears native (0x1000) and transient (0x2000) in the copy and sets Public, so none of
        // those words is printed and " private" is never written.
        flags &= ~uint32_t(0x1000 | 0x2000);
        objectFlags |= pkgFieldObjectFlag::Public;
    }
    // Private needs the Public flag clear and the export to exist. Protected is checked only where
    // private was not printed.
    if ((objectFlags & pkgFieldObjectFlag::Public) == 0 && m_package.Exports.Find(object.Export))
        line += " private";
    else if ((objectFlags & pkgFieldObjectFlag::Protected) != 0)
        line += " protected";
    // "editinlineuse" sets the editinline flag too.
    if (flags & 0x10000000)
        flags &= ~uint32_t(0x4000000);
    for (const FlagWord& modifier : VarModifiers)
        if ((flags & modifier.Flag) != 0)
        {
            // Unreal Engine 1 has none of the editor's later words.
            if (!m_package.Header.Features.UnrealEngine2 && modifier.Flag >= 0x800000)
                continue;
            if (modifier.Flag == 0x40 && !m_package.Header.Features.UnrealEngine2)
                continue;
            line += ' ';
            line += modifier.Word;
        }
    // globalconfig takes the place of config when both are set.
    if ((object.PropertyFlags & pkgPropertyFlag::GlobalConfig) != 0)
        line += " globalconfig";
    else if ((object.PropertyFlags & pkgPropertyFlag::Config) != 0)
        line += " config";
    // Example result: "var() config int Count[4];".
    line += ' ' + TypeText(index) + ' ' + ExportName(object);
    if (object.ArrayDim > 1)
        line += "[" + std::to_string(object.ArrayDim) + "]";
    return line + ";";
}

std::string pkgDeclarationWriter::ClassLine(uint32_t index) const
{
    const pkgScriptObject& object = m_tree.Objects[index];
    const bool ue2 = m_package.Header.Features.UnrealEngine2;
    std::string line = "class " + ExportName(object);
    if (object.SuperField != 0)
        line += " extends " + ObjectName(object.SuperField);
    // What a subclass inherits is printed where the parent lacks it. Where
    // the parent was not found, the class's flags cannot tell its own
    // modifiers from inherited ones: those go to a comment, since repeating
    // an inherited modifier changes nothing.
    const bool parentUnknown = !Parent.Found && object.SuperField != 0;
    std::vector<std::string> unsure;
    std::vector<std::string> words;
    // Where the parent is unknown, inheritable modifiers go to unsure, which is printed only as a
    // comment after the declaration.
    std::vector<std::string>& inheritedWords = parentUnknown ? unsure : words;
    const std::string within = object.ClassWithin != 0 ? ObjectName(object.ClassWithin) : "Object";
    // "within" is printed when it differs, ignoring case, from the parent's within, or from Object
    // when the parent was not found.
    if (Parent.Found ? psLowerAscii(within) != psLowerAscii(Parent.Within)
                     : psLowerAscii(within) != "object")
        inheritedWords.push_back("within " + within);

    const uint32_t flags = object.ClassFlags;
    const uint32_t parentFlags = Parent.Found ? Parent.ClassFlags : 0;
    // These modifiers are printed whatever the parent has, and never go to the comment.
    if (flags & 0x1)
        words.push_back("abstract");
    if (ObjectFlags(object) & pkgFieldObjectFlag::Native)
        words.push_back("native");
    if (flags & 0x800)
        words.push_back("nativereplication");
    if (flags & 0x100)
        words.push_back("noexport");
    if (ue2 && (flags & 0x4000))
        words.push_back("exportstructs");
    // Modifiers a subclass inherits: only where the parent lacks them.
    const std::string config = object.ClassConfigName >= 0
                                   ? psAnsiToUtf8(m_package.GetName(object.ClassConfigName))
                                   : "None";
    // Unreal Engine 1 marks a class config(System) by itself when it
    // declares config variables: its sources do not say so.
    // A class with config variables of its own needs its config file
    // whatever its parent says.
    bool configVariables = false;
    for (uint32_t child : ChildrenOf(index))
    {
        const pkgScriptObject& field = m_tree.Objects[child];
        configVariables = configVariables || (field.Kind == pkgScriptKind::Property &&
                                              (field.PropertyFlags & pkgPropertyFlag::Config) != 0);
    }
    // Example: an Unreal Engine 1 class with config(System) and a config variable of its own gets
    // no config word at all.
    const bool configImplied =
        !ue2 && configVariables && (psLowerAscii(config) == "system" || config == "None");
    // Printed when the class has flag 0x4, the config is not implied, and the parent either lacks
    // 0x4 or has another config name, ignoring case. A System or None name prints as plain
    // "config", any other name as "config(Name)".
    if ((flags & 0x4) != 0 && !configImplied &&
        ((parentFlags & 0x4) == 0 || psLowerAscii(config) != psLowerAscii(Parent.Config)))
        (configVariables ? words : inheritedWords)
            .push_back(psLowerAscii(config) == "system" || config == "None"
                           ? "config"
                           : "config(" + config + ")");
    // Set is printed when the class has the flag and the parent lacks it. Cleared is printed when
    // only the parent has it, and only for entries that have a Cleared word. With the parent not
    // found, parentFlags is 0, so no Cleared word is printed and every Set word goes to the
    // comment.
    struct Inherited
    {
        uint32_t Flag;
        bool Ue2Only;
        const char* Set;
        const char* Cleared;
    };
    static const Inherited inherited[] = {
        {0x8, false, "transient", nullptr},
        {0x400, false, "perobjectconfig", nullptr},
        {0x200, true, "placeable", "notplaceable"},
        {0x1000, true, "editinlinenew", "noteditinlinenew"},
        {0x2000, true, "collapsecategories", "dontcollapsecategories"},
        {0x40, false, "safereplace", nullptr},
        {0x400000, true, "hidedropdown", nullptr},
        {0x800000, true, "cacheexempt", nullptr},
        {0x1000000, true, "parseconfig", nullptr},
    };
    for (const Inherited& modifier : inherited)
    {
        if (modifier.Ue2Only && !ue2)
            continue;
        if ((flags & modifier.Flag) != 0 && (parentFlags & modifier.Flag) == 0)
            inheritedWords.push_back(modifier.Set);
        else if ((flags & modifier.Flag) == 0 && (parentFlags & modifier.Flag) != 0 &&
                 modifier.Cleared != nullptr)
            words.push_back(modifier.Cleared);
    }
    std::string hidden;
    // Only categories the parent does not already hide (compared ignoring case) are listed,
    // comma-separated, in the class's own order.
    for (int32_t name : object.HideCategories)
    {
        const std::string category = psAnsiToUtf8(m_package.GetName(name));
        bool parentHides = false;
        for (const std::string& other : Parent.HideCategories)
            parentHides = parentHides || psLowerAscii(other) == psLowerAscii(category);
        if (!parentHides)
            hidden += (hidden.empty() ? "" : ",") + category;
    }
    if (!hidden.empty())
        inheritedWords.push_back("hidecategories(" + hidden + ")");
    // A category the parent hides and this class does not is shown again.
    std::string shown;
    // Each category in the parent's hidden list that this class does not hide is listed in
    // "showcategories", in the parent's order.
    for (const std::string& category : Parent.HideCategories)
    {
        bool hides = false;
        for (int32_t name : object.HideCategories)
            hides = hides ||
                    psLowerAscii(psAnsiToUtf8(m_package.GetName(name))) == psLowerAscii(category);
        if (!hides)
            shown += (shown.empty() ? "" : ",") + category;
    }
    if (!shown.empty())
        words.push_back("showcategories(" + shown + ")");
    // Each modifier goes on its own line, indented 4, e.g. "class A extends B\n    abstract\n
    // native;".
    for (const std::string& word : words)
        line += "\n    " + word;
    line += ";";
    // The comment follows the ';' on a line of its own.
    if (!unsure.empty())
    {
        line += "\n// The parent class was not found: from this class's flags, perhaps inherited:";
        for (const std::string& word : unsure)
            line += " " + word;
    }
    return line;
}

// The header only: access, native, static and the other modifiers, then the kind word, return
// type, name and parameter list, without ';' or a body.
std::string pkgDeclarationWriter::FunctionHeader(uint32_t index) const
{
    const pkgScriptObject& object = m_tree.Objects[index];
    const uint32_t flags = object.FunctionFlags;
    const bool ue2 = m_package.Header.Features.UnrealEngine2;
    std::string line;
    auto word = [&line](const std::string& text)
    {
        line += text;
        line += ' ';
    };
    if (flags & pkgFunctionFlag::Private)
        word("private");
    else if (flags & pkgFunctionFlag::Protected)
        word("protected");
    if (flags & pkgFunctionFlag::Native)
        word(object.Native != 0 ? "native(" + std::to_string(object.Native) + ")" : "native");
    if (flags & pkgFunctionFlag::Static)
        word("static");
    if (flags & pkgFunctionFlag::Final)
        word("final");
    if (flags & pkgFunctionFlag::Simulated)
        word("simulated");
    if (flags & pkgFunctionFlag::Singular)
        word("singular");
    if (flags & pkgFunctionFlag::Exec)
        word("exec");
    if (flags & pkgFunctionFlag::Iterator)
        word("iterator");
    if (flags & pkgFunctionFlag::Latent)
        word("latent");

    // The parameters and the return value.
    std::vector<uint32_t> parameters;
    int32_t returnValue = -1;
    // Parameters keep their chain order and the return parameter is held apart. Non-parameter
    // properties are locals, which WriteFunction writes.
    for (uint32_t child : ChildrenOf(index))
    {
        const pkgScriptObject& field = m_tree.Objects[child];
        if (field.Kind != pkgScriptKind::Property ||
            (field.PropertyFlags & pkgPropertyFlag::Parm) == 0)
            continue;
        if (field.PropertyFlags & pkgPropertyFlag::ReturnParm)
            returnValue = static_cast<int32_t>(child);
        else
            parameters.push_back(child);
    }

    // "delegate" is printed only on Unreal Engine 2. For operators, PreOperator gives
    // "preoperator", fewer than two parameters give "postoperator", and otherwise the precedence
    // is printed, e.g. "operator(20)".
    if (ue2 && (flags & pkgFunctionFlag::Delegate))
        word("delegate");
    else if (flags & pkgFunctionFlag::Operator)
    {
        if (flags & pkgFunctionFlag::PreOperator)
            word("preoperator");
        else if (parameters.size() < 2)
            word("postoperator");
        else
            word("operator(" + std::to_string(object.OperatorPrecedence) + ")");
    }
    else if (flags & pkgFunctionFlag::Event)
        word("event");
    else
        word("function");
    // word adds a trailing space, so the line reads like "function int Foo(".
    if (returnValue >= 0)
        word(TypeText(static_cast<uint32_t>(returnValue)));
    line += DeclaredName(index) + "(";
    bool first = true;
    for (uint32_t parameter : parameters)
    {
        const pkgScriptObject& field = m_tree.Objects[parameter];
        if (!first)
            line += ", ";
        first = false;
        // Modifiers, then const, then type, name and array size, e.g. "optional out int A, float
        // B[2]".
        for (const FlagWord& modifier : ParmModifiers)
            if (field.PropertyFlags & modifier.Flag)
            {
                line += modifier.Word;
                line += ' ';
            }
        if (field.PropertyFlags & 0x2)
            line += "const ";
        line += TypeText(parameter) + ' ' + ExportName(field);
        if (field.ArrayDim > 1)
            line += "[" + std::to_string(field.ArrayDim) + "]";
    }
    return line + ")";
}

// Gives e.g. "auto simulated state() Idle extends Base"; the parenthesized "state()" marks an
// editable state.
std::string pkgDeclarationWriter::StateHeader(uint32_t index) const
{
    const pkgScriptObject& object = m_tree.Objects[index];
    std::string line;
    if (object.StateFlags & pkgStateFlag::Auto)
        line += "auto ";
    if (object.StateFlags & pkgStateFlag::Simulated)
        line += "simulated ";
    line += (object.StateFlags & pkgStateFlag::Editable) ? "state() " : "state ";
    const std::string name = DeclaredName(index);
    line += name;
    // A state overriding its parent class's state of the same name has it
    // as its SuperField without saying "extends".
    if (object.SuperField != 0)
    {
        const std::string super = ObjectName(object.SuperField);
        // Compared ignoring case, like the other name tests in this file.
        if (psLowerAscii(super) != psLowerAscii(name))
            line += " extends " + super;
    }
    return line;
}

// Duplicates are dropped ignoring case, and the first spelling is kept. Stubs come first, in chain
// order, then probe bits from 0 up.
std::vector<std::string> pkgDeclarationWriter::StateIgnores(uint32_t index) const
{
    const pkgScriptObject& object = m_tree.Objects[index];
    std::vector<std::string> names;
    auto add = [&names](const std::string& name)
    {
        for (const std::string& other : names)
            if (psLowerAscii(other) == psLowerAscii(name))
                return;
        names.push_back(name);
    };
    for (uint32_t child : ChildrenOf(index))
        if (IsIgnoreStub(child))
            add(DeclaredName(child));
    // An IgnoreMask of 0 says nothing (some games leave it so).
    if (object.IgnoreMask != 0)
        for (int bit = 0; bit < 64; ++bit)
            if ((object.IgnoreMask & (uint64_t(1) << bit)) == 0)
            {
                const char* probe = bit < 48 || m_package.Header.Features.UnrealEngine2
                                        ? ProbeName(bit, m_package.Header.Features.UnrealEngine2)
                                        : nullptr;
                add(probe != nullptr ? std::string(probe) : "bit " + std::to_string(bit));
            }
    return names;
}

void pkgDeclarationWriter::WriteBody(std::string& out, const pkgScriptObject& owner,
                                     int indent) const
{
    std::vector<std::string> lines;
    std::string error;
    bool ok = true;
    if (!owner.Code.Complete && !owner.Code.Error.empty())
    {
        ok = false;
        error = owner.Code.Error;
    }
    else if (Body)
        ok = Body(owner, lines, error);
    if (!ok)
    {
        out += Spaces(indent) + "// Cannot decompile: " + error + "\n";
        return;
    }
    for (const std::string& line : lines)
    {
        // Labels stand at the block's own indent.
        const bool label = !line.empty() && line[0] != ' ' && line.back() == ':' &&
                           line.find(' ') == std::string::npos;
        out += (label ? Spaces(indent - 4) : Spaces(indent)) + line + "\n";
    }
}

// A function without Defined and without a code error is written as a declaration ending in ";".
// Any other gets braces, its locals, a blank line when there are any, and then its body.
void pkgDeclarationWriter::WriteFunction(std::string& out, uint32_t index, int indent) const
{
    const pkgScriptObject& object = m_tree.Objects[index];
    out += Spaces(indent) + FunctionHeader(index);
    // Code that does not walk leaves the flags after it unread: the body
    // says why it cannot be shown.
    if ((object.FunctionFlags & pkgFunctionFlag::Defined) == 0 && object.Code.Error.empty())
    {
        out += ";\n";
        return;
    }
    out += "\n" + Spaces(indent) + "{\n";
    bool locals = false;
    for (uint32_t child : ChildrenOf(index))
    {
        const pkgScriptObject& field = m_tree.Objects[child];
        if (field.Kind == pkgScriptKind::Property &&
            (field.PropertyFlags & pkgPropertyFlag::Parm) == 0)
        {
            out += Spaces(indent + 4) + "local " + TypeText(child) + ' ' + ExportName(field);
            if (field.ArrayDim > 1)
                out += "[" + std::to_string(field.ArrayDim) + "]";
            out += ";\n";
            locals = true;
        }
    }
    if (locals)
        out += "\n";
    WriteBody(out, object, indent + 4);
    out += Spaces(indent) + "}\n";
}

void pkgDeclarationWriter::WriteState(std::string& out, uint32_t index, int indent) const
{
    const pkgScriptObject& object = m_tree.Objects[index];
    out += Spaces(indent) + StateHeader(index) + "\n" + Spaces(indent) + "{\n";
    // gap records whether anything was written, so exactly one blank line separates the parts of
    // the state.
    bool gap = false;
    const std::vector<std::string> ignores = StateIgnores(index);
    std::string ignored;
    std::string unnamed;
    for (const std::string& name : ignores)
    {
        // Names starting "bit " are the ones StateIgnores built for unnamed bits; they go to a
        // comment, since "ignores" cannot name them.
        if (name.compare(0, 4, "bit ") == 0)
            unnamed += (unnamed.empty() ? "" : ", ") + name;
        else
            ignored += (ignored.empty() ? "" : ", ") + name;
    }
    if (!ignored.empty())
    {
        out += Spaces(indent + 4) + "ignores " + ignored + ";\n";
        gap = true;
    }
    if (!unnamed.empty())
    {
        out += Spaces(indent + 4) + "// ignores probe functions of unknown name: " + unnamed + "\n";
        gap = true;
    }
    // Ignore stubs are skipped because the "ignores" line already lists them.
    for (uint32_t child : InSourceOrder(index))
    {
        if (m_tree.Objects[child].Kind != pkgScriptKind::Function || IsIgnoreStub(child))
            continue;
        if (gap)
            out += "\n";
        WriteFunction(out, child, indent + 4);
        gap = true;
    }
    // State code is written when there are tokens or the walk did not complete, so a failed walk
    // still shows its error.
    if (!object.Code.Tokens.empty() || !object.Code.Complete)
    {
        if (gap)
            out += "\n";
        WriteBody(out, object, indent + 4);
    }
    out += Spaces(indent) + "}\n";
}

// Names are comma-separated, the last without a comma, then "};".
void pkgDeclarationWriter::WriteEnum(std::string& out, uint32_t index, int indent) const
{
    const pkgScriptObject& object = m_tree.Objects[index];
    out += Spaces(indent) + "enum " + ExportName(object) + "\n" + Spaces(indent) + "{\n";
    for (size_t i = 0; i < object.EnumNames.size(); ++i)
        out += Spaces(indent + 4) + psAnsiToUtf8(m_package.GetName(object.EnumNames[i])) +
               (i + 1 < object.EnumNames.size() ? ",\n" : "\n");
    out += Spaces(indent) + "};\n";
}

void pkgDeclarationWriter::WriteStruct(std::string& out, uint32_t index, int indent) const
{
    const pkgScriptObject& object = m_tree.Objects[index];
    // Indent grows by 4 per nesting level, so at most MaxNesting levels below the top are written
    // in full; a deeper struct becomes a one-line comment.
    if (indent > 4 * MaxNesting)
    {
        out += Spaces(indent) + "// struct " + ExportName(object) + ": nested too deeply\n";
        return;
    }
    std::string line = "struct ";
    if (ObjectFlags(object) & pkgFieldObjectFlag::Native)
        line += "native ";
    line += ExportName(object);
    if (object.SuperField != 0)
        line += " extends " + ObjectName(object.SuperField);
    out += Spaces(indent) + line + "\n" + Spaces(indent) + "{\n";
    const std::string owner = ExportName(object);
    // Nested enums, structs and consts come first in source order; properties follow in chain
    // order, with the struct's name as their category owner.
    for (uint32_t child : InSourceOrder(index))
    {
        const pkgScriptObject& field = m_tree.Objects[child];
        if (field.Kind == pkgScriptKind::Enum)
            WriteEnum(out, child, indent + 4);
        else if (field.Kind == pkgScriptKind::Struct)
            WriteStruct(out, child, indent + 4);
        else if (field.Kind == pkgScriptKind::Const)
            out += Spaces(indent + 4) + "const " + ExportName(field) + " = " +
                   Trimmed(field.ConstValue) + ";\n";
    }
    for (uint32_t child : ChildrenOf(index))
        if (m_tree.Objects[child].Kind == pkgScriptKind::Property && !IsHiddenDelegate(child))
            out += Spaces(indent + 4) + VarLine(child, owner) + "\n";
    out += Spaces(indent) + "};\n";
}

// Only the root's children are read, so this writes a class's block only.
void pkgDeclarationWriter::WriteReplication(std::string& out) const
{
    // Fields replicated by a condition of this class, by the condition's offset.
    std::map<uint16_t, std::vector<uint32_t>> groups;
    for (uint32_t child : ChildrenOf(0))
    {
        const pkgScriptObject& field = m_tree.Objects[child];
        const bool net =
            (field.Kind == pkgScriptKind::Property &&
             (field.PropertyFlags & pkgPropertyFlag::Net)) ||
            (field.Kind == pkgScriptKind::Function && (field.FunctionFlags & pkgFunctionFlag::Net));
        // A RepOffset of 0xFFFF marks no condition, and such fields are skipped. The map keeps the
        // groups in offset order.
        if (net && field.RepOffset != 0xFFFF)
            groups[field.RepOffset].push_back(child);
    }
    if (groups.empty())
        return;
    out += "replication\n{\n";
    bool first = true;
    for (const auto& group : groups)
    {
        bool functions = false;
        bool reliable = false;
        for (uint32_t child : group.second)
        {
            const pkgScriptObject& field = m_tree.Objects[child];
            if (field.Kind == pkgScriptKind::Function)
            {
                functions = true;
                reliable = reliable || (field.FunctionFlags & pkgFunctionFlag::NetReliable) != 0;
            }
        }
        std::string condition;
        if (!Condition || !Condition(group.first, condition))
        {
            char text[96];
            std::snprintf(text, sizeof text, "/* no condition at memory offset 0x%04X */ true",
                          group.first);
            condition = text;
        }
        if (!first)
            out += "\n";
        first = false;
        // "unreliable" only for a group with functions none of which is NetReliable; a group of
        // variables only is always "reliable".
        out += std::string("    ") + (functions && !reliable ? "unreliable" : "reliable") +
               " if (" + condition + ")\n        ";
        // Names on lines of at most about 100 characters.
        size_t width = 8;
        for (size_t i = 0; i < group.second.size(); ++i)
        {
            const std::string name = DeclaredName(group.second[i]);
            if (i > 0 && width + name.size() + 2 > 100)
            {
                out += ",\n        ";
                width = 8;
            }
            else if (i > 0)
            {
                out += ", ";
                width += 2;
            }
            out += name;
            width += name.size();
        }
        out += ";\n";
    }
    out += "}\n\n";
}

void pkgDeclarationWriter::WriteClass(std::string& out) const
{
    const pkgScriptObject& object = m_tree.Objects[0];
    const std::string className = ExportName(object);
    out += ClassLine(0) + "\n\n";
    const std::vector<uint32_t> children = InSourceOrder(0);
    // A section is followed by a blank line only if write returned true for one of its children;
    // hidden delegates return false, so they do not count.
    auto section = [&](pkgScriptKind kind, auto write)
    {
        bool any = false;
        for (uint32_t child : children)
            if (m_tree.Objects[child].Kind == kind && write(child))
                any = true;
        if (any)
            out += "\n";
    };
    section(pkgScriptKind::Const,
            [&](uint32_t child)
            {
                const pkgScriptObject& field = m_tree.Objects[child];
                out += "const " + ExportName(field) + " = " + Trimmed(field.ConstValue) + ";\n";
                return true;
            });
    section(pkgScriptKind::Enum,
            [&](uint32_t child)
            {
                WriteEnum(out, child, 0);
                return true;
            });
    section(pkgScriptKind::Struct,
            [&](uint32_t child)
            {
                WriteStruct(out, child, 0);
                return true;
            });
    section(pkgScriptKind::Property,
            [&](uint32_t child)
            {
                if (IsHiddenDelegate(child))
                    return false;
                out += VarLine(child, className) + "\n";
                return true;
            });
    // Replication comes after the variables, then every function and then every state, each
    // followed by a blank line.
    WriteReplication(out);
    for (uint32_t child : children)
        if (m_tree.Objects[child].Kind == pkgScriptKind::Function)
        {
            WriteFunction(out, child, 0);
            out += "\n";
        }
    for (uint32_t child : children)
        if (m_tree.Objects[child].Kind == pkgScriptKind::State)
        {
            WriteState(out, child, 0);
            out += "\n";
        }
}

// An empty tree, or a root of any other kind, gives an empty string.
std::string pkgDeclarationWriter::RootText() const
{
    std::string out;
    if (m_tree.Objects.empty())
        return out;
    switch (m_tree.Objects[0].Kind)
    {
    case pkgScriptKind::Class:
        WriteClass(out);
        break;
    case pkgScriptKind::Function:
        WriteFunction(out, 0, 0);
        break;
    case pkgScriptKind::State:
        WriteState(out, 0, 0);
        break;
    case pkgScriptKind::Struct:
        WriteStruct(out, 0, 0);
        break;
    case pkgScriptKind::Enum:
        WriteEnum(out, 0, 0);
        break;
    default:
        break;
    }
    return out;
}
