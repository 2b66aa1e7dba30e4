/*
 * Reads script objects out of their exports' bytes. pkgScriptKindOf sorts an export by its class
 * name. pkgReadScriptObject moves a cursor past the object's start, then reads the stored fields
 * for that kind in order, with some fields present only where package.Header.Features selects
 * them, and it requires the fields to end exactly where the data ends. Short or oversized reads
 * throw, and the throw is caught into the error string; whatever was read before stays in the
 * object. pkgReadScriptTree then reads Children and Next chains level by level into a growing
 * Objects vector, keyed by Index, and turns fields that cannot be read into Problems rather than
 * failures.
 */
#include "package/pkgScriptObject.h"

#include "base/psException.h"
#include "base/psStrings.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgScriptFlags.h"
#include "package/pkgVersions.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string_view>

namespace
{
// An empty end always matches; pkgScriptKindOf uses this to treat any class named "...Property" as
// a property.
bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Exact, case-sensitive match on the class name. A property class not in the table gives Unknown,
// and ReadProperty then reads no type-specific fields after the common ones.
pkgScriptType PropertyType(std::string_view cls)
{
    static const struct
    {
        const char* Class;
        pkgScriptType Type;
    } Types[] = {
        {"ByteProperty", pkgScriptType::Byte},
        {"IntProperty", pkgScriptType::Int},
        {"BoolProperty", pkgScriptType::Bool},
        {"FloatProperty", pkgScriptType::Float},
        {"ObjectProperty", pkgScriptType::Object},
        {"NameProperty", pkgScriptType::Name},
        {"StrProperty", pkgScriptType::Str},
        {"StringProperty", pkgScriptType::String},
        {"ClassProperty", pkgScriptType::Class},
        {"StructProperty", pkgScriptType::Struct},
        {"ArrayProperty", pkgScriptType::Array},
        {"FixedArrayProperty", pkgScriptType::FixedArray},
        {"MapProperty", pkgScriptType::Map},
        {"DelegateProperty", pkgScriptType::Delegate},
        {"PointerProperty", pkgScriptType::Pointer},
        {"PtrProperty", pkgScriptType::Pointer},
    };
    for (const auto& entry : Types)
        if (cls == entry.Class)
            return entry.Type;
    return pkgScriptType::Unknown;
}

// A count of entries each at least one byte long: never more than the bytes
// left.
uint32_t Count(pkgByteCursor& cursor, const char* what)
{
    const uint64_t at = cursor.FileOffset();
    // The count is a compact index, read after the offset is saved so the message names where the
    // count starts.
    const int32_t count = cursor.Compact(what);
    // Each entry takes at least one byte, so a larger count cannot be met. For example, a count of
    // 1000000 with 40 bytes left throws here, before any reserve sized by it can allocate.
    if (count < 0 || static_cast<size_t>(count) > cursor.Left())
        throw exFail(pkgAtOffset(what, at,
                                 " claims " + std::to_string(count) +
                                     " entries; the object holds " + std::to_string(cursor.Left()) +
                                     " bytes more"));
    return static_cast<uint32_t>(count);
}

std::vector<int32_t> Names(const pkgPackage& package, pkgByteCursor& cursor, const char* what)
{
    const uint32_t count = Count(cursor, what);
    std::vector<int32_t> names;
    // Safe to reserve because Count has bounded count by the bytes left.
    names.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        names.push_back(cursor.Name(package, what));
    return names;
}

uint64_t U64(pkgByteCursor& cursor, const char* what)
{
    // The low word is read in its own statement because the order in which the operands of | are
    // evaluated is unspecified. For example, words 0x00000001 then 0x00000002 give
    // 0x0000000200000001.
    const uint64_t low = cursor.U32(what);
    return low | static_cast<uint64_t>(cursor.U32(what)) << 32;
}

// Reads the fields of a struct, function, state or class up to the end of
// its code; false where the code could not be walked.
bool ReadStruct(const pkgPackage& package, pkgByteCursor& cursor, pkgScriptObject& object,
                std::string& error, pkgCodeTokens tokens)
{
    // The feature checks below follow the stored layout, so reordering them would shift every
    // later field.
    const pkgFeatures& features = package.Header.Features;
    object.ScriptText = cursor.Object(package, "ScriptText");
    object.Children = cursor.Object(package, "Children");
    object.FriendlyName = cursor.Name(package, "FriendlyName");
    // Two values that only these packages store; they are read just to move the cursor past them.
    if (features.DukeNukemForever)
    {
        cursor.U32("The struct's integer");
        cursor.Name(package, "The struct's name");
    }
    if (features.StructCppText)
        object.CppText = cursor.Object(package, "CppText");
    if (features.StructFlags)
        object.StructFlags = cursor.U32("StructFlags");
    if (features.StructProcessedText)
        cursor.Object(package, "ProcessedText");
    object.Line = cursor.U32("Line");
    object.TextPos = cursor.I32("TextPos");
    // ScriptSize bounds the walk that follows.
    const uint32_t scriptSize = cursor.U32("ScriptSize");
    // pkgWalkScript consumes the code bytes from cursor. If the walk is not Complete, the position
    // of every later field is unknown, so the caller stops before reading them.
    object.Code = pkgWalkScript(package, cursor, scriptSize, tokens);
    if (!object.Code.Complete)
    {
        error = object.Code.Error;
        return false;
    }
    return true;
}

void ReadFunction(const pkgPackage& package, pkgByteCursor& cursor, pkgScriptObject& object)
{
    // The old layout puts three discarded fields between the kept ones, so these reads must stay
    // in this order.
    const bool old = package.Header.Features.FunctionOldFields;
    if (old)
        cursor.U16("ParmsSize");
    object.Native = cursor.U16("iNative");
    if (old)
        cursor.U8("NumParms");
    object.OperatorPrecedence = cursor.U8("OperatorPrecedence");
    if (old)
        cursor.U16("ReturnValueOffset");
    object.FunctionFlags = cursor.U32("FunctionFlags");
    // RepOffset is stored only for Net functions. FunctionFlags 0x41 reads two more bytes; 0x01
    // reads none, and RepOffset keeps 0xFFFF.
    if (object.FunctionFlags & pkgFunctionFlag::Net)
        object.RepOffset = cursor.U16("RepOffset");
}

void ReadState(pkgByteCursor& cursor, pkgScriptObject& object)
{
    // Classes come through here too, because a class stores the state fields before its own.
    object.ProbeMask = U64(cursor, "ProbeMask");
    object.IgnoreMask = U64(cursor, "IgnoreMask");
    object.LabelTableOffset = cursor.U16("LabelTableOffset");
    object.StateFlags = cursor.U32("StateFlags");
}

void ReadClass(const pkgPackage& package, pkgByteCursor& cursor, pkgScriptObject& object)
{
    const pkgFeatures& features = package.Header.Features;
    if (features.ClassRecordSize)
        cursor.U32("OldClassRecordSize");
    object.ClassFlags = cursor.U32("ClassFlags");
    // 16 raw bytes, copied into the fixed ClassGuid array.
    const pkgByteView guid = cursor.Bytes(16, "ClassGuid");
    std::copy(guid.begin(), guid.end(), object.ClassGuid);
    // Count bounds this loop by the bytes left before anything is reserved.
    const uint32_t dependencies = Count(cursor, "Dependencies");
    object.Dependencies.reserve(dependencies);
    for (uint32_t i = 0; i < dependencies; ++i)
    {
        pkgScriptDependency dependency;
        dependency.Class = cursor.Object(package, "Dependency");
        // Deep is absent from the layout that feature selects.
        if (!features.DukeNukemForever)
            dependency.Deep = cursor.U32("Dependency's Deep");
        dependency.ScriptTextCrc = cursor.U32("Dependency's ScriptTextCRC");
        object.Dependencies.push_back(dependency);
    }
    object.PackageImports = Names(package, cursor, "PackageImports");
    if (features.ClassWithinAndConfig)
    {
        object.ClassWithin = cursor.Object(package, "ClassWithin");
        object.ClassConfigName = cursor.Name(package, "ClassConfigName");
    }
    if (features.ClassHideCategories)
        object.HideCategories = Names(package, cursor, "HideCategories");
    // These values are read only to reach the next field: 16 bytes, two strings, then three
    // counted arrays of compact indexes whose values are dropped.
    if (features.SwatClassFields)
    {
        cursor.Skip(16, "The class's two 8-byte values");
        cursor.Str("The class's default properties text");
        cursor.Str("The class's source file");
        static const char* const Arrays[] = {"The class's names", "The class's interfaces",
                                             "The class's objects"};
        for (const char* what : Arrays)
        {
            const uint32_t count = Count(cursor, what);
            for (uint32_t i = 0; i < count; ++i)
                cursor.Compact(what);
        }
    }
}

void ReadProperty(const pkgPackage& package, pkgByteCursor& cursor, pkgScriptObject& object)
{
    const pkgFeatures& features = package.Header.Features;
    object.ArrayDim = cursor.U32("ArrayDim");
    object.PropertyFlags = cursor.U32("PropertyFlags");
    object.Category = cursor.Name(package, "Category");
    // As for functions, RepOffset exists only when the Net bit is set.
    if (object.PropertyFlags & pkgPropertyFlag::Net)
        object.RepOffset = cursor.U16("RepOffset");
    // The two layouts mark a following comment with different bits (0x02000000 and 0x00800000), so
    // each bit is tested only under its own feature.
    if ((features.UnrealEngine2 && (object.PropertyFlags & pkgPropertyFlag::CommentUnreal2)) ||
        (features.DukeNukemForever &&
         (object.PropertyFlags & pkgPropertyFlag::CommentDukeNukemForever)))
        object.Comment = cursor.Str("Comment").utf8_string();
    // Type came from the class name in pkgScriptKindOf. Unknown, Int, Bool, Float, Str and Pointer
    // store nothing more here.
    switch (object.Type)
    {
    case pkgScriptType::Byte:
        object.Reference = cursor.Object(package, "Enum");
        break;
    case pkgScriptType::Object:
        object.Reference = cursor.Object(package, "PropertyClass");
        break;
    case pkgScriptType::Class:
        object.Reference = cursor.Object(package, "PropertyClass");
        object.MetaClass = cursor.Object(package, "MetaClass");
        break;
    case pkgScriptType::Struct:
        object.Reference = cursor.Object(package, "Struct");
        break;
    case pkgScriptType::Array:
        object.Reference = cursor.Object(package, "Inner");
        break;
    case pkgScriptType::FixedArray:
        object.Reference = cursor.Object(package, "Inner");
        object.Count = cursor.U32("Count");
        break;
    case pkgScriptType::Map:
        object.Reference = cursor.Object(package, "Key");
        object.MetaClass = cursor.Object(package, "Value");
        break;
    case pkgScriptType::Delegate:
        object.Reference = cursor.Object(package, "Function");
        break;
    case pkgScriptType::String:
        // For a String property, Count holds the declared size rather than an element count.
        object.Count = cursor.U32("Size");
        break;
    case pkgScriptType::Name:
        // Two names and two bytes that this layout adds, read and dropped.
        if (features.DukeNukemForever)
        {
            cursor.Name(package, "The name property's first name");
            cursor.Name(package, "The name property's second name");
            cursor.U16("The name property's last bytes");
        }
        break;
    default:
        break;
    }
}

// Pads to at least 8 hex digits and grows beyond that; 0x1234 gives "0x00001234". Twenty-four
// bytes hold "0x", 16 digits and the terminator.
std::string Hex8(uint64_t value)
{
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%08llX", static_cast<unsigned long long>(value));
    return hex;
}
} // namespace

