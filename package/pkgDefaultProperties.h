#pragma once

// A class's default properties in default-properties syntax, with what the
// declarations add to the tags: a byte of an enum property by its value's
// name, a dynamic array element by element.

#include "package/pkgPropertyList.h"
#include "package/pkgScriptObject.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class pkgPackage;

// What a property's declaration says that its tag does not.
struct pkgPropertyDeclaration
{
    pkgScriptType Type = pkgScriptType::Unknown;
    std::vector<std::string> EnumValues;          // a byte property's enum (or its array elements')
    pkgScriptType Inner = pkgScriptType::Unknown; // a dynamic array's elements
    std::string InnerStruct;                      // their struct's name
    // A struct's members in order, its parent struct's first: what a
    // struct stored member by member is read by.
    std::string Name;
    uint32_t ArrayDim = 1;
    std::vector<pkgPropertyDeclaration> Members;
};

// Finds the declaration of a property by its name; false where unknown.
using pkgDeclarationLookup =
    std::function<bool(const std::string& name, pkgPropertyDeclaration& declaration)>;

// The lines of the list's top-level properties, each indented by indent
// spaces and ended by '\n' (see pkgDefaultPropertiesText); lookup may be
// empty.
std::string pkgDefaultPropertiesLines(const pkgPackage& package, const pkgPropertyList& list,
                                      const uint8_t* data, uint64_t base, int indent,
                                      const pkgDeclarationLookup& lookup);
