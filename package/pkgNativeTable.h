#pragma once

// The native functions a package's code calls by number: found in the
// package itself and in the packages it imports from (Core and Engine
// above all), through the package resolver. A game's numbers are its own:
// the table holds only what the packages at hand say. The same reading
// keeps every function's flags by path, for the calls that name a function
// of another package, and the enums of byte properties, for the constants
// compared with or assigned to them.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class pkgPackage;
class pkgResolver;

struct pkgNativeFunction
{
    std::string Name;         // the export's name (EqualEqual_IntInt)
    std::string FriendlyName; // the declared name or operator symbol (==)
    uint32_t FunctionFlags = 0;
    uint8_t OperatorPrecedence = 0;
    uint8_t Parameters = 0; // parameters, the return value not counted
};

class pkgNativeTable
{
public:
    // An empty table, filled with Add: for code whose packages are not at
    // hand.
    pkgNativeTable();
    // The natives of the package, then of the packages its imports name
    // that the resolver finds, and of theirs in turn (resolver may be null:
    // the package alone).
    pkgNativeTable(pkgPackage& package, pkgResolver* resolver);
    ~pkgNativeTable();

    // The function of a native number, or null where no package at hand
    // defines it.
    const pkgNativeFunction* Find(uint32_t number) const;
    // A function of a package read by the table, by its whole path
    // ("Engine.Actor.Spawn", in any case), or null.
    const pkgNativeFunction* FindFunction(const std::string& path) const;

    // The value names of an enum of a package read by the table, by path
    // ("Engine.Actor.EPhysics", in any case), or null.
    const std::vector<std::string>* FindEnum(const std::string& path) const;
    // The enum path of a byte property of such a package
    // ("Engine.Actor.Physics"), or null where it is a plain byte.
    const std::string* FindPropertyEnum(const std::string& path) const;

    void Add(uint32_t number, const pkgNativeFunction& function);
    void AddFunction(const std::string& path, const pkgNativeFunction& function);

    // The packages looked in and not found, for a message ("Engine").
    const std::string& Missing() const { return m_missing; }

private:
    void AddPackage(pkgPackage& package, const std::string& packageName);

    std::unordered_map<uint32_t, pkgNativeFunction> m_functions;
    std::unordered_map<std::string, pkgNativeFunction> m_byPath;       // by lower-case path
    std::unordered_map<std::string, std::vector<std::string>> m_enums; // by lower-case path
    std::unordered_map<std::string, std::string> m_propertyEnums;      // the same
    std::string m_missing;
};
