/*
 * Builds lookup tables from the script exports of a package and, through the resolver, of the
 * packages it depends on: functions by native number and by lower-case path, enum value names by
 * path, and the enum path of each byte property. The constructor adds the package itself, then
 * walks its dependencies breadth-first, opening each file, adding it and queueing its own
 * dependencies. A set of lower-case package names keeps any package from being queued twice.
 * Dependencies that could not be read are gathered in one comma-separated text, and the Find
 * methods only look up what construction or Add put in.
 */
#include "package/pkgNativeTable.h"

#include "base/psStrings.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgResolver.h"
#include "package/pkgScriptFlags.h"
#include "package/pkgScriptObject.h"

#include <deque>
#include <exception>
#include <set>

#include <wx/log.h>

namespace
{
// No game's code reaches further down its imports than this.
constexpr size_t MaxPackages = 64;

// The parameters of a function: the properties of its Children chain with
// Parm but not ReturnParm. The chain is followed at most once round the
// export table.
uint8_t CountParameters(pkgPackage& package, const pkgScriptObject& function)
{
    unsigned count = 0;
    int32_t field = function.Children;
    // Children and Next are 1-based export references, and anything not above 0 ends the chain;
    // allowing one step per export stops a chain that loops back on itself.
    for (size_t steps = 0; field > 0 && steps < package.Exports.Records.size(); ++steps)
    {
        pkgScriptObject property;
        std::string error;
        // A property that cannot be read ends the count with what was counted so far.
        if (!pkgReadScriptObject(package, field - 1, property, error))
            break;
        if (property.Kind == pkgScriptKind::Property &&
            (property.PropertyFlags & pkgPropertyFlag::Parm) &&
            !(property.PropertyFlags & pkgPropertyFlag::ReturnParm))
            ++count;
        field = property.Next;
    }
    // Clamped so that a count above 255 gives 255 rather than wrapping in the uint8_t.
    return static_cast<uint8_t>(count > 255 ? 255 : count);
}
} // namespace

pkgNativeTable::pkgNativeTable() = default;

pkgNativeTable::pkgNativeTable(pkgPackage& package, pkgResolver* resolver)
{
    const std::string ownName = pkgPackageName(package);
    AddPackage(package, ownName);
    if (!resolver)
        return;

    // The package's own name is marked seen first, so a dependency leading back to it is never
    // queued; names are compared lower-cased, so Engine and engine are one package.
    std::set<std::string> seen{psLowerAscii(ownName)};
    std::deque<pkgDependency> queue;
    const auto enqueue = [&](const pkgPackage& from)
    {
        // insert's second is false for a name already seen, so each package is queued at most
        // once, in the order first met.
        for (pkgDependency& dependency : resolver->Dependencies(from))
            if (seen.insert(psLowerAscii(dependency.Package)).second)
                queue.push_back(std::move(dependency));
    };
    enqueue(package);
    size_t opened = 0;
    // At most MaxPackages files are opened; whatever is still queued then is dropped without being
    // listed as missing.
    while (!queue.empty() && opened < MaxPackages)
    {
        const pkgDependency dependency = queue.front();
        queue.pop_front();
        bool read = false;
        // A dependency with no file, or whose file is the package being read, is not opened and is
        // listed as missing.
        if (!dependency.File.empty() && dependency.File != package.GetFullPath())
        {
            try
            {
                pkgPackage other;
                // A package read for its natives says nothing in the log:
                // only what the user opens does.
                wxLogNull quiet;
                // OpenFile throws on a failure; the catch swallows it, and read staying false
                // lists the package as missing.
                other.OpenFile(dependency.File);
                ++opened;
                AddPackage(other, dependency.Package);
                // Queued while other is still alive, since the resolver reads its imports; other
                // is destroyed at the end of the try block.
                enqueue(other);
                read = true;
            }
            catch (const std::exception&)
            {
            }
        }
        if (!read)
        {
            // Two failures give, for example, "Engine, Core".
            if (!m_missing.empty())
                m_missing += ", ";
            m_missing += dependency.Package;
        }
    }
}

