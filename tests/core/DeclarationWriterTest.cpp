// The declarations written from script objects: function, variable and
// class modifiers from their flags, the layout of a whole class (replication
// groups, states with their ignores, bodies that cannot be rebuilt), and
// default properties with what the declarations add to the tags.

#include "package/pkgDeclarationWriter.h"
#include "package/pkgDefaultProperties.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
// The flags given to a plain member export, both by Named and as the ObjectFlags the variable
// cases write.
constexpr uint32_t Member = PackageBuilder::Member;
// Written as an export's ObjectFlags, this prints private before the type, as the EPhysics and
// Unreal Engine 1 pointer cases show.
constexpr uint32_t Private = 0x00070000; // Public (0x4) clear

// A package of named exports, for the names a tree's objects take, and the
// tree filled by hand.
class DeclarationWriterTest : public ::testing::Test
{
protected:
    // Every case refers to these imports: Actor as a parent class and object type, Object as a
    // class property's base, EPhysics as a byte's enum and Vector as a struct type.
    DeclarationWriterTest() : m_builder(m_writer)
    {
        const int32_t core = m_builder.ImportPackage("Core");
        const int32_t engine = m_builder.ImportPackage("Engine");
        m_actor = m_builder.ImportClass(engine, "Actor");
        m_object = m_builder.ImportClass(core, "Object");
        m_physics = m_builder.ImportObject("Core", "Enum", m_actor, "EPhysics");
        m_vector = m_builder.ImportObject("Core", "Struct", m_object, "Vector");
    }

    // An export named name: its 0-based index.
    int32_t Named(const std::string& name, uint32_t flags = Member)
    {
        // Export returns a 1-based reference; subtracting 1 gives the 0-based index that
        // pkgScriptObject::Export takes, and tests add 1 back wherever Reference or SuperField
        // must name the export.
        return m_builder.Export(name).Flags(flags) - 1;
    }

    // Writes every export and name added so far into a new file and opens it, replacing the
    // previous package; anything added later reaches a writer only through another Load. Cases
    // pair Load(69) with Unreal Engine 1 and Load(128, 29) with Unreal Engine 2.
    pkgPackage& Load(uint16_t version = 69, uint16_t licensee = 0)
    {
        m_writer.Version = version;
        m_writer.SubVersion = licensee;
        m_package = std::make_unique<pkgPackage>();
        m_package->OpenFile(m_writer.Write(m_dir.File("Fixture.u")));
        return *m_package;
    }

    // Objects and Children grow together, so an object's index is also its slot in Children; a
    // child joins its parent's list in the order added, and -1 gives it no parent. The first
    // object added, at index 0, is the one the tests hand to the writer.
    uint32_t Add(const pkgScriptObject& object, int parent = -1)
    {
        m_tree.Objects.push_back(object);
        m_tree.Children.emplace_back();
        const auto index = static_cast<uint32_t>(m_tree.Objects.size() - 1);
        if (parent >= 0)
            m_tree.Children[static_cast<size_t>(parent)].push_back(index);
        return index;
    }

    // Reference is an object reference, not an index: an import's negative number, or an export's
    // index plus 1.
    static pkgScriptObject Property(int32_t exportIndex, pkgScriptType type, uint32_t flags = 0,
                                    int32_t reference = 0)
    {
        pkgScriptObject object;
        object.Export = exportIndex;
        object.Kind = pkgScriptKind::Property;
        object.Type = type;
        object.PropertyFlags = flags;
        object.Reference = reference;
        return object;
    }

    // Functions, states, classes and the rest start with no flags, so each case sets only the
    // flags it tests.
    static pkgScriptObject Of(pkgScriptKind kind, int32_t exportIndex)
    {
        pkgScriptObject object;
        object.Export = exportIndex;
        object.Kind = kind;
        object.Code.Complete = true;
        return object;
    }

    PackageWriter m_writer;
    // Built from m_writer, which is declared first and so is constructed before the builder uses
    // it.
    PackageBuilder m_builder;
    int32_t m_actor = 0;
    int32_t m_object = 0;
    int32_t m_physics = 0;
    int32_t m_vector = 0;
    // Replaced by each Load, so a pkgPackage reference from an earlier Load must not be used after
    // the next one.
    std::unique_ptr<pkgPackage> m_package;
    // The hand-filled tree the writer reads; most tests reset it for each case.
    pkgScriptTree m_tree;
    LogCapture m_quiet;
    TempDir m_dir;
};

