/*
 * Resolves an object reference to a package and a 0-based export: exports are answered from the
 * package itself, imports through the resolver's definition, with the defining file opened on
 * first use and kept in m_packages by path. A file that failed to open is remembered in m_failed
 * with its message, so later references to it fail at once without another attempt.
 */
#include "package/pkgObjectFinder.h"

#include "package/pkgPackage.h"
#include "package/pkgResolver.h"

#include <exception>

#include <wx/log.h>

pkgObjectFinder::pkgObjectFinder(pkgResolver* resolver) : m_resolver(resolver) {}

pkgObjectFinder::~pkgObjectFinder() = default;

bool pkgObjectFinder::Find(pkgPackage& package, int32_t reference, pkgPackage*& where,
                           int32_t& exportIndex, std::string* why)
{
    const auto fail = [why](std::string message)
    {
        if (why)
            *why = std::move(message);
        return false;
    };
    if (package.FindExport(reference))
    {
        where = &package;
        // Export references are 1-based.
        exportIndex = reference - 1;
        return true;
    }
    if (!package.FindImport(reference))
        return fail(reference == 0 ? "No object" : "The reference names no object");
    if (!m_resolver)
        return fail("Other packages are not searched");
    // Imports are referenced as -1, -2 and so on: reference -3 becomes import index 2.
    const pkgDefinition definition = m_resolver->FindDefinition(package, -reference - 1);
    if (!definition.Found || definition.Export < 0)
    {
        // A named package that the resolver cannot find as any file is reported as such before the
        // resolver's own message.
        if (!definition.Package.empty() && m_resolver->FindPackageFiles(definition.Package).empty())
            return fail("Package '" + definition.Package + "' not found");
        return fail(definition.Found ? "The import names a whole package" : definition.Message);
    }
    const auto failed = m_failed.find(definition.File);
    if (failed != m_failed.end())
        return fail(failed->second);
    // operator[] inserts an empty slot on first use; it is erased again if opening fails, so
    // m_packages holds only opened packages.
    std::unique_ptr<pkgPackage>& other = m_packages[definition.File];
    if (!other)
    {
        try
        {
            auto opened = std::make_unique<pkgPackage>();
            // A package read to follow a reference says nothing in the log:
            // only what the user opens does.
            wxLogNull quiet;
            opened->OpenFile(definition.File);
            // Moved in only after OpenFile returns, so a throw leaves nothing half-read in the
            // map.
            other = std::move(opened);
        }
        catch (const std::exception& error)
        {
            m_packages.erase(definition.File);
            return fail(m_failed[definition.File] =
                            definition.File.utf8_string() + " cannot be read: " + error.what());
        }
    }
    where = other.get();
    exportIndex = definition.Export;
    return true;
}
