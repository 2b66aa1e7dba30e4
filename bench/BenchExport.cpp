// pakscope-bench-export: what pakscope-dump --export costs. A texture
// package of about MEGABYTES MB (256x256 textures with four mip levels, P8
// with palettes, DXT1 and RGBA8 in turn, smooth shades with noise) is exported (pakscope-dump
// --export
// --class Texture, the whole program) against decoding the largest level of
// every texture in memory without writing; a sound package of the same size
// (WAV files of 200 KB) against reading each sound's bytes and writing them
// as a file.
//
//   pakscope-bench-export [--runs N] [--dir DIR] [MEGABYTES]

#include "BenchSupport.h"

#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgSoundData.h"
#include "package/pkgTextureData.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <random>

#include <wx/init.h>
#include <wx/log.h>

namespace
{
using Bytes = std::vector<uint8_t>;

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

std::string AssetPackage(const std::string& directory, unsigned megabytes, bool sounds)
{
    // The name carries the kind and the size, e.g. DIR/export-textures-100.utx. An existing file
    // is returned as it is, so a package built once is reused by later runs and must be deleted to
    // be generated anew.
    const std::string path = directory + "/export-" + (sounds ? "sounds-" : "textures-") +
                             std::to_string(megabytes) + (sounds ? ".uax" : ".utx");
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(directory);
    std::mt19937 random(7);
    PackageWriter w;
    w.Version = 127;
    PackageBuilder b(w);
    const int32_t engine = b.ImportPackage("Engine");
    // Shifting megabytes by 20 gives bytes: 100 becomes 104,857,600. written counts only export
    // bodies, not palettes, and the loops stop once it reaches the target, so the last export may
    // overshoot it and the file ends up somewhat larger.
    const uint64_t target = static_cast<uint64_t>(megabytes) << 20;
    uint64_t written = 0;
    if (sounds)
    {
        const int32_t cls = b.ImportClass(engine, "Sound");
        const int32_t wav = b.Name("WAV");
        for (int i = 0; written < target; ++i)
        {
            // Each sound is a 204,800-byte buffer: the RIFF and WAVE tags around a zero size
            // field, then random bytes from offset 12 on.
            Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
            file.resize(200 * 1024);
            for (size_t k = 12; k < file.size(); ++k)
                file[k] = static_cast<uint8_t>(random());
            // The body is a property list with nothing before its end, the name index of WAV, a
            // zero 32-bit value, the compact length and the sound's bytes.
            Bytes data = PropertyBytes(w).End().Bytes;
            Append(data, PropertyBytes::Compact(wav));
            Append(data, PropertyBytes::Le32(0));
            Append(data, PropertyBytes::Compact(static_cast<int32_t>(file.size())));
            Append(data, file);
            // Each body is a little over 204,800 bytes. For 100 MiB the loop therefore makes 512
            // sounds, since after 511 of them written is still short of the target.
            written += data.size();
            w.Export(TestExport().OfClass(cls).Named(b.Name("Sound" + std::to_string(i))), data);
        }
        return w.Write(path);
    }
    const int32_t cls = b.ImportClass(engine, "Texture");
    const int32_t paletteClass = b.ImportClass(engine, "Palette");
    for (int i = 0; written < target; ++i)
    {
        // The format cycles with i through 0, 3, 5, 0 and so on. The level sizes below give one
        // byte per texel, half a byte and four bytes, matching the header's P8, DXT1 and RGBA8.
        const int format = i % 3 == 0 ? 0 : i % 3 == 1 ? 3 : 5;
        PropertyBytes list(w);
        if (format == 0)
        {
            // A format-0 texture gets its own palette export, written before the texture: an empty
            // property list, the compact count 256 and 1024 random bytes, four per entry. The
            // texture's Palette property refers to that export.
            Bytes colours = PropertyBytes(w).End().Bytes;
            Append(colours, PropertyBytes::Compact(256));
            for (int k = 0; k < 1024; ++k)
                colours.push_back(static_cast<uint8_t>(random()));
            list.Object(
                "Palette",
                w.Export(
                    TestExport().OfClass(paletteClass).Named(b.Name("Palette" + std::to_string(i))),
                    colours));
        }
        else
            list.Byte("Format", static_cast<uint8_t>(format));
        Bytes data = list.End().Bytes;
        // Four levels follow, as the loop below runs for sides 256, 128, 64 and 32 and stops at
        // 16.
        Append(data, PropertyBytes::Compact(4));
        for (uint32_t side = 256; side >= 32; side /= 2)
        {
            // At side 256 a level is 65,536, 32,768 or 262,144 bytes. A format-0 texture's four
            // levels hold 87,040 bytes in all.
            const uint64_t bytes = format == 0   ? side * side
                                   : format == 3 ? side * side / 2
                                                 : side * side * 4;
            Append(data, PropertyBytes::Le32(0));
            Append(data, PropertyBytes::Compact(static_cast<int32_t>(bytes)));
            // Smooth shades with some noise, as a painted texture holds.
            for (uint64_t k = 0; k < bytes; ++k)
                data.push_back(static_cast<uint8_t>(k % side + k / side / 4 + random() % 8));
            Append(data, PropertyBytes::Le32(side));
            Append(data, PropertyBytes::Le32(side));
            data.push_back(0);
            data.push_back(0);
        }
        written += data.size();
        w.Export(TestExport().OfClass(cls).Named(b.Name("Texture" + std::to_string(i))), data);
    }
    return w.Write(path);
}

double RunExport(const std::string& out, const std::string& kind, const std::string& package)
{
    // The output directory is emptied before each run, so each export writes all its files anew;
    // the removal stays outside Timed.
    std::filesystem::remove_all(out);
    const std::string command = BuiltProgram("dump/pakscope-dump") + " --export " + out +
                                " --class " + kind + " " + package + " > /dev/null";
    // The time covers the whole child process, including its start-up and package loading. A
    // non-zero exit status is reported, but its time is still returned.
    return Timed(
        [&]
        {
            if (std::system(command.c_str()) != 0)
                std::fprintf(stderr, "%s failed\n", command.c_str());
        });
}
} // namespace

