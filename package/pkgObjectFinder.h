#pragma once

// Finds the object a reference of a package names: an export of the package
// itself or, through a resolver, the export of the package file that defines
// an import. Each such file is opened once, read-only, and kept while the
// finder lives (several references often lead into the same one).

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <wx/string.h>

class pkgPackage;
class pkgResolver;

class pkgObjectFinder
{
public:
    // resolver may be null: then only exports of the package are found.
    explicit pkgObjectFinder(pkgResolver* resolver);
    ~pkgObjectFinder();
    pkgObjectFinder(const pkgObjectFinder&) = delete;
    pkgObjectFinder& operator=(const pkgObjectFinder&) = delete;

    // The package and 0-based export that reference (of package) names.
    // False where neither the package nor a defining file holds it; then
    // why (when given) says what was missing: no object, no resolver to
    // follow an import with, the defining package or its export not found,
    // or a file that could not be opened.
    bool Find(pkgPackage& package, int32_t reference, pkgPackage*& where, int32_t& exportIndex,
              std::string* why = nullptr);

    pkgResolver* Resolver() const { return m_resolver; }

private:
    pkgResolver* m_resolver;
    // Files opened, by path; null where one could not be opened (and why).
    std::map<wxString, std::unique_ptr<pkgPackage>> m_packages;
    std::map<wxString, std::string> m_failed;
};