TEST_F(DeclarationWriterTest, FunctionFlagsMakeTheHeader)
{
    // ArrayDim above 1 prints a fixed array such as Filter[4].
    struct Parm
    {
        const char* Name;
        pkgScriptType Type;
        uint32_t Flags; // Parm (0x80) is added
        uint32_t ArrayDim = 1;
    };
    // Ue2 chooses the package the case runs against.
    struct Case
    {
        uint32_t Flags;
        uint16_t Native;
        uint8_t Precedence;
        const char* Symbol; // FriendlyName, or null for the export's name
        std::vector<Parm> Parms;
        bool Ue2;
        const char* Expected;
    };
    // Read across the cases: a parameter flagged 0x400 gives the return type and is left out of
    // the list; 0x100 prints out, 0x800 coerce, 0x10 optional and 0x200 skip. Among operators,
    // precedence 16 prints operator(16); with precedence 0, the case that adds 0x10 prints
    // preoperator and the other postoperator.
    const Case cases[] = {
        {0x2, 0, 0, nullptr, {}, false, "function F()"},
        {0x802 | 0x100,
         0,
         0,
         nullptr,
         {{"DeltaTime", pkgScriptType::Float, 0}},
         false,
         "simulated event F(float DeltaTime)"},
        {0x1000 | 0x400 | 0x2000 | 0x1,
         144,
         16,
         "*",
         {{"A", pkgScriptType::Float, 0},
          {"B", pkgScriptType::Float, 0},
          {"ReturnValue", pkgScriptType::Float, 0x400}},
         false,
         "native(144) static final operator(16) float *(float A, float B)"},
        {0x1000 | 0x10 | 0x400 | 0x2000 | 0x1,
         129,
         0,
         "!",
         {{"A", pkgScriptType::Bool, 0}, {"ReturnValue", pkgScriptType::Bool, 0x400}},
         false,
         "native(129) static final preoperator bool !(bool A)"},
        {0x1000 | 0x400 | 0x2000 | 0x1,
         139,
         0,
         "++",
         {{"A", pkgScriptType::Byte, 0x100}, {"ReturnValue", pkgScriptType::Byte, 0x400}},
         false,
         "native(139) static final postoperator byte ++(out byte A)"},
        {0x400 | 0x1 | 0x4,
         304,
         0,
         nullptr,
         {{"BaseClass", pkgScriptType::Int, 0x800},
          {"Out", pkgScriptType::Int, 0x100},
          {"Tag", pkgScriptType::Name, 0x10}},
         false,
         "native(304) final iterator function F(coerce int BaseClass, out int Out, "
         "optional name Tag)"},
        {0x400 | 0x8, 0, 0, nullptr, {}, false, "native latent function F()"},
        {0x2 | 0x200 | 0x20 | 0x40000,
         0,
         0,
         nullptr,
         {},
         true,
         "private singular exec function F()"},
        {0x2 | 0x80000 | 0x20000,
         0,
         0,
         nullptr,
         {{"Filter", pkgScriptType::Float, 0, 4}, {"Skipped", pkgScriptType::Int, 0x200}},
         true,
         "protected function F(float Filter[4], skip int Skipped)"},
        // A delegate in Unreal Engine 2; the bit means nothing to a UE1 package.
        {0x100000 | 0x20000,
         0,
         0,
         nullptr,
         {{"Sender", pkgScriptType::Int, 0}},
         true,
         "delegate F(int Sender)"},
        {0x100000,
         0,
         0,
         nullptr,
         {{"Sender", pkgScriptType::Int, 0}},
         false,
         "function F(int Sender)"},
    };
    // Every export and name must exist before Load writes the file, so the function, one export
    // per parameter name and all symbols are made first.
    const int32_t function = Named("F");
    // One export per parameter name.
    std::map<std::string, int32_t> exports;
    for (const Case& c : cases)
        for (const Parm& p : c.Parms)
            if (!exports.count(p.Name))
                exports[p.Name] = Named(p.Name);
    // FriendlyName holds a name index, so * prints in place of F.
    std::map<std::string, int32_t> symbols;
    for (const Case& c : cases)
        if (c.Symbol)
            symbols[c.Symbol] = m_builder.Name(c.Symbol);

    // One package per engine; each case runs only under its own.
    for (const bool ue2 : {false, true})
    {
        const pkgPackage& package = ue2 ? Load(128, 29) : Load(69);
        for (const Case& c : cases)
        {
            if (c.Ue2 != ue2)
                continue;
            SCOPED_TRACE(c.Expected);
            // Reset, so the function is object 0 and its parameters are its children.
            m_tree = pkgScriptTree();
            pkgScriptObject object = Of(pkgScriptKind::Function, function);
            object.FunctionFlags = c.Flags;
            object.Native = c.Native;
            object.OperatorPrecedence = c.Precedence;
            // -1 leaves FriendlyName unset, so the export's name F prints.
            object.FriendlyName = c.Symbol ? symbols[c.Symbol] : -1;
            Add(object);
            for (const Parm& p : c.Parms)
            {
                // Every parameter gets 0x80 on top of its own flags, and the order of the children
                // is the order of the parameters.
                pkgScriptObject parm = Property(exports[p.Name], p.Type, p.Flags | 0x80);
                parm.ArrayDim = p.ArrayDim;
                Add(parm, 0);
            }
            const pkgDeclarationWriter writer(package, m_tree);
            EXPECT_EQ(writer.FunctionHeader(0), c.Expected);
            // A function without a body is a declaration only.
            if ((c.Flags & 0x2) == 0)
            {
                EXPECT_EQ(writer.RootText(), std::string(c.Expected) + ";\n");
            }
        }
    }
}

