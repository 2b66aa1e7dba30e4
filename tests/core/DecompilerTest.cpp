// pkgDecompiler on a package written here: a class whose parent in the
// same package gives it inherited modifiers, whose defaults name enum values
// declared in the class and hold an object made for them; a function
// decompiled alone; exports that are no class, state or function.

#include "package/pkgDecompiler.h"
#include "package/pkgPackage.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "support/ScriptPackage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Fixture: m_builder is declared after m_writer, so m_writer is already built when the constructor
// hands it to m_builder, and every name, import and export below lands in the one package written
// to m_dir.
class DecompilerTest : public ::testing::Test
{
protected:
    DecompilerTest() : m_builder(m_writer) {}

    PackageWriter m_writer;
    PackageBuilder m_builder;
    LogCapture m_quiet;
    TempDir m_dir;
};

TEST_F(DecompilerTest, AClassWithItsParentEnumsFunctionsAndDefaults)
{
    const int32_t none = m_builder.Name("None");
    const int32_t core = m_builder.ImportPackage("Core");
    const int32_t enumClass = m_builder.ImportClass(core, "Enum");
    const int32_t byteProperty = m_builder.ImportClass(core, "ByteProperty");
    const int32_t functionClass = m_builder.ImportClass(core, "Function");
    const int32_t material =
        m_builder.ImportClass(m_builder.ImportPackage("Engine"), "ShadowBitmapMaterial");
    const int32_t system = m_builder.Name("System");
    const int32_t go = m_builder.Name("Go");
    const int32_t valueA = m_builder.Name("M_A");
    const int32_t valueB = m_builder.Name("M_B");
    // Exports in this order: Base 1, Thing 2, EMode 3, Mode 4, Go 5, Shadow 6.
    const int32_t base = 1, thing = 2, mode = 3, modeVar = 4, goFunction = 5;

    // Each ScriptFields writer lays out its fields by these features, so all the exports share one
    // layout.
    const pkgFeatures ut99 = pkgFeatures::Unreal12(69, 0);
    ScriptFields baseFields(ut99);
    // Base has no parent and no children; its flags 0x4, 0x8 and 0x2 with the config name System
    // are what Thing inherits.
    baseFields.Start(true).Field(0, 0).Struct(0, m_builder.Name("Base"), {}, 0);
    baseFields.Class(0x4 | 0x8 | 0x2, 0, system);
    // Base's defaults are a property list holding only the None name that ends it.
    baseFields.Idx(none);
    m_writer.Export(TestExport().Named(m_builder.Name("Base")).Flags(PackageBuilder::Standalone),
                    baseFields.Bytes);

    ScriptFields thingFields(ut99);
    // Field's first argument is the parent (Base, 1) and Struct's first the first child (EMode,
    // 3); each child's Field then names the next one, so the chain runs EMode 3, Mode 4, Go 5 and
    // stops at 0.
    thingFields.Start(true).Field(base, 0).Struct(mode, m_builder.Name("Thing"), {}, 0);
    // Thing's flags differ from Base's only in 0x1, and that is the one modifier printed
    // ("abstract").
    thingFields.Class(0x1 | 0x4 | 0x8 | 0x2, 0, system);
    PropertyBytes defaults(m_writer);
    // The byte value 1 picks the second enum name, so the expected text reads Mode=M_B rather than
    // M_A.
    defaults.Byte("Mode", 1).End();
    thingFields.Raw(defaults.Bytes);
    m_writer.Export(
        TestExport().Named(m_builder.Name("Thing")).Extends(base).Flags(PackageBuilder::Standalone),
        thingFields.Bytes);

    ScriptFields enumFields(ut99);
    // The enum's name count (2) comes before its names, in the order printed.
    enumFields.Start(false).Field(0, modeVar).Idx(2).Idx(valueA).Idx(valueB);
    m_writer.Export(TestExport()
                        .Named(m_builder.Name("EMode"))
                        .OfClass(enumClass)
                        .In(thing)
                        .Flags(PackageBuilder::Member),
                    enumFields.Bytes);

    ScriptFields varFields(ut99);
    // The trailing index names EMode (export 3), which is why the variable prints as "var EMode
    // Mode".
    varFields.Start(false).Field(0, goFunction).Property(0, none).Idx(mode);
    m_writer.Export(TestExport()
                        .Named(m_builder.Name("Mode"))
                        .OfClass(byteProperty)
                        .In(thing)
                        .Flags(PackageBuilder::Member),
                    varFields.Bytes);

    ScriptFields goFields(ut99); // "return;": Return, Nothing
    // The script is two bytes long, and the return at its end prints nothing: the expected body is
    // empty.
    goFields.Start(false).Field(0, 0).Struct(0, go, {0x04, 0x0B}, 2).U16(0).U8(0).U32(0x2);
    m_writer.Export(
        TestExport().Named(go).OfClass(functionClass).In(thing).Flags(PackageBuilder::Member),
        goFields.Bytes);

    // A member object of Thing with properties of its own; it prints as a Begin Object block
    // inside defaultproperties, ahead of Thing's own properties.
    PropertyBytes shadow(m_writer);
    shadow.Int("Width", 4).End();
    m_writer.Export(TestExport()
                        .Named(m_builder.Name("Shadow"))
                        .OfClass(material)
                        .In(thing)
                        .Flags(PackageBuilder::Member),
                    shadow.Bytes);

    pkgPackage package;
    package.OpenFile(m_writer.Write(m_dir.File("Fixture.u")));
    pkgDecompiler decompiler(package, nullptr);
    std::string source;
    std::string error;
    ASSERT_TRUE(decompiler.Decompile(thing - 1, source, error)) << error;
    // config and transient come from Base; abstract is Thing's own.
    EXPECT_EQ(source, "class Thing extends Base\n"
                      "    abstract;\n"
                      "\n"
                      "enum EMode\n"
                      "{\n"
                      "    M_A,\n"
                      "    M_B\n"
                      "};\n"
                      "\n"
                      "var EMode Mode;\n"
                      "\n"
                      "function Go()\n"
                      "{\n"
                      "}\n"
                      "\n"
                      "defaultproperties\n"
                      "{\n"
                      "    Begin Object Class=ShadowBitmapMaterial Name=Shadow\n"
                      "        Width=4\n"
                      "    End Object\n"
                      "    Mode=M_B\n"
                      "}\n");
    std::string text;
    ASSERT_TRUE(decompiler.DefaultProperties(thing - 1, text, error)) << error;
    // DefaultProperties must return exactly the tail of the class text, from the defaultproperties
    // keyword on.
    EXPECT_EQ(source.substr(source.find("defaultproperties")), text);

    // A function alone: its declaration and body.
    ASSERT_TRUE(decompiler.Decompile(goFunction - 1, source, error)) << error;
    EXPECT_EQ(source, "function Go()\n{\n}\n");

    // No class, state or function; no export at all.
    EXPECT_FALSE(decompiler.Decompile(modeVar - 1, source, error));
    // Mode is a property export, so it is refused even though it exists.
    EXPECT_EQ(error, "Only classes, states and functions are decompiled");
    EXPECT_FALSE(decompiler.Decompile(99, source, error));
    // Index 99 is zero-based, and the message counts from one, so it names export 100.
    EXPECT_EQ(error, "There is no export 100");
    // A function has no defaults, so DefaultProperties fails for it.
    EXPECT_FALSE(decompiler.DefaultProperties(goFunction - 1, text, error));
}
} // namespace
