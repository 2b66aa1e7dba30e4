// Code rebuilt from tokens: expressions with their operators and needed
// parentheses, literals and calls; statements and the control flow the
// compiler's jumps stand for, gotos where no construct fits; depth that
// costs no stack. The token lists are made by hand, so that each shape is
// exactly the one under test.

#include "package/pkgCodeDecompiler.h"
#include "package/pkgNativeTable.h"
#include "package/pkgPackage.h"
#include "package/pkgResolver.h"
#include "support/PackageBuilder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>

namespace
{
using K = pkgTokenKind;

// A token with its operand tokens; Target is a statement index (the
// statement count for the code's end) that becomes the token's Offset.
struct Tk
{
    pkgToken Token;
    std::vector<Tk> Ops;
    int Target = -1;
    std::string Text; // a string constant's, for the code's Texts
};

Tk Make(K kind, std::vector<Tk> ops = {})
{
    Tk t;
    t.Token.Kind = kind;
    t.Ops = std::move(ops);
    return t;
}

Tk WithEnd(Tk call)
{
    call.Ops.push_back(Make(K::EndFunctionParms));
    return call;
}

Tk Int(int64_t value)
{
    Tk t = Make(K::IntConst);
    t.Token.Int = value;
    return t;
}

Tk Float(float value)
{
    Tk t = Make(K::FloatConst);
    t.Token.Floats[0] = value;
    return t;
}

Tk Str(const std::string& text)
{
    Tk t = Make(K::StringConst);
    t.Text = text;
    return t;
}

Tk Native(uint32_t number, std::vector<Tk> args)
{
    Tk t = Make(K::NativeFunction, std::move(args));
    t.Token.Number = number;
    return WithEnd(std::move(t));
}

Tk Jump(int target)
{
    Tk t = Make(K::Jump);
    t.Target = target;
    return t;
}

Tk JumpIfNot(int target, Tk condition)
{
    Tk t = Make(K::JumpIfNot, {std::move(condition)});
    t.Target = target;
    return t;
}

Tk CaseOf(int next, Tk value)
{
    Tk t = Make(K::Case, {std::move(value)});
    t.Target = next;
    return t;
}

Tk DefaultCase()
{
    Tk t = Make(K::Case);
    t.Token.Offset = 0xFFFF;
    return t;
}

Tk Foreach(Tk call, int end)
{
    Tk t = Make(K::Iterator, {std::move(call)});
    t.Target = end;
    return t;
}

Tk Self()
{
    return Make(K::Self);
}

Tk Return(Tk value = Make(K::Nothing))
{
    return Make(K::Return, {std::move(value)});
}

// Native numbers of the test's operators and functions.
enum : uint32_t
{
    Not = 129,
    And = 130,
    Or = 132,
    Multiply = 144,
    Divide = 145,
    Add = 146,
    Subtract = 147,
    Negate = 143,
    Less = 150,
    Equal = 154,
    PreIncrement = 163,
    PostIncrement = 165,
    AddAssign = 161,
    Concat = 112,
    Dot = 219,
    Log = 231,
};

// Fixture that writes a small package with classes Top, Base and Thing, opens it, and fills a
// native table. Thing.Go owns the variables I, J, K, A, B, C, S and M. The constructor runs again
// for each test, so tests share nothing.
class CodeDecompilerTest : public ::testing::Test
{
protected:
    // m_writer is declared before m_builder, so it is already constructed when the builder takes a
    // reference to it here.
    CodeDecompilerTest() : m_builder(m_writer)
    {
        const int32_t core = m_builder.ImportPackage("Core");
        const int32_t object = m_builder.ImportClass(core, "Object");
        const int32_t intProperty = m_builder.ImportClass(core, "IntProperty");
        const int32_t function = m_builder.ImportClass(core, "Function");
        // Each Export call returns the index that later references use. The exports form the chain
        // Thing < Base < Top < Object, which the Super test walks.
        m_top = m_builder.Export("Top").Extends(object).Flags(PackageBuilder::Standalone);
        m_base = m_builder.Export("Base").Extends(m_top).Flags(PackageBuilder::Standalone);
        m_thing = m_builder.Export("Thing").Extends(m_base).Flags(PackageBuilder::Standalone);
        m_go = m_builder.Export("Go").OfClass(function).In(m_thing).Flags(PackageBuilder::Member);
        for (const char* name : {"I", "J", "K", "A", "B", "C", "S", "M"})
            m_vars[name] =
                m_builder.Export(name).OfClass(intProperty).In(m_go).Flags(PackageBuilder::Member);
        // Top and Base both define Go as well, so a call from Thing.Go to either one becomes a
        // Super call.
        m_topGo = m_builder.Export("Go").OfClass(function).In(m_top).Flags(PackageBuilder::Member);
        m_baseGo =
            m_builder.Export("Go").OfClass(function).In(m_base).Flags(PackageBuilder::Member);
        // Help exists only in Top, so a final call to it from Thing.Go is written as a plain
        // Help().
        m_topHelp =
            m_builder.Export("Help").OfClass(function).In(m_top).Flags(PackageBuilder::Member);
        // An enum EMode {M_One, M_Two} and a byte Mode of it, as a
        // version-69 package stores them: an empty tag list, SuperField and
        // Next, then their own fields.
        const int32_t enumClass = m_builder.ImportClass(core, "Enum");
        const int32_t byteProperty = m_builder.ImportClass(core, "ByteProperty");
        // The names follow in value order, so M_One is value 0 and M_Two is value 1. The enum test
        // expects byte constants 0 and 1 of Mode to be written as these names.
        std::vector<uint8_t> enumBytes = {0, 0, 0, 2};
        PackageWriter::PutCompact(enumBytes, m_builder.Name("M_One"));
        PackageWriter::PutCompact(enumBytes, m_builder.Name("M_Two"));
        const int32_t eMode = m_writer.Export(TestExport()
                                                  .Named(m_builder.Name("EMode"))
                                                  .OfClass(enumClass)
                                                  .In(m_thing)
                                                  .Flags(PackageBuilder::Member),
                                              enumBytes);
        // The bytes end with the EMode reference. That tie makes a byte constant assigned to,
        // compared with or switched on Mode print as an enum name.
        std::vector<uint8_t> modeBytes = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        PackageWriter::PutCompact(modeBytes, eMode);
        m_vars["Mode"] = m_writer.Export(TestExport()
                                             .Named(m_builder.Name("Mode"))
                                             .OfClass(byteProperty)
                                             .In(m_thing)
                                             .Flags(PackageBuilder::Member),
                                         modeBytes);
        // function SetMode(EMode NewMode), with no code.
        const int32_t setMode = static_cast<int32_t>(m_writer.Exports.size()) + 1;
        std::vector<uint8_t> setModeBytes = {0, 0, 0, 0};
        PackageWriter::PutCompact(setModeBytes, setMode + 1); // Children
        PackageWriter::PutCompact(setModeBytes, m_builder.Name("SetMode"));
        for (uint32_t field : {0u, 0xFFFFFFFFu, 0u}) // Line, TextPos, ScriptSize
            PackageWriter::Put32(setModeBytes, field);
        for (uint8_t byte : {0, 0, 0, 2, 0, 0, 0}) // iNative, precedence, flags
            setModeBytes.push_back(byte);
        m_writer.Export(TestExport()
                            .Named(m_builder.Name("SetMode"))
                            .OfClass(function)
                            .In(m_thing)
                            .Flags(PackageBuilder::Member),
                        setModeBytes);
        // NewMode lives in SetMode and refers to EMode, so a byte argument passed to SetMode is
        // written as an enum name.
        std::vector<uint8_t> newModeBytes = {0, 0, 0, 1, 0, 0, 0, 0x80, 0, 0, 0, 0};
        PackageWriter::PutCompact(newModeBytes, eMode);
        m_setMode = setMode;
        m_writer.Export(TestExport()
                            .Named(m_builder.Name("NewMode"))
                            .OfClass(byteProperty)
                            .In(setMode)
                            .Flags(PackageBuilder::Member),
                        newModeBytes);
        // Every name a test uses is in the table before it is written.
        for (const char* name :
             {"F", "G", "H", "Begin", "Retry", "AllActors", "Sleep", "Tag", "SetMode", "OnClick"})
            m_builder.Name(name);
        // The package is written and opened once. Names or exports added after this point are not
        // in the opened file, which is why every name a test needs is registered above.
        m_package.OpenFile(m_writer.Write(m_dir.File("Test.u")));

        // Each native is registered under the number the tokens carry. Native(999) is left out, so
        // that test shows the form an unknown number takes.
        m_natives.Add(Not, PreOperator("!"));
        m_natives.Add(Negate, PreOperator("-"));
        m_natives.Add(PreIncrement, PreOperator("++"));
        // Its flags are PreOperator's without 0x10. The expected texts place this one after its
        // operand (I++) and PreIncrement before it (++I).
        m_natives.Add(PostIncrement, {"AddAdd_Int", "++", 0x1000 | 0x400, 0, 1});
        // The expected texts treat a lower precedence as binding tighter. For example, * at 16
        // inside + at 20 gives I + J * K with no parentheses, while + inside * gives (I + J) * K.
        m_natives.Add(And, Operator("&&", 30));
        m_natives.Add(Or, Operator("||", 32));
        m_natives.Add(Multiply, Operator("*", 16));
        m_natives.Add(Divide, Operator("/", 16));
        m_natives.Add(Add, Operator("+", 20));
        m_natives.Add(Subtract, Operator("-", 20));
        m_natives.Add(Less, Operator("<", 24));
        m_natives.Add(Equal, Operator("==", 24));
        m_natives.Add(AddAssign, Operator("+=", 34));
        m_natives.Add(Concat, Operator("$", 40));
        // A word symbol at the precedence of *. The expected text writes it infix with spaces: A
        // Dot B.
        m_natives.Add(Dot, Operator("Dot", 16));
        // Log is registered without the flags Operator gives, and its expected text is a call:
        // Log(I + J, 'Tag').
        m_natives.Add(Log, {"Log", "Log", 0x400 | 0x2000, 0, 2});
    }