TEST_F(DeclarationWriterTest, PropertyFlagsAndKindsMakeTheVariable)
{
    struct Case
    {
        uint32_t Flags;
        uint32_t ObjectFlags;
        const char* Category;
        pkgScriptType Type;
        int Reference; // 0 none, 1 Actor, 2 EPhysics, 3 Vector
        uint32_t ArrayDim;
        bool Ue2;
        const char* Expected;
    };
    // Read across: a category equal to the class name passed to VarLine prints var(), and any
    // other category prints inside the parentheses. Bits only Unreal Engine 2 names, such as
    // 0x4000000, print nothing in an Unreal Engine 1 package, while the UE1 pointer still shows
    // private native transient.
    const Case cases[] = {
        {0, Member, "None", pkgScriptType::Int, 0, 1, false, "var int V;"},
        {0x1, Member, "Owner", pkgScriptType::Float, 0, 1, false, "var() float V;"},
        {0x1, Member, "Display", pkgScriptType::Bool, 0, 1, false, "var(Display) bool V;"},
        {0x2 | 0x4000, Member, "None", pkgScriptType::Name, 0, 1, false,
         "var const config name V;"},
        {0x4000 | 0x40000, Member, "None", pkgScriptType::Str, 0, 1, false,
         "var globalconfig string V;"},
        {0x4 | 0x8 | 0x1000 | 0x2000 | 0x8000 | 0x10000 | 0x20000, Member, "None",
         pkgScriptType::Object, 1, 1, false,
         "var input export native transient localized travel editconst Actor V;"},
        {0, Private, "None", pkgScriptType::Byte, 2, 1, false, "var private EPhysics V;"},
        {0, Member | 0x800, "None", pkgScriptType::Byte, 0, 4, false, "var protected byte V[4];"},
        {0, Member, "None", pkgScriptType::Struct, 3, 1, false, "var Vector V;"},
        {0, Member, "None", pkgScriptType::Class, 1, 1, false, "var class<Actor> V;"},
        // Unreal Engine 2's words; Unreal Engine 1 knows none of them.
        {0x1 | 0x80000000, Member, "Owner", pkgScriptType::Object, 1, 1, true,
         "var automated Actor V;"},
        {0x1 | 0x4000000 | 0x10000000 | 0x8000000 | 0x20000000 | 0x800000 | 0x1000000 | 0x40,
         Member, "Owner", pkgScriptType::Object, 1, 1, true,
         "var() editconstarray noexport cache editinline editinlineuse edfindable deprecated "
         "Actor V;"},
        {0x4000000, Member, "None", pkgScriptType::Int, 0, 1, false, "var int V;"},
        // Unreal Engine 2 makes pointers native, transient and private itself.
        {0x1000 | 0x2000 | 0x2, Private, "None", pkgScriptType::Pointer, 0, 1, true,
         "var const pointer V;"},
        {0x1000 | 0x2000, Private, "None", pkgScriptType::Pointer, 0, 1, false,
         "var private native transient pointer V;"},
    };
    const int32_t variable = Named("V");
    // Translates the cases' small Reference numbers into the fixture's imports.
    const std::map<int, int32_t> references = {{1, m_actor}, {2, m_physics}, {3, m_vector}};
    // NameOf below finds a category only if the name was registered before Load.
    for (const char* category : {"Owner", "Display"})
        m_builder.Name(category);
    // Export flags live in the package: each case's is written anew.
    for (const Case& c : cases)
    {
        {
            SCOPED_TRACE(c.Expected);
            // Exports is indexed by the 0-based index that Named returned.
            m_writer.Exports[static_cast<size_t>(variable)].ObjectFlags = c.ObjectFlags;
            const pkgPackage& flagged = c.Ue2 ? Load(128, 29) : Load(69);
            m_tree = pkgScriptTree();
            pkgScriptObject object =
                Property(variable, c.Type, c.Flags, c.Reference ? references.at(c.Reference) : 0);
            object.ArrayDim = c.ArrayDim;
            object.Category = m_writer.NameOf(c.Category);
            // A class type prints its MetaClass inside class<>, while Reference points at Object.
            if (c.Type == pkgScriptType::Class)
                object.Reference = m_object, object.MetaClass = m_actor;
            Add(object);
            const pkgDeclarationWriter writer(flagged, m_tree);
            // The second argument is the owning class's name; category Owner matching it yields
            // var().
            EXPECT_EQ(writer.VarLine(0, "Owner"), c.Expected);
        }
    }
}