int main(int argc, char** argv)
{
    const BenchArguments arguments = ParseBenchArguments(argc, argv, 3);
    // Without a size the package holds 100 MiB; if several sizes are given, only the last one
    // counts.
    const unsigned megabytes = arguments.Sizes.empty() ? 100 : arguments.Sizes.back();
    wxInitializer initializer;
    wxLog::EnableLogging(false);
    const std::string out = arguments.Directory + "/export-out";
    std::vector<Figure> figures;

    const std::string textures = AssetPackage(arguments.Directory, megabytes, false);
    {
        pkgPackage package;
        package.OpenFile(textures);
        unsigned count = 0;
        const double decode =
            Median(arguments.Runs,
                   [&]
                   {
                       return Timed(
                           [&]
                           {
                               // count is reset in each run, so after the loop it holds the
                               // textures of one pass, the number the figures are recorded with.
                               count = 0;
                               for (const pkgExportItem& item : package.Exports.Records)
                               {
                                   if (pkgClassNameOf(package, item) != "Texture")
                                       continue;
                                   const pkgObjectData data(package, item);
                                   const pkgTextureInfo texture = pkgReadTexture(package, data);
                                   // Level 0 is the first level written, at side 256. The decoded
                                   // texels are discarded, since this measure writes nothing.
                                   pkgDecodeTextureLevel(data, texture, 0);
                                   ++count;
                               }
                           });
                   });
        const double exported =
            Median(arguments.Runs, [&] { return RunExport(out, "Texture", textures); });
        figures.push_back({"textures: decode the largest level of each", count, decode, "ms"});
        figures.push_back({"textures: pakscope-dump --export (PNG files)", count, exported, "ms"});
        figures.push_back({"export / decode", count, exported / decode, "x"});
    }
    const std::string sounds = AssetPackage(arguments.Directory, megabytes, true);
    {
        pkgPackage package;
        package.OpenFile(sounds);
        unsigned count = 0;
        const double copy = Median(
            arguments.Runs,
            [&]
            {
                std::filesystem::remove_all(out);
                std::filesystem::create_directories(out);
                return Timed(
                    [&]
                    {
                        count = 0;
                        Bytes buffer;
                        for (const pkgExportItem& item : package.Exports.Records)
                        {
                            if (item.SerialSize.Value <= 0)
                                continue;
                            // The whole serialized body is copied, property list and length prefix
                            // included, into a file named by its position: 0.wav, 1.wav and so on.
                            buffer.resize(static_cast<size_t>(item.SerialSize.Value));
                            package.ReadRange(static_cast<uint64_t>(item.SerialOffset.Value),
                                              buffer.data(), buffer.size());
                            FILE* file = std::fopen(
                                (out + "/" + std::to_string(count++) + ".wav").c_str(), "wb");
                            if (file)
                            {
                                std::fwrite(buffer.data(), 1, buffer.size(), file);
                                std::fclose(file);
                            }
                        }
                    });
            });
        const double exported =
            Median(arguments.Runs, [&] { return RunExport(out, "Sound", sounds); });
        figures.push_back({"sounds: read each one's bytes and write them", count, copy, "ms"});
        figures.push_back({"sounds: pakscope-dump --export", count, exported, "ms"});
        figures.push_back({"export / copy", count, exported / copy, "x"});
    }
    // The exported files are removed once both packages are measured; the generated packages stay
    // for later runs.
    std::filesystem::remove_all(out);
    PrintFigures(figures);
    return 0;
}