    // A binary operator entry with two parameters and the given precedence.
    static pkgNativeFunction Operator(const char* symbol, uint8_t precedence)
    {
        return {"Op", symbol, 0x1000 | 0x400 | 0x1, precedence, 2};
    }
    // A unary prefix entry: one parameter and precedence 0.
    static pkgNativeFunction PreOperator(const char* symbol)
    {
        return {"PreOp", symbol, 0x1000 | 0x400 | 0x10 | 0x1, 0, 1};
    }

    // A LocalVariable token naming the exported property. at() throws for a name the constructor
    // did not export.
    Tk Var(const std::string& name)
    {
        Tk t = Make(K::LocalVariable);
        t.Token.Object = m_vars.at(name);
        return t;
    }
    // A bool read, as the compiler marks it.
    Tk Bool(const std::string& name) { return Make(K::BoolVariable, {Var(name)}); }
    Tk Name(const std::string& name) const { return NameKind(K::NameConst, name); }
    // Builder names are looked up after the package is written. They keep the same index in the
    // opened file only because the constructor registered them beforehand. const_cast lets this
    // const helper use the builder's non-const Name.
    Tk NameKind(K kind, const std::string& name) const
    {
        Tk t = Make(kind);
        t.Token.Name = const_cast<PackageBuilder&>(m_builder).Name(name);
        return t;
    }
    // A VirtualFunction call found by name, with its arguments and a closing EndFunctionParms.
    Tk Call(const std::string& name, std::vector<Tk> args = {})
    {
        Tk t = NameKind(K::VirtualFunction, name);
        t.Ops = std::move(args);
        return WithEnd(std::move(t));
    }
    Tk Binary(uint32_t number, Tk left, Tk right)
    {
        return Native(number, {std::move(left), std::move(right)});
    }
    // The right operand sits under a Skip token, the shape && and || take. The expected texts show
    // no trace of it.
    Tk Logic(uint32_t number, Tk left, Tk right)
    {
        return Native(number, {std::move(left), Make(K::Skip, {std::move(right)})});
    }

    // Appends t and its operands to code.Tokens in pre-order. Parent holds the parent's token
    // index (-1 for a statement's root) and Depth holds the nesting level. End is one past the
    // last token of the subtree.
    static void Flatten(const Tk& t, int32_t parent, uint16_t depth, uint32_t& memory,
                        pkgScriptCode& code, std::vector<std::pair<uint32_t, int>>& targets)
    {
        const uint32_t index = static_cast<uint32_t>(code.Tokens.size());
        pkgToken token = t.Token;
        token.Parent = parent;
        token.Depth = depth;
        token.Memory = memory;
        token.File = 0x1000 + memory;
        // Each token takes exactly 5 bytes of memory whatever its kind, and File is that offset
        // plus 0x1000. The first statement's root is at memory 0 (file 0x1000) and its first
        // operand at memory 5 (file 0x1005), the offset the overrun error expects.
        memory += 5;
        if (token.Kind == K::StringConst)
        {
            // The string goes to code.Texts, and the token keeps its index there.
            token.Text = static_cast<uint32_t>(code.Texts.size());
            code.Texts.push_back(t.Text);
        }
        code.Tokens.push_back(token);
        // Targets are resolved only after every statement is laid out, because a forward target's
        // memory offset is not known yet.
        if (t.Target >= 0)
            targets.push_back({index, t.Target});
        // The recursion follows the hand-made trees, which are shallow. The deep-expression test
        // fills its tokens directly instead.
        for (const Tk& op : t.Ops)
            Flatten(op, static_cast<int32_t>(index), static_cast<uint16_t>(depth + 1), memory, code,
                    targets);
        // End is set after the operands are added, so the subtree covers the tokens [index, End).
        code.Tokens[index].End = static_cast<uint32_t>(code.Tokens.size());
    }

