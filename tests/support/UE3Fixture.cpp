/*
 * Builds the package listed in the header. Names, imports and exports are added in the order that
 * fixes the indices given there. The writer is returned unwritten, so callers can change it before
 * calling Bytes or Write.
 */
#include "support/UE3Fixture.h"

#include <vector>

UE3PackageWriter UE3FixtureWriter(uint32_t compression, uint32_t blockSize)
{
    UE3PackageWriter w;
    w.Compression = compression;
    w.BlockSize = blockSize;
    w.Name("None", 0x0007001000000000);
    const int32_t core = w.Name("Core", 0x0007001000000000);
    const int32_t engine = w.Name("Engine", 0x0007000000000000);
    const int32_t package = w.Name("Package", 0x0004001000000000);
    const int32_t classWord = w.Name("Class");
    const int32_t actor = w.Name("StaticMeshActor");
    const int32_t mesh = w.Name("Mesh", 0x8000000000000001);
    const int32_t myActor = w.Name("Mesh_1Actor");
    const int32_t object = w.Name("Object");

    // Import returns -1, -2 and so on, so coreImport is -1 and engineImport is -2.
    const int32_t coreImport = w.Import(UE3Import().ClassIn(core).OfClass(package).Named(core));
    const int32_t engineImport = w.Import(UE3Import().ClassIn(core).OfClass(package).Named(engine));
    w.Import(UE3Import().ClassIn(core).OfClass(classWord).In(coreImport).Named(object));
    const int32_t actorImport =
        w.Import(UE3Import().ClassIn(core).OfClass(classWord).In(engineImport).Named(actor));
    UE3Import numbered = UE3Import().ClassIn(engine).In(engineImport).Named(mesh, 5);
    // The class name's number is set on the field directly, giving class StaticMeshActor number 2.
    numbered.ClassName = UE3NameRef{actor, 2};
    w.Import(numbered);

    // A data object's bytes: NetIndex, then "None" ending the tag list.
    std::vector<uint8_t> data;
    UE3PackageWriter::Put32(data, 0xFFFFFFFF);
    UE3PackageWriter::PutName(data, UE3NameRef{0, 0});
    // A class's data: no tag list; what follows NetIndex is not read.
    std::vector<uint8_t> classData(24, 0);

    // Export returns 1-based references, so cls is 1 and first is 2; both Mesh exports use cls as
    // their class.
    const int32_t cls = w.Export(
        UE3Export().Extends(actorImport).Named(myActor).Flags(0x0007000400000000), classData);
    const int32_t first =
        w.Export(UE3Export().OfClass(cls).Named(mesh).Flags(0x0000000400000200), data);
    w.Export(UE3Export().OfClass(cls).In(first).Named(mesh, 3).Flags(0x8000000000000001), data);
    return w;
}
