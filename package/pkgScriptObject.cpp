#include "package/pkgScriptObject.h"

// Not written yet.
bool pkgScriptKindOf(const pkgPackage&, const pkgExportItem&, pkgScriptKind&, pkgScriptType&)
{
    return false;
}

bool pkgReadScriptObject(pkgPackage&, int32_t, pkgScriptObject&, std::string& error)
{
    error = "script objects are not read yet";
    return false;
}

const pkgScriptObject* pkgScriptTree::Find(int32_t exportIndex) const
{
    for (const pkgScriptObject& object : Objects)
        if (object.Export == exportIndex)
            return &object;
    return nullptr;
}

bool pkgReadScriptTree(pkgPackage&, int32_t, pkgScriptTree&, std::string& error)
{
    error = "script objects are not read yet";
    return false;
}