pkgNativeTable::~pkgNativeTable() = default;

const pkgNativeFunction* pkgNativeTable::Find(uint32_t number) const
{
    const auto found = m_functions.find(number);
    return found == m_functions.end() ? nullptr : &found->second;
}

const pkgNativeFunction* pkgNativeTable::FindFunction(const std::string& path) const
{
    const auto found = m_byPath.find(psLowerAscii(path));
    return found == m_byPath.end() ? nullptr : &found->second;
}

const std::vector<std::string>* pkgNativeTable::FindEnum(const std::string& path) const
{
    const auto found = m_enums.find(psLowerAscii(path));
    return found == m_enums.end() ? nullptr : &found->second;
}

const std::string* pkgNativeTable::FindPropertyEnum(const std::string& path) const
{
    const auto found = m_propertyEnums.find(psLowerAscii(path));
    return found == m_propertyEnums.end() ? nullptr : &found->second;
}

void pkgNativeTable::Add(uint32_t number, const pkgNativeFunction& function)
{
    m_functions.emplace(number, function);
}

void pkgNativeTable::AddFunction(const std::string& path, const pkgNativeFunction& function)
{
    m_byPath.emplace(psLowerAscii(path), function);
}

void pkgNativeTable::AddPackage(pkgPackage& package, const std::string& packageName)
{
    const auto& exports = package.Exports.Records;
    for (size_t i = 0; i < exports.size(); ++i)
    {
        pkgScriptKind kind;
        pkgScriptType type;
        // Exports that are not script objects are skipped, as is everything but functions, enums
        // and byte properties.
        if (!pkgScriptKindOf(package, exports[i], kind, type))
            continue;
        const bool byteProperty = kind == pkgScriptKind::Property && type == pkgScriptType::Byte;
        if (kind != pkgScriptKind::Function && kind != pkgScriptKind::Enum && !byteProperty)
            continue;
        pkgScriptObject object;
        std::string error;
        // An export that fails to read is skipped without a message.
        if (!pkgReadScriptObject(package, static_cast<int32_t>(i), object, error,
                                 pkgCodeTokens::Dropped))
            continue;
        // An export's path gets the package name in front, so export path Actor.Spawn read from
        // Engine is keyed as engine.actor.spawn; an import's path is used as the package gives it.
        const auto pathOf = [&](int32_t reference)
        {
            return reference > 0 ? packageName + "." + package.GetObjectPath(reference)
                                 : package.GetObjectPath(reference);
        };
        const std::string path = pathOf(static_cast<int32_t>(i) + 1);
        if (kind == pkgScriptKind::Enum)
        {
            std::vector<std::string> values;
            for (int32_t name : object.EnumNames)
                values.push_back(package.GetName(name));
            // emplace keeps the first entry for a path: a later package with the same path does
            // not replace it.
            m_enums.emplace(psLowerAscii(path), std::move(values));
            continue;
        }
        if (byteProperty)
        {
            // Reference 0 means a plain byte and gets no entry; both the key and the enum path are
            // lower-cased.
            if (object.Reference != 0)
                m_propertyEnums.emplace(psLowerAscii(path), psLowerAscii(pathOf(object.Reference)));
            continue;
        }
        pkgNativeFunction function;
        function.Name = package.GetName(exports[i].ObjectName);
        // A FriendlyName below 0 means none was declared, and the export's name is used.
        function.FriendlyName =
            object.FriendlyName >= 0 ? package.GetName(object.FriendlyName) : function.Name;
        function.FunctionFlags = object.FunctionFlags;
        function.OperatorPrecedence = object.OperatorPrecedence;
        // Every function goes into the path table; only one flagged Native with a nonzero number
        // has its parameters counted and goes into the number table, where the first function with
        // a number wins.
        const bool native = (object.FunctionFlags & pkgFunctionFlag::Native) && object.Native != 0;
        if (native)
            function.Parameters = CountParameters(package, object);
        AddFunction(path, function);
        if (native)
            Add(object.Native, function);
    }
}