    // Lays out the statements one after another and turns statement-index targets into memory
    // offsets. Labels become name indices paired with the offsets of their statements.
    static pkgScriptCode Code(const std::vector<Tk>& statements,
                              const std::vector<std::pair<std::string, int>>& labels = {},
                              pkgPackage* package = nullptr)
    {
        pkgScriptCode code;
        std::vector<uint32_t> starts;
        std::vector<std::pair<uint32_t, int>> targets;
        uint32_t memory = 0;
        for (const Tk& statement : statements)
        {
            starts.push_back(memory);
            code.Statements.push_back(static_cast<uint32_t>(code.Tokens.size()));
            Flatten(statement, -1, 0, memory, code, targets);
        }
        // An extra start marks the code's end, so a target equal to the statement count resolves
        // to ScriptSize. With three one-token statements the starts are 0, 5, 10 and 15, and
        // Jump(3) gets Offset 15.
        starts.push_back(memory);
        for (const auto& target : targets)
            code.Tokens[target.first].Offset = starts.at(static_cast<size_t>(target.second));
        for (const auto& label : labels)
        {
            // The name index stays -1 when no package is given or no name matches. If a name were
            // in the table twice, the last match would win.
            int32_t name = -1;
            for (size_t i = 0; package && i < package->Names.Records.size(); ++i)
                if (package->GetName(static_cast<int32_t>(i)) == label.first)
                    name = static_cast<int32_t>(i);
            code.Labels.push_back({name, starts.at(static_cast<size_t>(label.second))});
        }
        code.ScriptSize = memory;
        code.Complete = true;
        return code;
    }

    std::string Expression(const Tk& expression)
    {
        const pkgScriptCode code = Code({expression});
        const pkgCodeDecompiler decompiler(m_package, m_natives);
        std::string text;
        EXPECT_TRUE(decompiler.ExpressionAt(code, 0, text));
        return text;
    }

    // The lines of a function's (or a state's) code, or "error: ..." .
    std::vector<std::string> Lines(const std::vector<Tk>& statements, bool state = false,
                                   const std::vector<std::pair<std::string, int>>& labels = {})
    {
        pkgScriptObject owner;
        owner.Kind = state ? pkgScriptKind::State : pkgScriptKind::Function;
        owner.Export = m_go - 1;
        owner.Code = Code(statements, labels, &m_package);
        // The tree is empty. The owner object carries the code and the export it belongs to.
        const pkgScriptTree tree;
        const pkgCodeDecompiler decompiler(m_package, m_natives);
        std::vector<std::string> lines;
        std::string error;
        // The prefix makes a failed rebuild differ from any expected line list. The error test
        // looks for this prefix.
        if (!decompiler.Statements(tree, owner, lines, error))
            return {"error: " + error};
        return lines;
    }

    PackageWriter m_writer;
    PackageBuilder m_builder;
    TempDir m_dir;
    LogCapture m_quiet;
    int32_t m_top = 0, m_base = 0, m_thing = 0, m_go = 0;
    int32_t m_topGo = 0, m_baseGo = 0, m_topHelp = 0, m_setMode = 0;
    std::map<std::string, int32_t> m_vars;
    pkgPackage m_package;
    pkgNativeTable m_natives;
};
} // namespace