bool pkgScriptKindOf(const pkgPackage& package, const pkgExportItem& item, pkgScriptKind& kind,
                     pkgScriptType& type)
{
    // Reset first so that non-properties, and every false return, leave type Unknown.
    type = pkgScriptType::Unknown;
    // Unreal Engine 3's script objects have layouts of their own, which
    // nothing here reads.
    if (package.Header.Features.UnrealEngine3)
        return false;
    // Class index 0 means the export is itself a class. Kind is set even when the size test fails.
    if (item.Class.Value == 0)
    {
        // Packages hold empty records of class 0 too (named "None", without
        // data): a class has data.
        kind = pkgScriptKind::Class;
        return item.SerialSize.Value > 0;
    }
    // Every name in Kinds is matched exactly, before the suffix test.
    const std::string cls = package.GetObjectName(item.Class.Value);
    static const struct
    {
        const char* Class;
        pkgScriptKind Kind;
    } Kinds[] = {
        {"Function", pkgScriptKind::Function}, {"State", pkgScriptKind::State},
        {"Struct", pkgScriptKind::Struct},     {"ScriptStruct", pkgScriptKind::Struct},
        {"Enum", pkgScriptKind::Enum},         {"Const", pkgScriptKind::Const},
    };
    for (const auto& entry : Kinds)
        if (cls == entry.Class)
        {
            kind = entry.Kind;
            return true;
        }
    // Any class ending in "Property" counts as a property, even when PropertyType does not know
    // it.
    if (EndsWith(cls, "Property"))
    {
        kind = pkgScriptKind::Property;
        type = PropertyType(cls);
        return true;
    }
    return false;
}

