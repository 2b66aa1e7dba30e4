#pragma once

#include "base/psStopwatch.h"
#include "package/pkgMemory.h"
#include "package/pkgStreamReader.h"
#include "package/pkgTables.h"

#include <cstdint>
#include <memory>

#include <wx/log.h>

// Reads the header and the tables of one engine generation's packages into
// a package's contents. Each generation has its own (pkgTableReaderUE12 for
// Unreal Engine 1 and 2); pkgChooseTableReader picks one by the header.
class pkgTableReader
{
public:
    virtual ~pkgTableReader() = default;

    // Reads the rest of the header, whose Signature and Version the choice
    // has read, and the three tables, and links the trees. Every failure is
    // a standard exception.
    virtual void Read() = 0;

protected:
    // Reads a table's records from its offset, each by readRecord(record, i),
    // measuring the bytes they took, and logs the step's time (as
    // "operator`>>'", the label the log has always used). Storage is sized
    // from the header's count only as far as the rest of the package could
    // hold records of minRecordSize bytes: a count beyond that fails in the
    // reads, so no file reserves more than its size justifies.
    template <class T, class ReadRecord>
    static void ReadRecords(pkgStreamReader& reader, T& table, uint32_t minRecordSize,
                            ReadRecord readRecord)
    {
        psStopwatch watch;
        const uint64_t offset = table.Info.Offset;
        table.Records.clear();
        table.Records.reserve(
            static_cast<size_t>(reader.RecordsThatFit(offset, minRecordSize, table.Info.Items)));
        pkgAdviseLarge(table.Records.data(), table.Records.capacity() * sizeof(typename T::Record));

        reader.Seek(offset);
        const uint64_t start = reader.Tell();
        for (uint32_t i = 0; i < table.Info.Items; ++i)
        {
            table.Records.emplace_back();
            auto& record = table.Records.back();
            record.Offset = static_cast<int32_t>(reader.Tell());
            record.Index = static_cast<int32_t>(i);
            readRecord(record, i);
        }
        table.Info.Size = static_cast<uint32_t>(reader.Tell() - start);

        watch.Stop();
        wxLogMessage("%s %s", "operator`>>'", watch.Text());
    }
};

// Reads the signature and the version at the reader's position (the start
// of the package) into the contents' header and returns the reader of that
// generation, which reads on from there into the same contents. Throws
// exFail for a signature or a version that no reader takes.
std::unique_ptr<pkgTableReader> pkgChooseTableReader(pkgStreamReader& reader,
                                                     pkgPackageContents& contents);
