#include "ScriptPackages.h"

#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"

#include <filesystem>

namespace
{
// Bytes of script objects in the Unreal Engine 1 layout (version 69),
// with the memory size of the code written so far: object references and
// names count 4 bytes there, whatever their compact index takes.
struct ScriptBytes
{
    std::vector<uint8_t> Bytes;
    uint32_t Memory = 0;

    ScriptBytes& U8(uint8_t v) { return Bytes.push_back(v), Memory += 1, *this; }
    ScriptBytes& U16(uint16_t v) { return PackageWriter::Put16(Bytes, v), Memory += 2, *this; }
    ScriptBytes& U32(uint32_t v) { return PackageWriter::Put32(Bytes, v), Memory += 4, *this; }
    // A compact index: an object reference or a name (4 bytes in memory).
    ScriptBytes& Ref(int32_t v) { return PackageWriter::PutCompact(Bytes, v), Memory += 4, *this; }
    ScriptBytes& Raw(const ScriptBytes& more)
    {
        Bytes.insert(Bytes.end(), more.Bytes.begin(), more.Bytes.end());
        Memory += more.Memory;
        return *this;
    }
    // A 2-byte memory offset to fill in later; its position.
    size_t Hole()
    {
        U16(0);
        return Bytes.size() - 2;
    }
    void Fill(size_t hole, uint32_t memory)
    {
        Bytes[hole] = static_cast<uint8_t>(memory);
        Bytes[hole + 1] = static_cast<uint8_t>(memory >> 8);
    }