bool pkgReadScriptObject(pkgPackage& package, int32_t exportIndex, pkgScriptObject& object,
                         std::string& error, pkgCodeTokens tokens)
{
    // Set before any check so that a caller keeps the export index even on failure.
    object.Export = exportIndex;
    const pkgExportItem* item = package.Exports.Find(exportIndex);
    if (!item)
    {
        error = "Export " + std::to_string(exportIndex) + " is not in the table";
        return false;
    }
    if (!pkgScriptKindOf(package, *item, object.Kind, object.Type))
    {
        error = "The object of class " + pkgClassNameOf(package, *item) + " is not a script object";
        return false;
    }
    const pkgObjectData data(package, *item);
    if (!data.ReadError().empty())
    {
        error = data.ReadError();
        return false;
    }
    // The cursor starts at data.Offset(), so FileOffset() reports absolute file positions in every
    // message.
    pkgByteCursor cursor(data.Bytes(), data.Offset());
    // A class starts differently from other objects, so pkgSkipObjectStart finds where its fields
    // begin; the state-frame result is not used here.
    if (object.Kind == pkgScriptKind::Class)
    {
        bool hasStateFrame = false;
        if (!pkgSkipObjectStart(package, *item, cursor, hasStateFrame, error))
            return false;
    }
    else
    {
        // The tag list, whose end the decoder found.
        const pkgPropertyList& list = data.Properties();
        if (list.Failed)
        {
            error = list.Error;
            return false;
        }
        // list.End is a file offset, so subtracting data.Offset() gives the bytes to skip within
        // the data.
        cursor.TrySkip(static_cast<size_t>(list.End - data.Offset()));
    }

    // Cursor reads throw when the data runs short; fields read before the throw stay in object.
    try
    {
        object.FieldsOffset = cursor.FileOffset();
        object.SuperField = cursor.Object(package, "SuperField");
        object.Next = cursor.Object(package, "Next");
        switch (object.Kind)
        {
        case pkgScriptKind::Class:
        case pkgScriptKind::State:
        case pkgScriptKind::Function:
        case pkgScriptKind::Struct:
            // Struct fields come first, then those of a function, or a state, or a state followed
            // by a class: a class reads all three groups in that order.
            if (!ReadStruct(package, cursor, object, error, tokens))
                return false;
            if (object.Kind == pkgScriptKind::Function)
                ReadFunction(package, cursor, object);
            if (object.Kind == pkgScriptKind::State || object.Kind == pkgScriptKind::Class)
                ReadState(cursor, object);
            if (object.Kind == pkgScriptKind::Class)
            {
                ReadClass(package, cursor, object);
                // The offset is saved before decoding so the message points at where the defaults
                // begin.
                const uint64_t at = cursor.FileOffset();
                object.Defaults = pkgDecodeTagList(package, cursor);
                if (object.Defaults.Failed)
                {
                    error = "The default properties at " + Hex8(at) +
                            " cannot be read: " + object.Defaults.Error;
                    return false;
                }
            }
            break;
        case pkgScriptKind::Property:
            ReadProperty(package, cursor, object);
            break;
        case pkgScriptKind::Enum:
            object.EnumNames = Names(package, cursor, "The enum's names");
            break;
        case pkgScriptKind::Const:
            object.ConstValue = cursor.Str("The constant's value").utf8_string();
            break;
        }
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return false;
    }
    // Any leftover bytes mean the selected layout did not match this object, so they count as
    // failure; 4 bytes left gives an error naming where the fields stopped.
    if (!cursor.AtEnd())
    {
        error = "The object's fields end at " + Hex8(cursor.FileOffset()) + ", " +
                std::to_string(cursor.Left()) + " bytes before the end of its data";
        return false;
    }
    return true;
}