TEST_F(DeclarationWriterTest, ArrayTypesNameTheirInnerProperty)
{
    // Two exports share the name List: one for the array property, one for its inner property.
    const int32_t list = Named("List");
    const int32_t inner = Named("List");
    const pkgPackage& package = Load(128, 29);
    // inner + 1 is the 1-based reference to the inner export, which is also added as the array's
    // only child.
    const uint32_t array = Add(Property(list, pkgScriptType::Array, 0, inner + 1));
    pkgScriptObject classes = Property(inner, pkgScriptType::Class, 0, m_object);
    classes.MetaClass = m_actor;
    Add(classes, static_cast<int>(array));
    const pkgDeclarationWriter writer(package, m_tree);
    // The two closing brackets print as > > rather than >>.
    EXPECT_EQ(writer.VarLine(array, "Owner"), "var array<class<Actor> > List;");
}

TEST_F(DeclarationWriterTest, ClassLinePrintsInheritedModifiersOnlyWhereTheParentLacksThem)
{
    const int32_t cls = Named("Thing", PackageBuilder::Standalone);
    // The Native cases use this export with 0x04000000 in its own flags; the rest use a plain
    // standalone export.
    const int32_t nativeClass = Named("NativeThing", PackageBuilder::Standalone | 0x04000000);
    // Config and category names that NameOf looks up below must be registered before Load.
    for (const char* name : {"System", "User", "Movement", "Display", "PlayerPawn"})
        m_builder.Name(name);
    const int32_t playerPawn =
        m_builder.ImportClass(m_builder.ImportPackage("Engine"), "PlayerPawn");
    // The Parent fields are what the writer knows of the parent class; with ParentFound false, it
    // knows nothing.
    struct Case
    {
        uint32_t Flags;
        const char* Config;
        std::vector<const char*> Hide;
        int Within; // 0: none, 1: PlayerPawn
        bool Native;
        bool ParentFound;
        uint32_t ParentFlags;
        const char* ParentConfig;
        std::vector<std::string> ParentHide;
        const char* ParentWithin;
        const char* Expected;
    };
    // Read across: a modifier prints when the found parent lacks it, and config also prints when
    // the config names differ; a flag the parent has but this class lacks prints negated, as 0x200
    // gives notplaceable. hidecategories lists only categories the parent does not already hide,
    // within only a class that differs from the parent's. With no parent found, possibly inherited
    // modifiers go into a trailing comment, while abstract still prints.
    const Case cases[] = {
        {0x1 | 0x4 | 0x8,
         "System",
         {},
         0,
         false,
         false,
         0,
         "",
         {},
         "",
         "class Thing extends Actor\n    abstract;\n// The parent class was not found: from this "
         "class's flags, perhaps inherited: config transient"},
        {0x4 | 0x8,
         "User",
         {},
         0,
         false,
         true,
         0x4 | 0x8,
         "User",
         {},
         "Object",
         "class Thing extends Actor;"},
        {0x4,
         "System",
         {},
         0,
         false,
         true,
         0x4,
         "User",
         {},
         "Object",
         "class Thing extends Actor\n    config;"},
        {0x800 | 0x100 | 0x4000,
         "None",
         {},
         0,
         true,
         true,
         0x200 | 0x1000,
         "None",
         {},
         "Object",
         "class NativeThing extends Actor\n    native\n    nativereplication\n    noexport\n"
         "    exportstructs\n    notplaceable\n    noteditinlinenew;"},
        {0x200 | 0x2000 | 0x400,
         "None",
         {"Movement", "Display"},
         1,
         false,
         true,
         0x200,
         "None",
         {"Movement"},
         "Object",
         "class Thing extends Actor\n    within PlayerPawn\n    perobjectconfig\n"
         "    collapsecategories\n    hidecategories(Display);"},
        {0, "None", {}, 1, false, true, 0, "None", {}, "PlayerPawn", "class Thing extends Actor;"},
        {0x200,
         "None",
         {},
         1,
         false,
         false,
         0,
         "",
         {},
         "",
         "class Thing extends Actor;\n// The parent class was not found: from this class's "
         "flags, perhaps inherited: within PlayerPawn placeable"},
    };
    // One package serves every case, since nothing here changes what the file holds.
    const pkgPackage& package = Load(128, 29);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Expected);
        m_tree = pkgScriptTree();
        pkgScriptObject object = Of(pkgScriptKind::Class, c.Native ? nativeClass : cls);
        // Actor in every case, hence extends Actor.
        object.SuperField = m_actor;
        object.ClassFlags = c.Flags;
        object.ClassConfigName = m_writer.NameOf(c.Config);
        object.ClassWithin = c.Within ? playerPawn : 0;
        for (const char* hide : c.Hide)
            object.HideCategories.push_back(m_writer.NameOf(hide));
        Add(object);
        pkgDeclarationWriter writer(package, m_tree);
        // Set after construction; ClassLine reads the values at call time.
        writer.Parent.Found = c.ParentFound;
        writer.Parent.ClassFlags = c.ParentFlags;
        writer.Parent.Config = c.ParentConfig;
        writer.Parent.HideCategories = c.ParentHide;
        writer.Parent.Within = c.ParentWithin;
        EXPECT_EQ(writer.ClassLine(0), c.Expected);
    }
}

