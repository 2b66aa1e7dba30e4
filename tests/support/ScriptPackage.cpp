/*
 * Builds a small script package for the tests. ScriptFields appends little-endian words, compact
 * indices and counted strings to its own buffer, and picks each optional field from the
 * pkgFeatures it holds. Write imports the Core classes and registers names first, so their indices
 * are fixed. It then adds the exports in the order the local enum assumes, so each export's Next
 * and Children links land on the right references. Broken, GoCode and Source each change one
 * export: an extra or missing byte, a looping chain, another code byte or code block, or stored
 * source text.
 */
#include "ScriptPackage.h"

#include "PackageBuilder.h"
#include "PropertyBytes.h"

#include "package/pkgVersions.h"

#include <map>
#include <string>

ScriptFields& ScriptFields::Start(bool isClass)
{
    // Only layouts with SwatObjectHeader get the three-word prefix. A non-class object then gets a
    // compact 0 for its empty tag list, while a class's defaults come after its class fields
    // instead, as Thing's do.
    if (F.SwatObjectHeader)
        U32(3).U32(0).U32(1);
    return isClass ? *this : Idx(0);
}

ScriptFields& ScriptFields::Struct(int32_t children, int32_t friendlyName,
                                   const std::vector<uint8_t>& code, uint32_t scriptSize)
{
    // The fields come in this order: a leading compact 0, the first child's reference, the
    // friendly name, the family's extras, the fixed words and then scriptSize. scriptSize is the
    // size the code states, which need not equal code.size().
    Idx(0).Idx(children).Idx(friendlyName);
    if (F.DukeNukemForever)
        U32(0).Idx(0);
    if (F.StructCppText)
        Idx(0);
    if (F.StructFlags)
        U32(0x10);
    if (F.StructProcessedText)
        Idx(0);
    return U32(7).U32(0xFFFFFFFF).U32(scriptSize).Raw(code);
}

