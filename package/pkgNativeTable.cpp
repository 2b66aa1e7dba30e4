#include "package/pkgNativeTable.h"

// Not written yet: no natives are known.
pkgNativeTable::pkgNativeTable(pkgPackage&, pkgResolver*) {}

pkgNativeTable::~pkgNativeTable() = default;

const pkgNativeFunction* pkgNativeTable::Find(uint32_t number) const
{
    const auto found = m_functions.find(number);
    return found == m_functions.end() ? nullptr : &found->second;
}

void pkgNativeTable::AddPackage(pkgPackage&) {}