const pkgScriptObject* pkgScriptTree::Find(int32_t exportIndex) const
{
    // Index is used only when it covers every object, as pkgReadScriptTree keeps it. A tree filled
    // any other way falls back to a linear scan.
    if (Index.size() == Objects.size())
    {
        const auto found = Index.find(exportIndex);
        return found == Index.end() ? nullptr : &Objects[found->second];
    }
    for (const pkgScriptObject& object : Objects)
        if (object.Export == exportIndex)
            return &object;
    return nullptr;
}

namespace
{
// The tokens of code that does not walk: no use to a tree, whose code is
// rebuilt only where it is whole, and up to a walk's bound in size.
void DropTokens(pkgScriptCode& code)
{
    // Assigning fresh vectors, rather than calling clear(), releases their storage too.
    if (!code.Complete)
    {
        code.Tokens = std::vector<pkgToken>();
        code.Statements = std::vector<uint32_t>();
    }
}
} // namespace

bool pkgReadScriptTree(pkgPackage& package, int32_t exportIndex, pkgScriptTree& tree,
                       std::string& error, pkgCodeTokens tokens)
{
    // Resetting the tree means nothing from an earlier call survives, even on early return.
    tree = pkgScriptTree();
    pkgScriptObject root;
    const bool read = pkgReadScriptObject(package, exportIndex, root, error, tokens);
    if (!read)
    {
        root.Error = error; // what was read stays, for a caller that shows it
        DropTokens(root.Code);
    }
    // The root is always stored, even when it failed, so Objects[0] exists on every return.
    tree.Objects.push_back(std::move(root));
    tree.Children.emplace_back();
    tree.Index.emplace(exportIndex, 0);
    // Code that does not walk leaves the fields after it unread, but those
    // before it (its Children above all) hold the declarations.
    if (!read && tree.Objects[0].Code.Error.empty())
        return false;

    // Caps the tree at one object per export.
    const size_t bound = package.Exports.Records.size();
    // Takes a 1-based object reference, not an export index; a path that cannot be resolved prints
    // as "?".
    const auto problem = [&](int32_t reference, const std::string& message)
    {
        const std::string path = package.GetObjectPath(reference);
        tree.Problems.push_back((path.empty() ? "?" : path) + ": " + message);
    };
    // Objects[next] and on have not had their fields looked for yet.
    for (size_t next = 0; next < tree.Objects.size(); ++next)
    {
        // Objects grows below: what is needed of the owner is copied.
        const pkgScriptObject& owner = tree.Objects[next];
        // owner refers into Objects, and push_back below can reallocate it. Everything needed from
        // owner is copied into locals before the loop; export 4, for example, becomes reference 5.
        const int32_t ownerReference = owner.Export + 1;
        int32_t reference = 0;
        // Only an Array or FixedArray property has its Inner read as a single child.
        bool chain = true; // Children, then each one's Next; else an Inner alone
        switch (owner.Kind)
        {
        case pkgScriptKind::Class:
        case pkgScriptKind::State:
        case pkgScriptKind::Function:
        case pkgScriptKind::Struct:
            reference = owner.Children;
            break;
        case pkgScriptKind::Property:
            if (owner.Type == pkgScriptType::Array || owner.Type == pkgScriptType::FixedArray)
            {
                reference = owner.Reference;
                chain = false;
            }
            break;
        default:
            break;
        }
        while (reference != 0)
        {
            // A negative reference is an import, whose fields are not in this package; the chain
            // stops there.
            if (reference < 0)
            {
                problem(ownerReference, "its fields name the import " +
                                            package.GetObjectPath(reference) +
                                            ", which is not in this package");
                break;
            }
            // Reference 5 is export 4.
            const int32_t index = reference - 1;
            // Index already holds every object read, including the root, so a chain leading back
            // to any of them stops here.
            if (tree.Index.count(index))
            {
                problem(ownerReference, "its fields meet " + package.GetObjectPath(reference) +
                                            " a second time: a cycle");
                break;
            }
            if (tree.Objects.size() >= bound)
            {
                problem(ownerReference, "more fields than the package has exports");
                break;
            }
            pkgScriptObject field;
            std::string message;
            // A field that fails is still added with its Error. Its Next stays 0 if it was not
            // read, which ends the chain.
            if (!pkgReadScriptObject(package, index, field, message, tokens))
            {
                problem(reference, message);
                field.Error = message;
                DropTokens(field.Code);
            }
            // Chosen before the move below, so the next reference is read while field still holds
            // it.
            const int32_t after = chain ? field.Next : 0;
            // The position is taken before push_back, so it is the new object's index.
            const auto position = static_cast<uint32_t>(tree.Objects.size());
            tree.Index.emplace(index, position);
            tree.Objects.push_back(std::move(field));
            tree.Children.emplace_back();
            tree.Children[next].push_back(position);
            reference = after;
        }
    }
    // True even when Problems has entries; only a failed root returns false.
    return true;
}