ScriptFields& ScriptFields::Class(uint32_t classFlags, int32_t within, int32_t config)
{
    // This is the state and class layout that Write spells out inline for Thing, here with empty
    // lists and zero fill.
    U32(0).U32(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U16(0xFFFF).U32(0);
    if (F.ClassRecordSize)
        U32(0);
    U32(classFlags).Raw(std::vector<uint8_t>(16, 0)).Idx(0).Idx(0);
    if (F.ClassWithinAndConfig)
        Idx(within).Idx(config);
    if (F.ClassHideCategories)
        Idx(0);
    if (F.SwatClassFields)
        Raw(std::vector<uint8_t>(16, 0)).Str("").Str("").Idx(0).Idx(0).Idx(0);
    return *this;
}

PackageWriter ScriptPackage::Write() const
{
    PackageWriter w;
    w.Version = Version;
    w.SubVersion = Licensee;
    PackageBuilder b(w);
    // Every ScriptFields below keeps a reference to f, so f must outlive them; Version and
    // Licensee alone choose the layout.
    const pkgFeatures f = pkgFeatures::Unreal12(Version, Licensee);
    const int32_t core = b.ImportPackage("Core");
    const int32_t object = b.ImportClass(core, "Object");
    std::map<std::string, int32_t> cls;
    for (const char* name :
         {"Function", "State", "Enum", "Const", "IntProperty", "ByteProperty", "ArrayProperty"})
        cls[name] = b.ImportClass(core, name);
    // Registering these names up front fixes their indices before any export refers to them; add
    // falls back to b.Name for any other name.
    const std::vector<std::string> names = {"Thing", "Count", "Mode",   "Items",   "EMode",
                                            "Pi",    "Go",    "Idle",   "A",       "M_One",
                                            "M_Two", "Begin", "System", "Movement"};
    std::map<std::string, int32_t> n;
    for (const std::string& name : names)
        n[name] = b.Name(name);
    // The exports' references, in the order they are added.
    enum : int32_t
    {
        Thing = 1,
        Count,
        Mode,
        Items,
        EMode,
        Pi,
        Go,
        Idle,
        // Inner is the second export named "Items", the array's inner property placed under Items;
        // A is Go's parameter. These values hold only while the add calls below keep this order.
        Inner,
        A,
    };
    const uint32_t member = PackageBuilder::Member;
    const auto add = [&](const std::string& name, int32_t ofClass, int32_t in,
                         const ScriptFields& data, uint32_t flags)
    {
        return w.Export(TestExport()
                            .Named(n.count(name) ? n[name] : b.Name(name))
                            .OfClass(ofClass)
                            .In(in)
                            .Flags(flags),
                        data.Bytes);
    };
    // Where the family has an end-of-script token, each code block below carries that one extra
    // byte, and its stated size counts it through endSize.
    const std::vector<uint8_t> end =
        f.EndOfScriptToken ? std::vector<uint8_t>{0x47} : std::vector<uint8_t>{};
    const uint32_t endSize = static_cast<uint32_t>(end.size());

    ScriptFields thing(f);
    std::vector<uint8_t> replication = {0x27};
    replication.insert(replication.end(), end.begin(), end.end());
    // Thing's code is its replication bytes plus the end token, stated as 1 + endSize. Its
    // Children is Count, the head of the chain Count, Mode, Items, EMode, Pi, Go, Idle.
    thing.Start(true).Field(object, 0).Struct(Count, n["Thing"], replication, 1 + endSize);
    thing.U32(0).U32(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U16(0xFFFF).U32(0);
    if (f.ClassRecordSize)
        thing.U32(0);
    thing.U32(0x4 | 0x1).Raw(std::vector<uint8_t>(16, 0xAB));
    // This writes a one-entry list naming Thing, then a word that DukeNukemForever layouts leave
    // out, a fixed word, and a one-entry list holding the name Core.
    thing.Idx(1).Idx(Thing);
    if (!f.DukeNukemForever)
        thing.U32(1);
    thing.U32(0xC0FFEE);
    thing.Idx(1).Idx(b.Name("Core"));
    if (f.ClassWithinAndConfig)
        thing.Idx(object).Idx(n["System"]);
    if (f.ClassHideCategories)
        thing.Idx(1).Idx(n["Movement"]);
    if (f.SwatClassFields)
        thing.Raw(std::vector<uint8_t>(16, 0)).Str("").Str("").Idx(0).Idx(0).Idx(0);
    // The defaults follow the class fields directly: Count = 5, closed by End.
    PropertyBytes defaults(w);
    defaults.Int("Count", 5).End();
    thing.Raw(defaults.Bytes);
    add("Thing", 0, 0, thing, PackageBuilder::Standalone);

    ScriptFields count(f);
    // Next = Mode continues Thing's chain. The flags include 0x20, so Property also appends a
    // 16-bit zero after the category.
    count.Start(false).Field(0, Mode).Property(0x20 | 0x1, n["Thing"]);
    add("Count", cls["IntProperty"], Thing, count, member);
    ScriptFields mode(f);
    // The trailing index is Mode's enum, EMode (export 5); for Items below it is the inner
    // property, export 9.
    mode.Start(false).Field(0, Items).Property(0, 0).Idx(EMode);
    add("Mode", cls["ByteProperty"], Thing, mode, member);
    ScriptFields items(f);
    items.Start(false).Field(0, EMode).Property(0, 0).Idx(Inner);
    add("Items", cls["ArrayProperty"], Thing, items, member);
    ScriptFields eMode(f);
    eMode.Start(false).Field(0, Pi).Idx(2).Idx(n["M_One"]).Idx(n["M_Two"]);
    add("EMode", cls["Enum"], Thing, eMode, member);
    ScriptFields pi(f);
    // Str writes a compact 5, then "3.14" and a zero. ShortConst drops the last two bytes, so the
    // stated 5 runs past the 3 bytes that remain.
    pi.Start(false).Field(0, Go).Str("3.14");
    if (Broken == ExtraByte)
        pi.U8(0);
    if (Broken == ShortConst)
        pi.Bytes.resize(pi.Bytes.size() - 2);
    add("Pi", cls["Const"], Thing, pi, member);

    ScriptFields go(f);
    // The body is two code bytes plus the end token, stated as 2 + endSize, and BadCode swaps only
    // the first byte. GoCode replaces both the bytes and the stated size, and no end token is
    // added to it.
    std::vector<uint8_t> body = {Broken == BadCode ? uint8_t(0x35) : uint8_t(0x04), 0x0B};
    body.insert(body.end(), end.begin(), end.end());
    uint32_t bodySize = 2 + endSize;
    if (GoCode)
    {
        body = *GoCode;
        bodySize = GoScriptSize;
    }
    go.Start(false).Field(0, Idle).Struct(A, n["Go"], body, bodySize);
    if (f.FunctionOldFields)
        go.U16(4);
    go.U16(0);
    if (f.FunctionOldFields)
        go.U8(1);
    go.U8(0);
    if (f.FunctionOldFields)
        go.U16(0);
    go.U32(0x2 | 0x40).U16(0);
    add("Go", cls["Function"], Thing, go, member);

    ScriptFields idle(f);
    ScriptFields labels(f);
    // The stated size stays 20 + endSize, whatever width the compact indices take.
    labels.U8(0x08).U8(0x0B).U8(0x0B).U8(0x0C).Idx(n["Begin"]).U32(0).Idx(0).U32(0);
    labels.Raw(end);
    // Cycle points Idle's Next back at Count, so the chain loops; otherwise 0 ends it.
    idle.Start(false)
        .Field(0, Broken == Cycle ? Count : 0)
        .Struct(0, n["Idle"], labels.Bytes, 20 + endSize);
    idle.U32(0x100).U32(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U16(4).U32(2);
    add("Idle", cls["State"], Thing, idle, member);

    ScriptFields inner(f);
    // This is export 9, Inner: the second export named Items, placed inside Items with no Next.
    inner.Start(false).Field(0, 0).Property(0, 0);
    add("Items", cls["IntProperty"], Items, inner, member);
    ScriptFields a(f);
    a.Start(false).Field(0, 0).Property(0x80, 0);
    add("A", cls["IntProperty"], Go, a, member);

    if (!Source.empty())
    {
        // End comes first, so the TextBuffer's tag list is empty before its text. The name
        // ScriptText registered here is the one CopyWithoutSources searches for.
        PropertyBytes script(w);
        script.End().TextBufferText(Source);
        w.Export(TestExport()
                     .Named(b.Name("ScriptText"))
                     .OfClass(b.ImportClass(core, "TextBuffer"))
                     .In(Thing)
                     .Flags(member),
                 script.Bytes);
    }

    return w;
}
