#pragma once

// Property values as text, in Unreal's own default-properties syntax:
// DrawScale=0.500000, bHidden=True, Tag=Door, Message="Hello",
// Texture=Texture'Package.Group.Name', Location=(X=1.000000,Y=2.000000,Z=0.000000).

#include "package/pkgPropertyList.h"

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

class pkgPackage;

// Bytes as hex pairs separated by blanks: at most limit bytes, then "...".
wxString pkgBytesText(const uint8_t* bytes, size_t count, size_t limit = 64);

// An object reference as ClassName'Path' (for an export, its path behind
// the package's own name), "None" for 0.
wxString pkgObjectReferenceText(const pkgPackage& package, int32_t reference);

// The property's name, with its array index as Name(2) where it has one.
wxString pkgPropertyNameText(const pkgPackage& package, const pkgProperty& property);

// The value of list.Properties[index], whose object data are the bytes at
// data, lying at file offset base. A value that does not fit its type (a
// wrong size, a reference to no record) shows as its bytes; a struct read as
// a tag list as (Member=Value,...), cut with "..." past 1,024 characters; a
// struct stored member by member as (Member=Value,...) in its own order; a
// delegate as Object.Function (Function where the object is None).
wxString pkgPropertyValueText(const pkgPackage& package, const pkgPropertyList& list, size_t index,
                              const uint8_t* data, uint64_t base);

// The object that list.Properties[index] refers to: an Object or Class
// property (in Unreal Engine 3 a Component or Interface too) whose value is
// one reference to a record of the package (positive: an export, negative:
// an import), as the value's text names it. False for None, another type or
// a value that does not fit.
bool pkgPropertyReference(const pkgPackage& package, const pkgPropertyList& list, size_t index,
                          const uint8_t* data, uint64_t base, int32_t& reference);
