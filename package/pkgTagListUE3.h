#pragma once

// Unreal Engine 3's tagged properties: what an object's data hold before its
// tag list (a state frame, a component's template, the NetIndex), and the
// tag list itself, whose tags name their types. pkgSkipObjectStart and
// pkgDecodeTagList come here for such packages.

#include "package/pkgPropertyList.h"

#include <string>

class pkgByteCursor;
class pkgPackage;
struct pkgExportItem;

// Whether an export is a component that is not a class default object: its
// class, or a super class of it in the package, is named "...Component",
// "Distribution..." or "UIComp_..." (in any case; a super class of another
// package is not followed).
bool pkgIsComponentUE3(const pkgPackage& package, const pkgExportItem& item);

// Reads the state frame (where the export has HasStack), the component's
// template (for a component) and the NetIndex. False, with error naming
// the offset, where they do not fit.
bool pkgSkipObjectStartUE3(const pkgPackage& package, const pkgExportItem& item,
                           pkgByteCursor& cursor, bool& hasStateFrame, std::string& error);

// Decodes a tag list from the cursor's position into list (empty, HasList
// set), reading nothing past the cursor's end; the cursor is left just
// after the "None" tag, or where decoding stopped.
void pkgDecodeTagListUE3(const pkgPackage& package, pkgByteCursor& cursor, pkgPropertyList& list);
