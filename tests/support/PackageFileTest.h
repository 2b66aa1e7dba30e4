#pragma once

#include "package/pkgPackage.h"
#include "support/PackageWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A test that writes package files into a folder of its own and opens them
// as the program does.
class PackageFileTest : public ::testing::Test
{
protected:
    // name: the file Save writes when given none.
    explicit PackageFileTest(std::string name) : m_name(std::move(name)) {}

    // Writes the bytes to a file of the test's folder; its path.
    std::string Save(const std::vector<uint8_t>& bytes, const std::string& name = {})
    {
        const std::string path = m_dir.File(name.empty() ? m_name : name);
        WriteFile(path, bytes);
        return path;
    }

    std::unique_ptr<pkgPackage> Load(const std::string& path)
    {
        auto package = std::make_unique<pkgPackage>();
        package->OpenFile(path);
        return package;
    }

    // The what() text of the failure of loading path (into keep where
    // given); empty when it loads.
    std::string Failure(const std::string& path, pkgPackage* keep = nullptr)
    {
        pkgPackage local;
        pkgPackage& package = keep ? *keep : local;
        try
        {
            package.OpenFile(path);
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
        return "";
    }

    TempDir m_dir;

private:
    std::string m_name;
};