// Each case is one hand-built operator tree and the exact text expected. Parentheses appear only
// where the operand's precedence or position needs them.
TEST_F(CodeDecompilerTest, OperatorsGetParenthesesOnlyWherePrecedenceNeedsThem)
{
    struct Case
    {
        Tk Expression;
        const char* Text;
    };
    // The cases cover several rules. An equal-precedence operand gets parentheses on the right (I
    // - (J - K)) but not on the left. A negative literal under unary minus is parenthesized,
    // -(-1), but not as a binary right operand, I - -1. An unknown native number gives
    // native(999)(I, J).
    const Case cases[] = {
        {Binary(Add, Var("I"), Binary(Multiply, Var("J"), Var("K"))), "I + J * K"},
        {Binary(Multiply, Binary(Add, Var("I"), Var("J")), Var("K")), "(I + J) * K"},
        {Binary(Subtract, Binary(Subtract, Var("I"), Var("J")), Var("K")), "I - J - K"},
        {Binary(Subtract, Var("I"), Binary(Subtract, Var("J"), Var("K"))), "I - (J - K)"},
        {Binary(Divide, Var("I"), Binary(Multiply, Var("J"), Var("K"))), "I / (J * K)"},
        {Binary(Less, Binary(Add, Var("I"), Int(1)), Var("J")), "I + 1 < J"},
        {Logic(Or, Bool("A"), Logic(And, Bool("B"), Bool("C"))), "A || B && C"},
        {Logic(And, Logic(Or, Bool("A"), Bool("B")), Bool("C")), "(A || B) && C"},
        {Native(Not, {Logic(And, Bool("A"), Bool("B"))}), "!(A && B)"},
        {Native(Not, {Bool("A")}), "!A"},
        {Binary(Multiply, Native(Negate, {Var("I")}), Var("J")), "-I * J"},
        {Native(Negate, {Native(Negate, {Var("I")})}), "-(-I)"},
        {Native(Negate, {Int(-1)}), "-(-1)"},
        {Binary(Subtract, Var("I"), Int(-1)), "I - -1"},
        {Native(PostIncrement, {Var("I")}), "I++"},
        {Native(PreIncrement, {Var("I")}), "++I"},
        {Binary(AddAssign, Var("I"), Binary(Add, Var("J"), Var("K"))), "I += J + K"},
        {Binary(Concat, Str("a"), Binary(Add, Var("I"), Var("J"))), "\"a\" $ I + J"},
        {Binary(Dot, Var("A"), Var("B")), "A Dot B"},
        {Make(K::StructCmpEq, {Var("A"), Binary(Add, Var("B"), Var("C"))}), "A == B + C"},
        {Make(K::Context, {Binary(Add, Var("A"), Var("B")), Var("M")}), "(A + B).M"},
        {Native(Log, {Binary(Add, Var("I"), Var("J")), Name("Tag")}), "Log(I + J, 'Tag')"},
        {Native(999, {Var("I"), Var("J")}), "native(999)(I, J)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expression(c.Expression), c.Text);
}

// Each literal, variable form, cast, context and call is written the way the source language
// writes it.
TEST_F(CodeDecompilerTest, LiteralsVariablesAndCallsInUnrealScriptForm)
{
    Tk rotator = Make(K::RotatorConst);
    // The comma operator sets the three components in one statement. Pitch, yaw and roll come out
    // in this order in rot(16384,-1,0).
    rotator.Token.Ints[0] = 16384, rotator.Token.Ints[1] = -1, rotator.Token.Ints[2] = 0;
    Tk vector = Make(K::VectorConst);
    vector.Token.Floats[0] = 1.0f, vector.Token.Floats[1] = 0.0f, vector.Token.Floats[2] = -0.5f;
    Tk byteConst = Make(K::ByteConst);
    byteConst.Token.Int = 200;
    Tk thing = Make(K::ObjectConst);
    thing.Token.Object = m_thing;
    Tk instance = Make(K::InstanceVariable);
    instance.Token.Object = m_vars["I"];
    Tk defaults = Make(K::DefaultVariable);
    defaults.Token.Object = m_vars["J"];
    Tk member = Make(K::StructMember, {Var("S")});
    member.Token.Object = m_vars["M"];
    Tk cast = Make(K::DynamicCast, {Var("A")});
    cast.Token.Object = m_thing;
    Tk metaCast = Make(K::MetaCast, {Var("A")});
    metaCast.Token.Object = m_thing;
    Tk conversion = Make(K::Conversion, {Var("I")});
    // The expected texts tie conversion number 0x3F to float(...) and 0x53 to string(...).
    conversion.Token.Number = 0x3F;
    Tk toString = Make(K::Conversion, {Var("I")});
    toString.Token.Number = 0x53;
    Tk global = NameKind(K::GlobalFunction, "F");
    // A global call has no arguments, only its closing marker, and is written with a Global.
    // prefix.
    global = WithEnd(global);
    Tk delegateCall = NameKind(K::DelegateFunction, "OnClick");
    delegateCall.Ops = {Self()};
    delegateCall = WithEnd(delegateCall);

    struct Case
    {
        Tk Expression;
        const char* Text;
    };
    // Floats keep a decimal point and use no exponent (100000000.0). Trailing empty arguments are
    // dropped, but inner ones leave their commas (F(I,, K)). Quotes and backslashes in strings are
    // escaped.
    const Case cases[] = {
        {Float(1.0f), "1.0"},
        {Float(0.5f), "0.5"},
        {Float(-2.25f), "-2.25"},
        {Float(0.1f), "0.1"},
        {Float(100000000.0f), "100000000.0"},
        {Int(-7), "-7"},
        {Make(K::IntZero), "0"},
        {Make(K::IntOne), "1"},
        {byteConst, "200"},
        {Str("say \"hi\" \\ bye"), "\"say \\\"hi\\\" \\\\ bye\""},
        {Name("Begin"), "'Begin'"},
        {thing, "Class'Test.Thing'"},
        {rotator, "rot(16384,-1,0)"},
        {vector, "vect(1.0,0.0,-0.5)"},
        {Make(K::True), "true"},
        {Make(K::False), "false"},
        {Make(K::NoObject), "None"},
        {Self(), "Self"},
        {instance, "I"},
        {defaults, "default.J"},
        {member, "S.M"},
        {Make(K::ArrayElement, {Binary(Add, Var("I"), Int(1)), Var("S")}), "S[I + 1]"},
        {Make(K::DynArrayElement, {Var("I"), Var("S")}), "S[I]"},
        {Make(K::DynArrayLength, {Var("S")}), "S.Length"},
        {Make(K::DynArrayInsert, {Var("S"), Var("I"), Int(2)}), "S.Insert(I, 2)"},
        {Make(K::DynArrayRemove, {Var("S"), Int(0), Var("J")}), "S.Remove(0, J)"},
        {cast, "Thing(A)"},
        {metaCast, "class<Thing>(A)"},
        {conversion, "float(I)"},
        {toString, "string(I)"},
        {Make(K::Context, {Var("A"), Call("F", {Var("I")})}), "A.F(I)"},
        {Make(K::ClassContext, {thing, Call("F")}), "Class'Test.Thing'.static.F()"},
        {Make(K::ClassContext, {thing, instance}), "Class'Test.Thing'.default.I"},
        {global, "Global.F()"},
        {delegateCall, "OnClick(Self)"},
        {Call("F", {Var("I"), Make(K::Nothing), Var("K"), Make(K::Nothing), Make(K::Nothing)}),
         "F(I,, K)"},
        {Call("G", {Make(K::Nothing), Make(K::Nothing)}), "G()"},
        {Make(K::New, {Make(K::Nothing), Make(K::Nothing), Make(K::Nothing), thing}),
         "new Class'Test.Thing'"},
        {Make(K::New, {Self(), Name("Tag"), Make(K::Nothing), Var("C")}), "new(Self, 'Tag') C"},
        {Make(K::New, {Make(K::Nothing), Name("Tag"), Make(K::Nothing), Var("C")}),
         "new(, 'Tag') C"},
        {Make(K::Let, {Var("I"), Var("J")}), "I = J"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expression(c.Expression), c.Text);
}

// Each case is a statement list joined only by jumps, and the structured lines expected from it.
// Targets are statement indices, so JumpIfNot(2, A) skips statement 1 when A is false.
TEST_F(CodeDecompilerTest, ControlFlowRebuiltFromTheJumps)
{
    struct Case
    {
        const char* Construct;
        std::vector<Tk> Code;
        std::vector<std::string> Lines;
    };
    // Shared by several cases: the loop test I < 10.
    const Tk less = Binary(Less, Var("I"), Int(10));
    // A for is rebuilt only when the step changes the variable the first statement set. With J++
    // as the step, I = 0 stays before a while. A default the compiler added, with nothing after
    // it, is not written. The final bare return is left out.
    const Case cases[] = {
        {"if", {JumpIfNot(2, Bool("A")), Call("F"), Return()}, {"if (A)", "{", "    F();", "}"}},
        {"if else",
         {JumpIfNot(3, Bool("A")), Call("F"), Jump(4), Call("G"), Return()},
         {"if (A)", "{", "    F();", "}", "else", "{", "    G();", "}"}},
        {"else if",
         {JumpIfNot(3, Bool("A")), Call("F"), Jump(7), JumpIfNot(6, Bool("B")), Call("G"), Jump(7),
          Call("H"), Return()},
         {"if (A)", "{", "    F();", "}", "else if (B)", "{", "    G();", "}", "else", "{",
          "    H();", "}"}},
        {"nested if in else",
         {JumpIfNot(3, Bool("A")), Call("F"), Jump(6), Call("H"), JumpIfNot(6, Bool("B")),
          Call("G"), Return()},
         {"if (A)", "{", "    F();", "}", "else", "{", "    H();", "    if (B)", "    {",
          "        G();", "    }", "}"}},
        {"while",
         {JumpIfNot(3, Bool("A")), Call("F"), Jump(0), Return()},
         {"while (A)", "{", "    F();", "}"}},
        {"for",
         {Make(K::Let, {Var("I"), Make(K::IntZero)}), JumpIfNot(5, less), Call("F", {Var("I")}),
          Native(PostIncrement, {Var("I")}), Jump(1), Return()},
         {"for (I = 0; I < 10; I++)", "{", "    F(I);", "}"}},
        {"while whose step is another variable's",
         {Make(K::Let, {Var("I"), Make(K::IntZero)}), JumpIfNot(5, less), Call("F"),
          Native(PostIncrement, {Var("J")}), Jump(1), Return()},
         {"I = 0;", "while (I < 10)", "{", "    F();", "    J++;", "}"}},
        {"for with break and continue",
         {Make(K::Let, {Var("I"), Make(K::IntZero)}), JumpIfNot(9, less), JumpIfNot(4, Bool("A")),
          Jump(9), JumpIfNot(6, Bool("B")), Jump(7), Call("F"), Native(PostIncrement, {Var("I")}),
          Jump(1), Return()},
         {"for (I = 0; I < 10; I++)", "{", "    if (A)", "    {", "        break;", "    }",
          "    if (B)", "    {", "        continue;", "    }", "    F();", "}"}},
        {"while with break and continue",
         {JumpIfNot(7, Bool("A")), JumpIfNot(3, Bool("B")), Jump(7), JumpIfNot(5, Bool("C")),
          Jump(0), Call("F"), Jump(0), Return()},
         {"while (A)", "{", "    if (B)", "    {", "        break;", "    }", "    if (C)", "    {",
          "        continue;", "    }", "    F();", "}"}},
        {"do until",
         {Call("F"), JumpIfNot(0, Bool("A")), Return()},
         {"do", "{", "    F();", "}", "until (A);"}},
        {"do until around a while",
         {JumpIfNot(3, Bool("B")), Call("F"), Jump(0), JumpIfNot(0, Bool("A")), Return()},
         {"do", "{", "    while (B)", "    {", "        F();", "    }", "}", "until (A);"}},
        {"switch with breaks and a default the compiler added",
         {Make(K::Switch, {Var("I")}), CaseOf(4, Int(1)), Call("F"), Jump(8), CaseOf(5, Int(2)),
          CaseOf(7, Int(3)), Call("G"), DefaultCase(), Return()},
         {"switch (I)", "{", "    case 1:", "        F();", "        break;",
          "    case 2:", "    case 3:", "        G();", "}"}},
        {"switch with a default",
         {Make(K::Switch, {Var("I")}), CaseOf(4, Int(1)), Call("F"), Jump(6), DefaultCase(),
          Call("G"), Return()},
         {"switch (I)", "{", "    case 1:", "        F();", "        break;",
          "    default:", "        G();", "}"}},
        {"switch without breaks: what follows its default follows the switch",
         {Make(K::Switch, {Var("I")}), CaseOf(3, Int(1)), Call("F"), DefaultCase(), Call("G"),
          Return()},
         {"switch (I)", "{", "    case 1:", "        F();", "}", "G();"}},
        {"foreach with break and a return inside",
         {Foreach(Call("AllActors", {Var("C"), Var("A")}), 8), JumpIfNot(3, Bool("B")), Jump(8),
          JumpIfNot(6, Bool("C")), Make(K::IteratorPop), Return(Var("I")), Call("F"),
          Make(K::IteratorNext), Make(K::IteratorPop), Return()},
         {"foreach AllActors(C, A)", "{", "    if (B)", "    {", "        break;", "    }",
          "    if (C)", "    {", "        return I;", "    }", "    F();", "}"}},
        {"assignments, calls, returns; the last bare return left out",
         {Make(K::Let, {Var("I"), Int(5)}), Make(K::EatString, {Call("F")}),
          Make(K::Assert, {Bool("A")}), JumpIfNot(5, Bool("B")), Return(), Return(Var("I")),
          Return()},
         {"I = 5;", "F();", "assert(A);", "if (B)", "{", "    return;", "}", "return I;"}},
    };
    // The construct's name is added to a failure message, which tells the cases apart.
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.Code), c.Lines) << c.Construct;
}

// Byte constants used with an enum-typed variable or parameter are written as enum value names.
// Out-of-range values, and constants used with other variables, stay numbers.
TEST_F(CodeDecompilerTest, ByteConstantsOfAnEnumVariableAreItsValues)
{
    const auto byteConst = [](int64_t value)
    {
        Tk t = Make(K::ByteConst);
        t.Token.Int = value;
        return t;
    };
    const auto toInt = [](Tk operand)
    {
        Tk t = Make(K::Conversion, {std::move(operand)});
        // Conversion 0x3A is written as int(...) in the expected lines.
        t.Token.Number = 0x3A;
        return t;
    };
    EXPECT_EQ(Lines({Make(K::Let, {Var("Mode"), byteConst(1)}),
                     JumpIfNot(3, Binary(Equal, toInt(Var("Mode")), toInt(byteConst(0)))),
                     Make(K::Let, {Var("Mode"), byteConst(7)}), Make(K::Switch, {Var("Mode")}),
                     CaseOf(6, byteConst(1)), Call("F"), DefaultCase(),
                     Make(K::Let, {Var("I"), byteConst(1)}), Return()}),
              (std::vector<std::string>{"Mode = M_Two;", "if (int(Mode) == int(M_One))", "{",
                                        "    Mode = 7;", "}", "switch (Mode)", "{",
                                        "    case M_Two:", "        F();", "}", "I = 1;"}));

    // Arguments for a parameter of the enum, called final or virtual.
    Tk finalCall = Make(K::FinalFunction, {byteConst(1)});
    // The final call names SetMode by its export index, and the virtual call names it by its name.
    // Both go through NewMode's enum.
    finalCall.Token.Object = m_setMode;
    EXPECT_EQ(Lines({WithEnd(finalCall), Call("SetMode", {byteConst(0)}), Return()}),
              (std::vector<std::string>{"SetMode(M_Two);", "SetMode(M_One);"}));
}

// A final call to a function of the same name in a parent is written as Super when the parent is
// the direct one. It is written as Super(Class) when the parent is further up.
TEST_F(CodeDecompilerTest, CallsOfAParentsFunctionNameTheParentThatDefinesIt)
{
    // Thing.Go calls up its classes: Thing < Base < Top, both defining Go.
    // Functions whose flags are not at hand count as final, unless they
    // share the caller's name.
    const auto finalCall = [](int32_t function)
    {
        Tk call = Make(K::FinalFunction);
        call.Token.Object = function;
        return WithEnd(call);
    };
    // m_baseGo gives Super.Go(), because Base is Thing's parent. m_topGo gives Super(Top).Go().
    // Help has another name, so it is written plainly. m_go is the caller itself.
    EXPECT_EQ(Lines({finalCall(m_baseGo), finalCall(m_topGo), finalCall(m_topHelp), finalCall(m_go),
                     Return()}),
              (std::vector<std::string>{"Super.Go();", "Super(Top).Go();", "Help();", "Go();"}));
}

// Labels are numbered from 1 in the order they are placed. Each expected list shows where the goto
// and its label land.
TEST_F(CodeDecompilerTest, JumpsThatFitNoConstructBecomeGotos)
{
    // Over a statement: no if has this shape.
    EXPECT_EQ(Lines({Call("F"), Jump(3), Call("G"), Call("H"), Return()}),
              (std::vector<std::string>{"F();", "goto Label1;", "G();", "Label1:", "H();"}));
    // Backwards, not closing a loop.
    EXPECT_EQ(Lines({Call("F"), Call("G"), Jump(1), Return()}),
              (std::vector<std::string>{"F();", "Label1:", "G();", "goto Label1;"}));
    // Out of a loop to the end: the label brings the implied return back.
    EXPECT_EQ(Lines({JumpIfNot(4, Bool("A")), JumpIfNot(5, Bool("B")), Call("F"), Jump(0),
                     Call("G"), Return()}),
              (std::vector<std::string>{"while (A)", "{", "    if (!(B)) goto Label1;", "    F();",
                                        "}", "G();", "Label1:", "return;"}));
    // A break out of the loop from inside a switch cannot be a break.
    EXPECT_EQ(Lines({JumpIfNot(6, Bool("A")), Make(K::Switch, {Var("I")}), CaseOf(4, Int(1)),
                     Jump(6), DefaultCase(), Jump(0), Return()}),
              (std::vector<std::string>{"while (A)", "{", "    switch (I)", "    {",
                                        "        case 1:", "            goto Label1;", "    }", "}",
                                        "Label1:", "return;"}));
}

// State code is written with its labels before the statements they mark, Begin at 0 and Retry at
// 4. The expected lines end at F(), so the final stop and the Nothing and LabelTable after it are
// not written.
TEST_F(CodeDecompilerTest, StateCodeWithLabelsGotoAndStop)
{
    // A GotoLabel takes a name operand and is written as goto 'Begin'.
    Tk gotoBegin = Make(K::GotoLabel, {Name("Begin")});
    Tk sleep = Native(Log, {Float(1.0f)});
    EXPECT_EQ(Lines({sleep, JumpIfNot(3, Bool("A")), Make(K::Stop), gotoBegin, Call("F"),
                     Make(K::Stop), Make(K::Nothing), Make(K::LabelTable)},
                    true, {{"Begin", 0}, {"Retry", 4}}),
              (std::vector<std::string>{"Begin:", "Log(1.0);", "if (A)", "{", "    stop;", "}",
                                        "goto 'Begin';", "Retry:", "F();"}));
}

// Each malformed case must give exactly one line, the error, and the error must contain the given
// reason.
TEST_F(CodeDecompilerTest, CodeThatCannotBeRebuiltSaysWhy)
{
    struct Case
    {
        std::vector<Tk> Code;
        const char* Error;
    };
    // Each JumpIfNot targets the code's end, so each if holds all the ones after it. That gives
    // 300 levels, past the limit of 200.
    std::vector<Tk> deep;
    for (int i = 0; i < 300; ++i)
        deep.push_back(JumpIfNot(300, Bool("A")));
    deep.push_back(Return());
    const Case cases[] = {
        {deep, "blocks nest deeper than 200"},
        {{Call("F"), Make(K::IteratorNext), Return()}, "the end of a foreach outside it"},
        {{Make(K::Switch, {Var("I")}), Call("F"), Return()}, "cases do not follow"},
        {{Foreach(Call("AllActors"), 2), Call("F"), Return()}, "does not end with its next"},
        {{Make(K::Let, {Var("I")}), Return()}, "has 1 operands, not 2"},
        {{Make(K::Return, {Make(K::Stop)}), Return()}, "cannot stand in an expression"},
    };
    for (const Case& c : cases)
    {
        const std::vector<std::string> lines = Lines(c.Code);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("error: "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.Error), std::string::npos) << lines[0];
    }

    // Replication conditions are found only where a statement starts.
    const pkgScriptCode conditions = Code({Logic(And, Bool("A"), Bool("B")), Bool("C")});
    std::string text;
    const pkgCodeDecompiler decompiler(m_package, m_natives);
    EXPECT_FALSE(decompiler.ExpressionAt(conditions, 5, text));
    EXPECT_TRUE(decompiler.ExpressionAt(conditions,
                                        conditions.Tokens[conditions.Statements[1]].Memory, text));
    EXPECT_EQ(text, "C");

    // An operand whose tokens run past the statement it is part of.
    pkgScriptObject overrun;
    overrun.Kind = pkgScriptKind::Function;
    overrun.Export = m_go - 1;
    // Tokens: Not is 0, Context is 1 (memory 5, file 0x1005), the Let starts at 5, and the Return
    // at 8.
    overrun.Code = Code({Native(Not, {Make(K::Context, {Var("A"), Var("B")})}),
                         Make(K::Let, {Var("I"), Var("J")}), Return()});
    // The Context's End is moved to the Return's index, so the Context claims the whole Let
    // statement as well.
    overrun.Code.Tokens[1].End = overrun.Code.Statements[2];
    std::vector<std::string> overrunLines;
    std::string overrunError;
    EXPECT_FALSE(pkgCodeDecompiler(m_package, m_natives)
                     .Statements(pkgScriptTree(), overrun, overrunLines, overrunError));
    EXPECT_NE(overrunError.find("Context at file offset 0x1005 runs past"), std::string::npos)
        << overrunError;

    // A jump between statements' starts.
    pkgScriptObject owner;
    owner.Kind = pkgScriptKind::Function;
    owner.Export = m_go - 1;
    // The jump is at memory 0 (file 0x1000) and the Call at 5. An Offset of 3 falls inside the
    // first statement.
    owner.Code = Code({Jump(1), Call("F"), Return()});
    owner.Code.Tokens[0].Offset = 3;
    std::vector<std::string> lines;
    std::string error;
    EXPECT_FALSE(
        pkgCodeDecompiler(m_package, m_natives).Statements(pkgScriptTree(), owner, lines, error));
    EXPECT_NE(error.find("starts no statement"), std::string::npos) << error;
    EXPECT_NE(error.find("file offset 0x1000"), std::string::npos) << error;

    // Statements are found by their offsets, which must rise.
    owner.Code = Code({Call("F"), Call("G"), Return()});
    // The second statement then starts at memory 0, the same as the first, so the offsets no
    // longer rise.
    owner.Code.Tokens[owner.Code.Statements[1]].Memory = 0;
    EXPECT_FALSE(
        pkgCodeDecompiler(m_package, m_natives).Statements(pkgScriptTree(), owner, lines, error));
    EXPECT_NE(error.find("does not follow the one before it in memory"), std::string::npos)
        << error;
}

