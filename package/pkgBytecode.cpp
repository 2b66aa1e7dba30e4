#include "package/pkgBytecode.h"

// Not written yet: the walk reads nothing.
pkgScriptCode pkgWalkScript(const pkgPackage&, pkgByteCursor& cursor, uint32_t scriptSize)
{
    pkgScriptCode code;
    code.ScriptSize = scriptSize;
    code.File = code.FileEnd = cursor.FileOffset();
    code.Error = "bytecode is not read yet";
    return code;
}

const char* pkgTokenName(pkgTokenKind)
{
    return "Unknown";
}

std::string pkgTokenOperandText(const pkgPackage&, const pkgToken&)
{
    return {};
}