// A class with config variables of its own: Unreal Engine 1 sets its
// config flag itself, and whatever its parent, it needs its config file.
TEST_F(DeclarationWriterTest, ConfigVariablesDecideTheConfigModifier)
{
    const int32_t cls = Named("Thing", PackageBuilder::Standalone);
    const int32_t variable = Named("Setting");
    m_builder.Name("System");
    struct Case
    {
        bool Ue2;
        bool ParentFound;
        uint32_t VariableFlags;
        const char* Expected;
    };
    // The class carries flag 0x4 and config name System in every case. Under Unreal Engine 1, a
    // config variable (0x4000) leaves config unprinted whether or not the parent is found, while a
    // class without one prints it. Under Unreal Engine 2, config prints when there is a config
    // variable; without one, and with no parent, it moves into the trailing comment.
    const Case cases[] = {
        {false, true, 0x4000, "class Thing extends Actor;"},
        {false, false, 0x4000, "class Thing extends Actor;"},
        {false, true, 0, "class Thing extends Actor\n    config;"},
        {true, true, 0x4000, "class Thing extends Actor\n    config;"},
        {true, false, 0x4000, "class Thing extends Actor\n    config;"},
        {true, false, 0,
         "class Thing extends Actor;\n// The parent class was not found: from "
         "this class's flags, perhaps inherited: config"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Expected);
        const pkgPackage& package = c.Ue2 ? Load(128, 29) : Load(69);
        m_tree = pkgScriptTree();
        pkgScriptObject object = Of(pkgScriptKind::Class, cls);
        object.SuperField = m_actor;
        object.ClassFlags = 0x4;
        object.ClassConfigName = m_writer.NameOf("System");
        Add(object);
        // A child of the class, so the writer finds it among the class's fields.
        Add(Property(variable, pkgScriptType::Int, c.VariableFlags), 0);
        pkgDeclarationWriter writer(package, m_tree);
        writer.Parent.Found = c.ParentFound;
        // A found parent within Object and no within of this class's own, so config is the only
        // modifier in question.
        writer.Parent.Within = "Object";
        EXPECT_EQ(writer.ClassLine(0), c.Expected);
    }
}

