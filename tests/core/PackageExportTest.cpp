// The export of a whole package: cancelled, it starts nothing more, and what
// it did not start is neither written nor counted as skipped.

#include "package/pkgPackage.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "support/TestSupport.h"
#include "views/psPackageExport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
TEST(PackageExportTest, CancellingStopsStartingExports)
{
    TempDir dir;
    PackageWriter w;
    PackageBuilder b(w);
    const int32_t sound = b.ImportClass(b.ImportPackage("Engine"), "Sound");
    const int32_t wav = b.Name("WAV");
    constexpr int Sounds = 200;
    for (int i = 0; i < Sounds; ++i)
    {
        std::vector<uint8_t> data = PropertyBytes(w).End().Bytes;
        for (const std::vector<uint8_t>& part :
             {PropertyBytes::Compact(wav), PropertyBytes::Le32(0), PropertyBytes::Compact(4),
              std::vector<uint8_t>{'R', 'I', 'F', 'F'}})
            data.insert(data.end(), part.begin(), part.end());
        w.Export(TestExport().OfClass(sound).Named(b.Name("Sound" + std::to_string(i))), data);
    }
    pkgPackage package;
    package.OpenFile(w.Write(dir.File("Sounds.uax")));

    std::atomic<bool> cancel{false};
    psAssetKinds kinds{};
    kinds[static_cast<size_t>(pkgAssetKind::Sound)] = true;
    psPackageExport job(package, dir.File("out"), kinds);
    size_t calls = 0;
    const std::vector<psExportOutcome> outcomes = job.Run(
        [&](size_t done, size_t total)
        {
            ++calls;
            EXPECT_EQ(total, static_cast<size_t>(Sounds));
            if (done == 3)
                cancel = true;
        },
        &cancel);
    ASSERT_EQ(outcomes.size(), static_cast<size_t>(Sounds));
    EXPECT_EQ(calls, static_cast<size_t>(Sounds)) << "every export is counted, started or not";
    const psExportCounts counts = psCountOutcomes(outcomes);
    EXPECT_GE(counts.Written, 3u);
    EXPECT_LT(counts.Written, 3u + 8u) << "only exports already under way finish";
    EXPECT_EQ(counts.Skipped, 0u);
    for (const psExportOutcome& outcome : outcomes)
        EXPECT_EQ(outcome.Asked, outcome.Written);
}
} // namespace