    // The start of every object but a class (an empty tag list), then Field.
    ScriptBytes& Field(int32_t super, int32_t next) { return U8(0).Ref(super).Ref(next); }
    // Struct: ScriptText, Children, FriendlyName, Line, TextPos, ScriptSize,
    // code.
    ScriptBytes& Struct(int32_t children, int32_t friendlyName, const ScriptBytes& code)
    {
        Ref(0).Ref(children).Ref(friendlyName).U32(0).U32(0xFFFFFFFF).U32(code.Memory);
        return Raw(code);
    }
    ScriptBytes& Property(uint32_t flags) { return U32(1).U32(flags).Ref(0); }
};

// Native operators of the generated package, as UT99's Core numbers them.
enum Native : uint8_t
{
    AddInt = 146,
    SubtractInt = 147,
    LessInt = 150,
    GreaterInt = 151,
};

constexpr uint8_t LocalVariable = 0x00, InstanceVariable = 0x01, Return = 0x04, Jump = 0x06,
                  JumpIfNot = 0x07, Stop = 0x08, Nothing = 0x0B, LabelTable = 0x0C, Let = 0x0F,
                  EndParms = 0x16, VirtualCall = 0x1B, StringConst = 0x1F, IntZero = 0x25,
                  IntOne = 0x26, IntByte = 0x2C;

// A function's code: L = A; then `repeat` times: if (L < 10) L = L + 1;
// while (L > 0) L = L - 1; V = V + L; Callee(L); S = "..."; and return L.
ScriptBytes FunctionCode(int32_t a, int32_t l, int32_t v, int32_t s, int32_t callee, int repeat)
{
    ScriptBytes c;
    c.U8(Let).U8(LocalVariable).Ref(l).U8(LocalVariable).Ref(a);
    for (int i = 0; i < repeat; ++i)
    {
        c.U8(JumpIfNot);
        const size_t ifEnd = c.Hole();
        c.U8(LessInt).U8(LocalVariable).Ref(l).U8(IntByte).U8(10).U8(EndParms);
        c.U8(Let)
            .U8(LocalVariable)
            .Ref(l)
            .U8(AddInt)
            .U8(LocalVariable)
            .Ref(l)
            .U8(IntOne)
            .U8(EndParms);
        c.Fill(ifEnd, c.Memory);

        const uint32_t top = c.Memory;
        c.U8(JumpIfNot);
        const size_t loopEnd = c.Hole();
        c.U8(GreaterInt).U8(LocalVariable).Ref(l).U8(IntZero).U8(EndParms);
        c.U8(Let)
            .U8(LocalVariable)
            .Ref(l)
            .U8(SubtractInt)
            .U8(LocalVariable)
            .Ref(l)
            .U8(IntOne)
            .U8(EndParms);
        c.U8(Jump).U16(static_cast<uint16_t>(top));
        c.Fill(loopEnd, c.Memory);

        c.U8(Let)
            .U8(InstanceVariable)
            .Ref(v)
            .U8(AddInt)
            .U8(InstanceVariable)
            .Ref(v)
            .U8(LocalVariable)
            .Ref(l)
            .U8(EndParms);
        c.U8(VirtualCall).Ref(callee).U8(LocalVariable).Ref(l).U8(EndParms);
        c.U8(Let).U8(InstanceVariable).Ref(s).U8(StringConst);
        for (char ch : std::string("a string constant of the generated code"))
            c.U8(static_cast<uint8_t>(ch));
        c.U8(0);
    }
    c.U8(Return).U8(LocalVariable).Ref(l);
    c.U8(Return).U8(Nothing);
    return c;
}

// State code: Begin: Callee(1); stop; and the label table.
ScriptBytes StateCode(int32_t callee, int32_t begin)
{
    ScriptBytes c;
    c.U8(VirtualCall).Ref(callee).U8(IntOne).U8(EndParms).U8(Stop);
    while ((c.Memory + 1) % 4 != 0)
        c.U8(Nothing);
    c.U8(LabelTable).Ref(begin).U32(0).Ref(0).U32(0);
    return c;
}

// The fields of a function after its code.
void FunctionFields(ScriptBytes& f, uint16_t native, uint8_t precedence, uint32_t flags)
{
    f.U16(native).U8(precedence).U32(flags);
}

// Class fields after the struct: the state's, then the class's own, then the
// default properties.
void ClassFields(ScriptBytes& c, int32_t object, int32_t config,
                 const std::vector<uint8_t>& defaults)
{
    c.U32(0).U32(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U16(0xFFFF).U32(0);
    c.U32(0x2 | 0x10); // set on every compiled class
    for (int i = 0; i < 16; ++i)
        c.U8(static_cast<uint8_t>(i));
    c.U8(0).U8(0).Ref(object).Ref(config);
    c.Bytes.insert(c.Bytes.end(), defaults.begin(), defaults.end());
}
} // namespace

std::string ScriptPackage(const std::string& directory, unsigned megabytes)
{
    const std::string path = directory + "/scripts-" + std::to_string(megabytes) + "MB.u";
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(directory);
    PackageWriter w;
    PackageBuilder b(w);
    const int32_t core = b.ImportPackage("Core");
    const int32_t object = b.ImportClass(core, "Object");
    const int32_t functionClass = b.ImportClass(core, "Function");
    const int32_t stateClass = b.ImportClass(core, "State");
    const int32_t intProperty = b.ImportClass(core, "IntProperty");
    const int32_t strProperty = b.ImportClass(core, "StrProperty");
    const int32_t system = b.Name("System");
    const int32_t begin = b.Name("Begin");
    const uint32_t member = PackageBuilder::Member;
    const auto add = [&](const std::string& name, int32_t cls, int32_t outer, int32_t super,
                         const ScriptBytes& data, uint32_t flags)
    {
        return w.Export(
            TestExport().Named(b.Name(name)).OfClass(cls).In(outer).Extends(super).Flags(flags),
            data.Bytes);
    };
    const auto parameter = [&](const std::string& name, int32_t outer, int32_t next, uint32_t flags)
    {
        ScriptBytes p;
        p.Field(0, next).Property(flags);
        add(name, intProperty, outer, 0, p, member);
    };

    // Operators: class Ops with four static final native operators, each
    // with A, B and ReturnValue. Exports: Ops 1, then per operator 4.
    struct Operator
    {
        const char* Name;
        const char* Symbol;
        Native Number;
        uint8_t Precedence;
    };
    const Operator operators[] = {{"Add_IntInt", "+", AddInt, 20},
                                  {"Subtract_IntInt", "-", SubtractInt, 20},
                                  {"Less_IntInt", "<", LessInt, 24},
                                  {"Greater_IntInt", ">", GreaterInt, 24}};
    const int32_t ops = 1;
    {
        ScriptBytes cls;
        cls.Ref(object).Ref(0).Struct(ops + 1, b.Name("Ops"), ScriptBytes());
        PropertyBytes defaults(w);
        defaults.End();
        ClassFields(cls, object, system, defaults.Bytes);
        add("Ops", 0, 0, object, cls, PackageBuilder::Standalone);
        for (int i = 0; i < 4; ++i)
        {
            const int32_t self = ops + 1 + 4 * i;
            const int32_t next = i < 3 ? self + 4 : 0;
            ScriptBytes f;
            ScriptBytes code;
            code.U8(Return).U8(Nothing);
            f.Field(0, next).Struct(self + 1, b.Name(operators[i].Symbol), code);
            FunctionFields(f, operators[i].Number, operators[i].Precedence,
                           0x1 | 0x400 | 0x1000 | 0x2000);
            add(operators[i].Name, functionClass, ops, 0, f, member);
            parameter("A", self, self + 2, 0x80);
            parameter("B", self, self + 3, 0x80);
            parameter("ReturnValue", self, 0, 0x80 | 0x400);
        }
    }

    // Classes of 8 variables, 16 functions and a state, until the size is
    // reached.
    constexpr int Variables = 8;
    constexpr int Functions = 16;
    constexpr int Repeat = 6;
    constexpr int32_t PerClass = 1 + Variables + 4 * Functions + 1;
    const uint64_t target = static_cast<uint64_t>(megabytes) * 1000000;
    uint64_t written = 0;
    for (int n = 0; written < target; ++n)
    {
        const int32_t self = static_cast<int32_t>(w.Exports.size()) + 1;
        const std::string name = "Generated" + std::to_string(n);
        const int32_t firstFunction = self + 1 + Variables;
        const int32_t state = firstFunction + 4 * Functions;
        const int32_t count = self + 1;        // V0, an int
        const int32_t text = self + Variables; // the last variable, a string
        ScriptBytes cls;
        cls.Ref(object).Ref(0).Struct(self + 1, b.Name(name), ScriptBytes());
        PropertyBytes defaults(w);
        defaults.Int("V0", n).Str("V" + std::to_string(Variables - 1), "default text").End();
        ClassFields(cls, object, system, defaults.Bytes);
        written += cls.Bytes.size();
        add(name, 0, 0, object, cls, PackageBuilder::Standalone);
        for (int v = 0; v < Variables; ++v)
        {
            ScriptBytes p;
            p.Field(0, self + 2 + v).Property(v == 0 ? 0x1 : 0);
            const bool isText = v == Variables - 1;
            add("V" + std::to_string(v), isText ? strProperty : intProperty, self, 0, p, member);
            written += p.Bytes.size();
        }
        for (int i = 0; i < Functions; ++i)
        {
            const int32_t function = firstFunction + 4 * i;
            const int32_t callee = b.Name("F" + std::to_string((i + 1) % Functions));
            ScriptBytes f;
            f.Field(0, i + 1 < Functions ? function + 4 : state)
                .Struct(function + 1, b.Name("F" + std::to_string(i)),
                        FunctionCode(function + 1, function + 2, count, text, callee, Repeat));
            FunctionFields(f, 0, 0, 0x2);
            add("F" + std::to_string(i), functionClass, self, 0, f, member);
            parameter("A", function, function + 2, 0x80);
            parameter("L", function, function + 3, 0);
            parameter("ReturnValue", function, 0, 0x80 | 0x400);
            written += f.Bytes.size() + 3 * 16;
        }
        ScriptBytes s;
        s.Field(0, 0).Struct(0, b.Name("Waiting"), StateCode(b.Name("F0"), begin));
        // No probes, nothing ignored; the label table's entries begin at 12.
        s.U32(0).U32(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U16(12).U32(0);
        add("Waiting", stateClass, self, 0, s, member);
        written += s.Bytes.size() + 16 * static_cast<uint64_t>(PerClass);
    }
    return w.Write(path);
}