// Both ExpressionAt and Statements must handle an expression nested 100,000 levels deep.
TEST_F(CodeDecompilerTest, DeepExpressionsAreWrittenWithoutRecursion)
{
    // !!!...A, 100,000 operators deep, each with its EndFunctionParms.
    constexpr uint32_t depth = 100000;
    pkgScriptObject owner;
    owner.Kind = pkgScriptKind::Function;
    owner.Export = m_go - 1;
    pkgScriptCode& code = owner.Code;
    // Layout: tokens 0 to depth-1 are the nots, token depth is A, and the end markers follow in
    // reverse order. Not i's end marker sits at 2*depth - i, just before its End. With depth 2:
    // Not(End 5), Not(End 4), A(End 3), end of not 1, end of not 0.
    code.Tokens.resize(2 * depth + 1);
    for (uint32_t i = 0; i < depth; ++i)
    {
        pkgToken& op = code.Tokens[i];
        op.Kind = K::NativeFunction;
        op.Number = Not;
        // Only the nots get memory offsets. The other tokens stay at 0, and the statement starts
        // at offset 0.
        op.Memory = i;
        op.Parent = static_cast<int32_t>(i) - 1;
        op.End = 2 * depth - i + 1;
        pkgToken& end = code.Tokens[2 * depth - i];
        end.Kind = K::EndFunctionParms;
        end.Parent = static_cast<int32_t>(i);
        end.End = 2 * depth - i + 1;
    }
    pkgToken& variable = code.Tokens[depth];
    variable.Kind = K::LocalVariable;
    variable.Object = m_vars["A"];
    variable.Parent = depth - 1;
    variable.End = depth + 1;
    code.Statements = {0};
    code.ScriptSize = depth;
    code.Complete = true;

    // Every not but the innermost wraps its operand in parentheses. With depth 2 the text is
    // !(!A), so depth-1 closing parentheses follow A.
    std::string expected;
    for (uint32_t i = 0; i < depth; ++i)
        expected += i + 1 < depth ? "!(" : "!";
    expected += "A" + std::string(depth - 1, ')');
    std::string text;
    EXPECT_TRUE(pkgCodeDecompiler(m_package, m_natives).ExpressionAt(code, 0, text));
    EXPECT_EQ(text, expected);

    std::vector<std::string> lines;
    std::string error;
    ASSERT_TRUE(
        pkgCodeDecompiler(m_package, m_natives).Statements(pkgScriptTree(), owner, lines, error))
        << error;
    ASSERT_EQ(lines.size(), 1u);
    // Written as a statement, the expression gets only a semicolon added.
    EXPECT_EQ(lines[0], expected + ";");
}