TEST_F(DeclarationWriterTest, AWholeClassInItsOrderWithReplicationStatesAndBodies)
{
    const int32_t cls = Named("Door", PackageBuilder::Standalone);
    const int32_t maxOpen = Named("MaxOpen");
    const int32_t eState = Named("EDoorState");
    const int32_t hinge = Named("Hinge");
    const int32_t axis = Named("Axis");
    // Angle serves twice, for the class variable and for the struct member.
    const int32_t angle = Named("Angle");
    const int32_t speed = Named("Speed");
    const int32_t other = Named("Other");
    const int32_t delegateProperty = Named("__OnOpen__Delegate");
    const int32_t open = Named("Open");
    const int32_t count = Named("Count");
    const int32_t shut = Named("Shut");
    const int32_t broken = Named("Broken");
    const int32_t opening = Named("Opening");
    const int32_t bump = Named("Bump");
    const int32_t tick = Named("Tick");
    // Enum value names, registered before Load so NameOf finds them.
    for (const char* name : {"Closed", "Opened", "Door"})
        m_builder.Name(name);
    const pkgPackage& package = Load(128, 29);

    // The class is object 0; every other field is its child or grandchild.
    Add(Of(pkgScriptKind::Class, cls));
    m_tree.Objects[0].SuperField = m_actor;
    // Printed trimmed: " 90 " becomes const MaxOpen = 90;.
    pkgScriptObject constant = Of(pkgScriptKind::Const, maxOpen);
    constant.ConstValue = " 90 "; // as the source spaced it
    pkgScriptObject enumeration = Of(pkgScriptKind::Enum, eState);
    enumeration.EnumNames = {m_writer.NameOf("Closed"), m_writer.NameOf("Opened")};
    // Fields in a chain order unlike the printed order: states, functions,
    // variables, structs, enums, constants.
    pkgScriptObject state = Of(pkgScriptKind::State, opening);
    // These flags print auto state(); in the next test, 0x4 prints simulated.
    state.StateFlags = 0x2 | 0x1;
    // A cleared bit marks an ignored probe: bits 8 and 35 are cleared, and bit 35, having no name,
    // gets its own comment line.
    state.IgnoreMask = ~((uint64_t(1) << 8) | (uint64_t(1) << 35));
    const uint32_t stateIndex = Add(state, 0);
    // A function with no flags under the state: it prints no function of its own, and its name
    // Bump joins the ignores line.
    pkgScriptObject stub = Of(pkgScriptKind::Function, bump);
    Add(stub, static_cast<int>(stateIndex));
    pkgScriptObject stateTick = Of(pkgScriptKind::Function, tick);
    // 0x800 prints event, as Tick() shows.
    stateTick.FunctionFlags = 0x2 | 0x800;
    Add(stateTick, static_cast<int>(stateIndex));
    // The state holds three tokens of code; its Body lines, Begin: and on, print after its
    // functions, with labels at the state's own indent.
    m_tree.Objects[stateIndex].Code.Tokens.resize(3);

    // Functions come backwards in the chain, variables in order.
    pkgScriptObject brokenFunction = Of(pkgScriptKind::Function, broken);
    // Broken has neither 0x40 nor a RepOffset, and it stays out of the replication block; its Body
    // fails below.
    brokenFunction.FunctionFlags = 0x2 | 0x20000;
    Add(brokenFunction, 0);
    pkgScriptObject shutFunction = Of(pkgScriptKind::Function, shut);
    shutFunction.FunctionFlags = 0x2 | 0x40 | 0x20000;
    // Open and Angle share RepOffset 0x10 and so share one condition, while Shut's 0x20 gets
    // another.
    shutFunction.RepOffset = 0x20;
    Add(shutFunction, 0);

    pkgScriptObject openFunction = Of(pkgScriptKind::Function, open);
    // Only Open has 0x80, and its group prints reliable where Shut's prints unreliable.
    openFunction.FunctionFlags = 0x2 | 0x40 | 0x80 | 0x20000;
    openFunction.RepOffset = 0x10;
    const uint32_t openIndex = Add(openFunction, 0);
    // A child with 0x80 is a parameter; Count, without it, becomes a local printed before the body
    // with a blank line after.
    Add(Property(other, pkgScriptType::Object, 0x80, m_actor), static_cast<int>(openIndex));
    Add(Property(count, pkgScriptType::Int), static_cast<int>(openIndex));
    pkgScriptObject angleVar = Property(angle, pkgScriptType::Float, 0x20);
    angleVar.RepOffset = 0x10;
    Add(angleVar, 0);
    pkgScriptObject speedVar = Property(speed, pkgScriptType::Float, 0x20);
    speedVar.RepOffset = 0xFFFF; // replicated as a parent class says
    Add(speedVar, 0);
    // A delegate property referring to Open; it prints no var line.
    Add(Property(delegateProperty, pkgScriptType::Delegate, 0, open + 1), 0);
    const uint32_t structIndex = Add(Of(pkgScriptKind::Struct, hinge), 0);
    Add(Property(axis, pkgScriptType::Struct, 0, m_vector), static_cast<int>(structIndex));
    // The byte's Reference names EDoorState, so the enum is its type, and 0x1 prints var().
    Add(Property(angle, pkgScriptType::Byte, 0x1, eState + 1), static_cast<int>(structIndex));
    Add(enumeration, 0);
    Add(constant, 0);

    pkgDeclarationWriter writer(package, m_tree);
    writer.Body =
        [&](const pkgScriptObject& owner, std::vector<std::string>& lines, std::string& error)
    {
        if (owner.Export == broken)
        {
            error = "unknown token 0x03 at 0x00001234";
            return false;
        }
        if (owner.Export == opening)
            lines = {"Begin:", "Sleep(1.0);", "goto 'Begin';"};
        else
            lines = {"if (Other != None)", "    Count = 1;"};
        return true;
    };
    // Turns a RepOffset into the text of its if: 0x10 gives the authority test, and any other
    // offset gives bNetOwner.
    writer.Condition = [](uint32_t offset, std::string& text)
    {
        text = offset == 0x10 ? "Role == ROLE_Authority" : "bNetOwner";
        return true;
    };
    // Each section and each function is followed by a blank line, and a nested body indents four
    // more spaces per level.
    EXPECT_EQ(writer.RootText(), "class Door extends Actor;\n"
                                 "\n"
                                 "const MaxOpen = 90;\n"
                                 "\n"
                                 "enum EDoorState\n"
                                 "{\n"
                                 "    Closed,\n"
                                 "    Opened\n"
                                 "};\n"
                                 "\n"
                                 "struct Hinge\n"
                                 "{\n"
                                 "    var Vector Axis;\n"
                                 "    var() EDoorState Angle;\n"
                                 "};\n"
                                 "\n"
                                 "var float Angle;\n"
                                 "var float Speed;\n"
                                 "\n"
                                 "replication\n"
                                 "{\n"
                                 "    reliable if (Role == ROLE_Authority)\n"
                                 "        Open, Angle;\n"
                                 "\n"
                                 "    unreliable if (bNetOwner)\n"
                                 "        Shut;\n"
                                 "}\n"
                                 "\n"
                                 "function Open(Actor Other)\n"
                                 "{\n"
                                 "    local int Count;\n"
                                 "\n"
                                 "    if (Other != None)\n"
                                 "        Count = 1;\n"
                                 "}\n"
                                 "\n"
                                 "function Shut()\n"
                                 "{\n"
                                 "    if (Other != None)\n"
                                 "        Count = 1;\n"
                                 "}\n"
                                 "\n"
                                 "function Broken()\n"
                                 "{\n"
                                 "    // Cannot decompile: unknown token 0x03 at 0x00001234\n"
                                 "}\n"
                                 "\n"
                                 "auto state() Opening\n"
                                 "{\n"
                                 "    ignores Bump, Timer;\n"
                                 "    // ignores probe functions of unknown name: bit 35\n"
                                 "\n"
                                 "    event Tick()\n"
                                 "    {\n"
                                 "        if (Other != None)\n"
                                 "            Count = 1;\n"
                                 "    }\n"
                                 "\n"
                                 "Begin:\n"
                                 "    Sleep(1.0);\n"
                                 "    goto 'Begin';\n"
                                 "}\n"
                                 "\n");
}

