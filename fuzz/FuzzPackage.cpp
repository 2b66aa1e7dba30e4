/*
 * Shared fuzz support: each input is written into one unlinked temporary file per process and
 * opened as a package. FuzzInitialize must run first, to start wxBase and silence logging. A load
 * that fails with a standard exception carrying a message counts as handled. FuzzLoadChecked then
 * checks the live heap against a FuzzMemoryBudget made before the load, followed by the table
 * invariants, and FuzzCheck aborts with a message on any broken check.
 */
#include "FuzzPackage.h"

#include "package/pkgFlags.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <fcntl.h>
#include <sanitizer/allocator_interface.h>
#include <unistd.h>

#include <wx/init.h>
#include <wx/log.h>

namespace
{
// A log target that drops everything.
class NullLog : public wxLog
{
protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override {}
};

// The one file of the process into which each input is written. It is
// unlinked as soon as it is made and opened through /proc/self/fd, so no
// run, however it ends, leaves a file behind.
class PackageFile
{
public:
    PackageFile()
    {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/pakscope-fuzz-XXXXXX";
        m_fd = mkstemp(pattern.data());
        if (m_fd < 0)
        {
            std::perror("pakscope fuzz: cannot make the package file");
            std::abort();
        }
        // Unlinking right away means the file lives only as long as the descriptor, and the
        // /proc/self/fd path lets OpenFile reopen it by name.
        unlink(pattern.c_str());
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }

    const std::string& Write(const uint8_t* data, size_t size)
    {
        size_t done = 0;
        while (done < size)
        {
            // pwrite counts from offset 0 on every call, and the loop resumes after short writes;
            // a zero or failed write aborts.
            const ssize_t wrote = pwrite(m_fd, data + done, size - done, static_cast<off_t>(done));
            if (wrote <= 0)
            {
                std::perror("pakscope fuzz: cannot write the package file");
                std::abort();
            }
            done += static_cast<size_t>(wrote);
        }
        // Truncating to the input's size drops any tail left by a longer earlier input, so the
        // file holds exactly these bytes.
        if (ftruncate(m_fd, static_cast<off_t>(size)) != 0)
        {
            std::perror("pakscope fuzz: cannot size the package file");
            std::abort();
        }
        return m_path;
    }

private:
    int m_fd = -1;
    std::string m_path;
};
} // namespace

void FuzzInitialize()
{
    // Both live until the process ends.
    static wxInitializer* library = new wxInitializer;
    FuzzCheck(library->IsOk(), "wxBase did not initialise");
    // SetActiveTarget returns the previous target, which is deleted here, and logging is then
    // disabled outright as well.
    delete wxLog::SetActiveTarget(new NullLog);
    wxLog::EnableLogging(false);
}

std::unique_ptr<pkgPackage> FuzzLoad(const uint8_t* data, size_t size)
{
    // As a function-local static, the file is made on the first load and reused for every later
    // input.
    static PackageFile file;
    const std::string& path = file.Write(data, size);
    auto package = std::make_unique<pkgPackage>();
    try
    {
        package->OpenFile(path);
    }
    catch (const std::exception& e)
    {
        // One clear error: the program shows its text.
        FuzzCheck(e.what() != nullptr && *e.what() != '\0', "a failed load has no message");
        return nullptr;
    }
    return package;
}

namespace
{
template <class Table> void CheckTable(const Table& table)
{
    FuzzCheck(table.Records.size() == table.Info.Items, "a table lost records");
    for (const auto& record : table.Records)
        FuzzCheck(record.Parent != nullptr, "a record has no parent");
}
} // namespace

void FuzzCheckTables(const pkgPackage& package)
{
    FuzzCheck(package.Tables.size() == 3, "the table directory is not three tables");
    CheckTable(package.Exports);
    CheckTable(package.Imports);
    FuzzCheck(package.Names.Records.size() == package.Names.Info.Items,
              "the name table lost records");
    if (package.Header.Features.UnrealEngine3)
        FuzzCheck(package.Exports.UE3.size() == package.Exports.Records.size(),
                  "an export lost its further fields");
}

std::unique_ptr<pkgPackage> FuzzLoadChecked(const uint8_t* data, size_t size,
                                            const FuzzMemoryBudget& budget)
{
    std::unique_ptr<pkgPackage> package = FuzzLoad(data, size);
    if (!package)
        return nullptr;
    budget.Check("after the load");
    FuzzCheckTables(*package);
    return package;
}

void FuzzCheck(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "pakscope fuzz: %s\n", what);
    std::abort();
}

namespace
{
size_t Multiple()
{
    // The environment is read once, on first use; text that strtoul cannot parse gives 0, which
    // turns the check off just as 0 does.
    static const size_t multiple = []
    {
        const char* text = std::getenv("PAKSCOPE_FUZZ_MEMORY_MULTIPLE");
        return text && *text ? static_cast<size_t>(std::strtoul(text, nullptr, 10))
                             : FuzzMemoryBudget::MemoryMultiple;
    }();
    return multiple;
}
} // namespace

// For a 1000-byte input and the default multiple of 100, the limit is 100,000 + 33,554,432 =
// 33,654,432 bytes.
FuzzMemoryBudget::FuzzMemoryBudget(size_t inputSize)
    : m_start(__sanitizer_get_current_allocated_bytes()),
      m_limit(Multiple() * inputSize + MemoryConstant)
{
}

void FuzzMemoryBudget::Check(const char* where) const
{
    if (Multiple() == 0)
        return;
    const size_t now = __sanitizer_get_current_allocated_bytes();
    // Heap freed since the budget was made can leave the current count below m_start, and that
    // counts as nothing used rather than wrapping around.
    const size_t used = now > m_start ? now - m_start : 0;
    if (used <= m_limit)
        return;
    std::fprintf(stderr, "pakscope fuzz: %zu bytes live %s, beyond the budget of %zu\n", used,
                 where, m_limit);
    std::abort();
}
