#include "package/pkgDecompiler.h"

#include "package/pkgNativeTable.h"

// Not written yet.
pkgDecompiler::pkgDecompiler(pkgPackage& package, pkgResolver* resolver)
    : m_package(package), m_resolver(resolver)
{
}

pkgDecompiler::~pkgDecompiler() = default;

bool pkgDecompiler::Decompile(int32_t, std::string& source, std::string& error)
{
    source.clear();
    error = "classes are not decompiled yet";
    return false;
}

bool pkgDecompiler::DefaultProperties(int32_t, std::string& text, std::string& error)
{
    text.clear();
    error = "default properties are not decoded yet";
    return false;
}

std::string pkgDefaultPropertiesText(const pkgPackage&, const pkgPropertyList&, const uint8_t*,
                                     uint64_t, int)
{
    return {};
}