TEST_F(DeclarationWriterTest, StateIgnoresAndExtends)
{
    const int32_t state = Named("Dying");
    const int32_t parent = Named("Dead");
    // Shares the state's name, for the override case below.
    const int32_t sameName = Named("Dying");
    for (const bool ue2 : {false, true})
    {
        const pkgPackage& package = ue2 ? Load(128, 29) : Load(69);
        m_tree = pkgScriptTree();
        pkgScriptObject object = Of(pkgScriptKind::State, state);
        // Probe bits 12 and 31 name different functions in the two engines;
        // a mask of 0 says nothing.
        object.IgnoreMask = ~((uint64_t(1) << 12) | (uint64_t(1) << 31));
        // extends prints the parent state's name when it differs from the state's own.
        object.SuperField = parent + 1;
        Add(object);
        // The writer reads m_tree live: the edits below change what this same writer returns.
        const pkgDeclarationWriter writer(package, m_tree);
        const std::vector<std::string> expected =
            ue2 ? std::vector<std::string>{"PhysicsVolumeChange", "PostTouch"}
                : std::vector<std::string>{"ZoneChange", "PainTimer"};
        EXPECT_EQ(writer.StateIgnores(0), expected);
        EXPECT_EQ(writer.StateHeader(0), "state Dying extends Dead");
        m_tree.Objects[0].IgnoreMask = 0;
        m_tree.Objects[0].SuperField = sameName + 1; // a parent class's state it overrides
        // 0x4 prints simulated before state.
        m_tree.Objects[0].StateFlags = 0x4;
        EXPECT_TRUE(writer.StateIgnores(0).empty());
        EXPECT_EQ(writer.StateHeader(0), "simulated state Dying");
    }
}

// A hostile tree: structs inside structs and arrays of arrays, as deep as
// the file likes; the writer stops at a depth no source reaches.
TEST_F(DeclarationWriterTest, DeepNestingStopsWithoutExhaustingTheStack)
{
    const int32_t name = Named("Deep");
    const pkgPackage& package = Load(128, 29);
    // 50000 levels of each: the output bounds below hold only if the writer stops long before the
    // end.
    constexpr int Depth = 50000;
    // reserve covers only the first Depth objects; the tree grows to 2 × 50000 + 2.
    m_tree.Objects.reserve(Depth);
    Add(Of(pkgScriptKind::Class, name));
    int parent = 0;
    // Each struct is the child of the one before, one chain under the class.
    for (int i = 0; i < Depth; ++i)
        parent = static_cast<int>(Add(Of(pkgScriptKind::Struct, name), parent));
    // A second chain, of array properties each the child of the last, begins at a property of the
    // class.
    const uint32_t array = Add(Property(name, pkgScriptType::Array), 0);
    parent = static_cast<int>(array);
    for (int i = 0; i < Depth; ++i)
        parent = static_cast<int>(Add(Property(name, pkgScriptType::Array), parent));
    const pkgDeclarationWriter writer(package, m_tree);
    const std::string text = writer.RootText();
    // The text must report the cut-off and stay short.
    EXPECT_NE(text.find("// struct Deep: nested too deeply"), std::string::npos);
    EXPECT_LT(text.size(), 10000u);
    const std::string type = writer.TypeText(array);
    // TypeText names nested arrays down to its limit, then stops within 200 characters.
    EXPECT_EQ(type.compare(0, 12, "array<array<"), 0) << type;
    EXPECT_LT(type.size(), 200u);
}

