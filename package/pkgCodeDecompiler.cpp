#include "package/pkgCodeDecompiler.h"

// Not written yet.
pkgCodeDecompiler::pkgCodeDecompiler(const pkgPackage& package, const pkgNativeTable& natives)
    : m_package(package), m_natives(natives)
{
}

bool pkgCodeDecompiler::Statements(const pkgScriptTree&, const pkgScriptObject&,
                                   std::vector<std::string>& lines, std::string& error) const
{
    lines.clear();
    error = "code is not rebuilt yet";
    return false;
}

bool pkgCodeDecompiler::ExpressionAt(const pkgScriptCode&, uint32_t, std::string&) const
{
    return false;
}