namespace
{
// Every function and state of a sample package, with its game's Core beside
// it under its own name so that operators resolve.
struct SampleRun
{
    // Counts of functions and states found, and how many of each were rebuilt.
    size_t Functions = 0, FunctionsRebuilt = 0;
    size_t States = 0, StatesRebuilt = 0;
    size_t Unresolved = 0; // lines calling a native by number
    // Each failure is recorded as the object's path, then ": ", then the error.
    std::vector<std::string> Failures;
};

SampleRun RebuildSample(const std::string& sample, const std::string& core)
{
    SampleRun run;
    LogCapture quiet;
    TempDir dir;
    const std::string samples = SamplesDir();
    const std::string name = sample.substr(sample.find('-') + 1);
    WriteFile(dir.File(name),
              [&]
              {
                  const std::string bytes = ReadWholeFile(samples + "/" + sample);
                  return std::vector<uint8_t>(bytes.begin(), bytes.end());
              }());
    if (!core.empty() && name != "Core.u")
    {
        const std::string bytes = ReadWholeFile(samples + "/" + core);
        WriteFile(dir.File("Core.u"), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    pkgPackage package;
    package.OpenFile(dir.File(name));
    pkgResolver resolver(nullptr);
    resolver.AddFolder(dir.Path(), false);
    // Natives are gathered from the package and, through the resolver, from the packages its
    // imports name.
    const pkgNativeTable natives(package, &resolver);
    const pkgCodeDecompiler decompiler(package, natives);
    for (size_t i = 0; i < package.Exports.Records.size(); ++i)
    {
        pkgScriptKind kind;
        pkgScriptType type;
        // Exports whose kind cannot be read, or that are neither a function nor a state, are
        // skipped and not counted.
        if (!pkgScriptKindOf(package, package.Exports.Records[i], kind, type) ||
            (kind != pkgScriptKind::Function && kind != pkgScriptKind::State))
            continue;
        const bool state = kind == pkgScriptKind::State;
        ++(state ? run.States : run.Functions);
        pkgScriptTree tree;
        std::string error;
        std::vector<std::string> lines;
        if (pkgReadScriptTree(package, static_cast<int32_t>(i), tree, error) &&
            decompiler.Statements(tree, tree.Objects[0], lines, error))
        {
            ++(state ? run.StatesRebuilt : run.FunctionsRebuilt);
            for (const std::string& line : lines)
                run.Unresolved += line.find("native(") != std::string::npos;
        }
        else
            run.Failures.push_back(package.GetObjectPath(static_cast<int32_t>(i) + 1) + ": " +
                                   error);
    }
    return run;
}
} // namespace

// Prints per-sample counts and every failure. The test fails if any function or state of a sample
// cannot be rebuilt.
TEST(CodeDecompilerSamples, EveryFunctionAndStateIsRebuilt)
{
    // The sample packages are optional, so without them the test is skipped.
    if (SamplesDir().empty())
        GTEST_SKIP() << "no sample packages beside the project (../shared/samples)";
    const std::pair<const char*, const char*> samples[] = {
        {"ut99-Core.u", ""},
        {"ut99-UWeb.u", "ut99-Core.u"},
        {"ut99-UWindow.u", "ut99-Core.u"},
        {"ut2004-Core.u", ""},
        {"ut2004-ServerLogo.u", "ut2004-Core.u"},
        {"swat4-SwatAmmo2.u", ""},
    };
    for (const auto& sample : samples)
    {
        const SampleRun run = RebuildSample(sample.first, sample.second);
        std::cout << sample.first << ": functions " << run.FunctionsRebuilt << "/" << run.Functions
                  << ", states " << run.StatesRebuilt << "/" << run.States
                  << ", lines calling unresolved natives " << run.Unresolved << "\n";
        for (const std::string& failure : run.Failures)
            std::cout << "  " << failure << "\n";
        // The sample's name is added to a failure message.
        EXPECT_TRUE(run.Failures.empty()) << sample.first;
        // Core's own natives, and those Core gives the others, all resolve.
        if (std::string(sample.first).find("Core") != std::string::npos)
        {
            EXPECT_EQ(run.Unresolved, 0u) << sample.first;
        }
    }
}

// A package's natives and enum types are found in the packages its imports come from, through a
// resolver over a folder. Without one, they are found only in the package itself.
TEST_F(CodeDecompilerTest, NativesAndEnumsComeFromThePackagesImportsComeFrom)
{
    TempDir dir;
    {
        // Core: class Object with native(146) operator(20) int + (int A, int B).
        PackageWriter w;
        PackageBuilder b(w);
        const int32_t core = b.ImportPackage("Core");
        const int32_t function = b.ImportClass(core, "Function");
        const int32_t intProperty = b.ImportClass(core, "IntProperty");
        const int32_t object = b.Export("Object").Flags(PackageBuilder::Standalone);
        // The index the native function will get. Its parameters follow it as add+1, add+2 and
        // add+3, so Children names add+1, the first of them.
        const int32_t add = static_cast<int32_t>(w.Exports.size()) + 1;
        std::vector<uint8_t> bytes = {0, 0, 0, 0};
        PackageWriter::PutCompact(bytes, add + 1);
        PackageWriter::PutCompact(bytes, b.Name("+"));
        for (uint32_t field : {0u, 0xFFFFFFFFu, 0u})
            PackageWriter::Put32(bytes, field);
        // The native's number and its precedence, 146 and 20, as the table expects to read them
        // back.
        PackageWriter::Put16(bytes, 146);
        bytes.push_back(20);
        PackageWriter::Put32(bytes, 0x1000 | 0x400 | 0x2000 | 0x1);
        w.Export(TestExport().Named(b.Name("Add_IntInt")).OfClass(function).In(object), bytes);
        const char* parameters[] = {"A", "B", "ReturnValue"};
        for (int i = 0; i < 3; ++i)
        {
            std::vector<uint8_t> parameter = {0, 0};
            // Each parameter names the next one as its link: A names add+2 (B), B names add+3
            // (ReturnValue), and ReturnValue ends the chain with 0.
            PackageWriter::PutCompact(parameter, i < 2 ? add + 2 + i : 0);
            PackageWriter::Put32(parameter, 1);
            // ReturnValue gets a flag A and B lack. Three properties are chained, yet the table is
            // expected to count 2 parameters.
            PackageWriter::Put32(parameter, i < 2 ? 0x80 : 0x80 | 0x400);
            parameter.push_back(0);
            w.Export(TestExport().Named(b.Name(parameters[i])).OfClass(intProperty).In(add),
                     parameter);
        }
        // enum EDir {D_Up, D_Down}; var EDir Dir;
        const int32_t enumClass = b.ImportClass(core, "Enum");
        const int32_t byteProperty = b.ImportClass(core, "ByteProperty");
        std::vector<uint8_t> enumBytes = {0, 0, 0, 2};
        PackageWriter::PutCompact(enumBytes, b.Name("D_Up"));
        PackageWriter::PutCompact(enumBytes, b.Name("D_Down"));
        const int32_t eDir =
            w.Export(TestExport().Named(b.Name("EDir")).OfClass(enumClass).In(object), enumBytes);
        std::vector<uint8_t> dirBytes = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        PackageWriter::PutCompact(dirBytes, eDir);
        w.Export(TestExport().Named(b.Name("Dir")).OfClass(byteProperty).In(object), dirBytes);
        w.Write(dir.File("Core.u"));
    }
    // The import index of Core's Dir variable, used as the variable token's object below.
    int32_t dirImport = 0;
    {
        PackageWriter w;
        PackageBuilder b(w);
        const int32_t object = b.ImportClass(b.ImportPackage("Core"), "Object");
        dirImport = b.ImportObject("Core", "ByteProperty", object, "Dir");
        // No file in the folder provides Engine, so the table built through the resolver reports
        // it as missing.
        b.ImportClass(b.ImportPackage("Engine"), "Actor");
        w.Write(dir.File("User.u"));
    }

    pkgPackage core;
    core.OpenFile(dir.File("Core.u"));
    // Core's own table finds its native with no resolver.
    const pkgNativeTable alone(core, nullptr);
    ASSERT_NE(alone.Find(146), nullptr);

    pkgPackage user;
    user.OpenFile(dir.File("User.u"));
    // User has no natives of its own, so without a resolver it finds none.
    EXPECT_EQ(pkgNativeTable(user, nullptr).Find(146), nullptr);
    pkgResolver resolver(nullptr);
    resolver.AddFolder(dir.Path(), false);
    const pkgNativeTable natives(user, &resolver);
    const pkgNativeFunction* add = natives.Find(146);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->Name, "Add_IntInt");
    EXPECT_EQ(add->FriendlyName, "+");
    EXPECT_EQ(add->OperatorPrecedence, 20);
    EXPECT_EQ(add->Parameters, 2);
    EXPECT_EQ(add->FunctionFlags, 0x1000u | 0x400 | 0x2000 | 0x1);
    // Only 146 is defined, so 147 stays unknown.
    EXPECT_EQ(natives.Find(147), nullptr);
    // Found by this all-lowercase path, though the package's names use other case.
    EXPECT_NE(natives.FindFunction("core.object.add_intint"), nullptr);
    EXPECT_EQ(natives.Missing(), "Engine");

    // Dir = 1; Dir == 0, with Dir a variable of Core's Object.
    Tk dirVariable = Make(K::InstanceVariable);
    dirVariable.Token.Object = dirImport;
    Tk one = Make(K::ByteConst);
    one.Token.Int = 1;
    const pkgScriptCode code =
        Code({Make(K::Let, {dirVariable, one}), Make(K::Let, {dirVariable, Make(K::ByteConst)})});
    const pkgCodeDecompiler decompiler(user, natives);
    std::string text;
    EXPECT_TRUE(decompiler.ExpressionAt(code, 0, text));
    EXPECT_EQ(text, "Dir = D_Down");
    // The second statement's expression is found by its starting memory offset.
    EXPECT_TRUE(decompiler.ExpressionAt(code, code.Tokens[code.Statements[1]].Memory, text));
    EXPECT_EQ(text, "Dir = D_Up");
}