// Default properties: enum bytes by their names, dynamic arrays element by
// element where the declaration says what the elements are.
TEST_F(DeclarationWriterTest, DefaultPropertiesUseTheDeclarations)
{
    // The export's tag list: two bytes, then dynamic arrays as tags of type 9, each holding a
    // compact count and then its elements.
    PropertyBytes list(m_writer);
    // Physics 2 prints the enum's third name, PHYS_Falling; Plain has no declaration and prints 7.
    list.Byte("Physics", 2)
        .Byte("Plain", 7)
        .Tag("Counts", 9,
             PropertyBytes::Join({PropertyBytes::Compact(2), PropertyBytes::Le32(5),
                                  PropertyBytes::Le32(uint32_t(-3))}))
        .Tag("Tags", 9,
             PropertyBytes::Join(
                 {PropertyBytes::Compact(1), PropertyBytes::Compact(m_writer.NameOf("Door"))}))
        .Tag("Modes", 9, PropertyBytes::Join({PropertyBytes::Compact(2), {1, 0}}))
        .Tag("Unknown", 9, PropertyBytes::Join({PropertyBytes::Compact(1), {9}}))
        .Tag("Short", 9, PropertyBytes::Join({PropertyBytes::Compact(3), PropertyBytes::Le32(1)}));
    // An array of structs: each element its own tag list.
    PropertyBytes element(m_writer);
    // Each element of Pairs is its own tag list ended by End(); the second omits B, so Pairs(1)
    // prints only A=3.
    element.Int("A", 1).Float("B", 2.5f).End().Int("A", 3).End();
    list.Tag("Pairs", 9, PropertyBytes::Join({PropertyBytes::Compact(2), element.Bytes}));
    // One Vector as three raw floats, printed as X, Y and Z.
    list.Tag("Points", 9,
             PropertyBytes::Join({PropertyBytes::Compact(1), PropertyBytes::Floats(1, 2, 3)}));
    list.End();
    // An export of class Actor named Thing, holding the list, added before Load.
    const int32_t object = m_writer.Export(
        TestExport().OfClass(m_actor).Named(m_builder.Name("Thing")).Flags(Member), list.Bytes);
    const pkgPackage& package = Load(128, 29);
    const pkgObjectData data(*m_package, *package.FindExport(object));
    // The tags must parse before the printed lines are compared.
    ASSERT_FALSE(data.Properties().Failed) << data.Properties().Error;

    // Maps a property name to its declaration and returns false for the names it does not know,
    // Plain and Unknown: Counts and Short are int arrays, Tags name arrays, Modes arrays of enum
    // bytes, Pairs and Points struct arrays.
    const pkgDeclarationLookup lookup =
        [](const std::string& name, pkgPropertyDeclaration& declaration)
    {
        const std::vector<std::string> physics = {"PHYS_None", "PHYS_Walking", "PHYS_Falling"};
        if (name == "Physics")
            declaration.Type = pkgScriptType::Byte, declaration.EnumValues = physics;
        else if (name == "Counts" || name == "Short")
            declaration.Type = pkgScriptType::Array, declaration.Inner = pkgScriptType::Int;
        else if (name == "Tags")
            declaration.Type = pkgScriptType::Array, declaration.Inner = pkgScriptType::Name;
        else if (name == "Modes")
            declaration.Type = pkgScriptType::Array, declaration.Inner = pkgScriptType::Byte,
            declaration.EnumValues = physics;
        else if (name == "Pairs" || name == "Points")
            declaration.Type = pkgScriptType::Array, declaration.Inner = pkgScriptType::Struct,
            declaration.InnerStruct = name == "Pairs" ? "Pair" : "Vector";
        else
            return false;
        return true;
    };
    // Indent 4 prefixes each line. Unknown, with no declaration, and Short, whose count of three
    // ints meets only four bytes, print their raw bytes in hex inside a comment, count byte
    // included.
    EXPECT_EQ(pkgDefaultPropertiesLines(package, data.Properties(), data.Bytes().data(),
                                        data.Offset(), 4, lookup),
              "    Physics=PHYS_Falling\n"
              "    Plain=7\n"
              "    Counts(0)=5\n"
              "    Counts(1)=-3\n"
              "    Tags(0)=Door\n"
              "    Modes(0)=PHYS_Walking\n"
              "    Modes(1)=PHYS_None\n"
              "    // Unknown=01 09\n"
              "    // Short=03 01 00 00 00\n"
              "    Pairs(0)=(A=1,B=2.500000)\n"
              "    Pairs(1)=(A=3)\n"
              "    Points(0)=(X=1.000000,Y=2.000000,Z=3.000000)\n");
}
} // namespace
