#include "package/pkgCodeDecompiler.h"

#include "package/pkgExpressionWriter.h"
#include "package/pkgNativeTable.h"
#include "package/pkgPackage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>

namespace
{
// Blocks nest no deeper than this in real code; deeper ones are refused
// rather than followed.
constexpr int MaxBlockDepth = 200;
// The PropertyFlags bit that Statements tests to find the owner's return parameter.
constexpr uint32_t PropertyReturnParm = 0x400;
// A Case token whose Offset holds this value is the default case, which ends the chain of cases
// that Switch walks.
constexpr uint32_t DefaultCase = 0xFFFF;

// Formats value as uppercase hex with a 0x prefix, for error messages; for example, 255 gives
// "0xFF".
std::string Hex(uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Statements of one code block turned into lines: the jumps matched to
// the constructs the compiler makes of them, the rest written as gotos.
class StatementBuilder
{
public:
    // Keeps references only, so code, writer and package must outlive the builder. stateCode makes
    // a trailing Stop, rather than a Return, the statement left out. returnEnum is passed to the
    // writer so that returned values print as enum names.
    StatementBuilder(const pkgScriptCode& code, pkgExpressionWriter& writer, bool stateCode,
                     int32_t returnEnum, const pkgPackage& package)
        : m_code(code), m_tokens(code.Tokens), m_writer(writer), m_stateCode(stateCode),
          m_returnEnum(returnEnum), m_package(package)
    {
    }

    // Fills lines and returns true, or sets error and returns false. It appends to the members, so
    // each builder is run once.
    bool Run(std::vector<std::string>& lines, std::string& error);

private:
    // One output line before indentation is applied. A Goto of 0 or more later gets "goto LabelN;"
    // appended by PlaceLabels.
    struct Line
    {
        int Indent = 0;
        std::string Text;
        int64_t Goto = -1; // memory offset whose label ends the line
    };
    // An enclosing construct, given by memory offsets: a jump to Break is written as break, and a
    // jump to Continue or ContinueToo as continue. Entries for a switch set only Break.
    struct Loop
    {
        uint32_t Break = 0;
        uint32_t Continue = 0;
        uint32_t ContinueToo = 0; // another offset a continue may jump to
        bool Switch = false;
    };

    // Precondition: statement is below the statement count.
    const pkgToken& At(size_t statement) const { return m_tokens[m_statements[statement]]; }
    // One past the last statement maps to ScriptSize, so a jump to the code's end still has a
    // statement index.
    uint32_t MemoryOf(size_t statement) const
    {
        return statement < m_statements.size() ? At(statement).Memory : m_code.ScriptSize;
    }
    // The statement that begins at memory (the statement count for the
    // code's end). The statements' offsets rise (Run checks it).
    bool Find(uint32_t memory, size_t& statement) const
    {
        // A binary search over the statements' memory offsets, which is valid only because Run has
        // checked that they rise.
        const auto found = std::lower_bound(m_statements.begin(), m_statements.end(), memory,
                                            [this](uint32_t token, uint32_t at)
                                            { return m_tokens[token].Memory < at; });
        if (found != m_statements.end() && m_tokens[*found].Memory == memory)
        {
            statement = static_cast<size_t>(found - m_statements.begin());
            return true;
        }
        // With no exact match, statement becomes the count, and success means only that memory is
        // the code's end.
        statement = m_statements.size();
        return memory == m_code.ScriptSize;
    }
    // Records why, naming the token kind and its file and memory offsets. It always returns false,
    // so callers can return its result directly.
    bool Fail(size_t statement, const std::string& why)
    {
        const pkgToken& token = At(statement);
        m_error = why + " (" + pkgTokenName(token.Kind) + " at file offset " + Hex(token.File) +
                  ", memory " + Hex(token.Memory) + ")";
        return false;
    }
    // Only a statement's first line is recorded in m_lineOf, so a label aimed at it goes before
    // all of its lines.
    void Emit(int indent, std::string text, size_t statement, int64_t gotoTarget = -1)
    {
        if (statement < m_lineOf.size() && m_lineOf[statement] < 0)
            m_lineOf[statement] = static_cast<int64_t>(m_lines.size());
        m_lines.push_back({indent, std::move(text), gotoTarget});
    }
    // A statement that writes nothing maps to the next line to be written, so that a goto aimed at
    // it labels that line.
    void Skip(size_t statement)
    {
        if (m_lineOf[statement] < 0)
            m_lineOf[statement] = static_cast<int64_t>(m_lines.size());
    }
    // The writer's error replaces m_error on failure, so the message of the step that failed is
    // the one reported.
    bool Expression(uint32_t token, std::string& text, int32_t enumObject = 0)
    {
        std::string error;
        if (m_writer.Write(token, text, error, enumObject))
            return true;
        m_error = error;
        return false;
    }
    // Writes the statement's single operand; a statement with no operands, or with several, fails
    // with the count it has.
    bool Operand(size_t statement, std::string& text, int32_t enumObject = 0)
    {
        const std::vector<uint32_t> operands = m_writer.Operands(m_statements[statement]);
        if (operands.size() != 1)
            return Fail(statement, "the statement has " + std::to_string(operands.size()) +
                                       " operands, not 1");
        return Expression(operands[0], text, enumObject);
    }
    // The kinds that never write a line; Run looks past them to find the last statement that does.
    bool Ignorable(size_t statement) const
    {
        switch (At(statement).Kind)
        {
        case pkgTokenKind::Nothing:
        case pkgTokenKind::LabelTable:
        case pkgTokenKind::EndOfScript:
        case pkgTokenKind::DebugInfo:
        case pkgTokenKind::NativeParm:
            return true;
        default:
            return false;
        }
    }
    // The farthest JumpIfNot in [from, end) that jumps back to from: the
    // end of a do/until loop starting there.
    bool DoLoopEnd(size_t from, size_t end, size_t& until) const;
    // Whether every jump to memory comes from a statement in [first, last).
    bool JumpsFromWithin(uint32_t memory, size_t first, size_t last) const;
    // Looks through a BoolVariable wrapper that has a child to the local or instance variable
    // inside it.
    uint32_t VariableOf(uint32_t token) const;
    // Whether the expression rooted at token reads the given property anywhere in its tokens.
    bool Mentions(uint32_t token, uint32_t variable) const;

    // Writes the statements in [begin, end); depth counts how far the blocks nest.
    bool Block(size_t begin, size_t end, int indent, int depth);
    bool Nested(size_t begin, size_t end, int indent, int depth, const Loop* loop);
    bool Statement(size_t& s, size_t begin, size_t end, int indent, int depth);
    bool ElseIf(size_t from, size_t end, size_t& target) const;
    bool IfOrLoop(size_t& s, size_t begin, size_t end, int indent, int depth);
    bool Switch(size_t& s, size_t end, int indent, int depth);
    bool Foreach(size_t& s, size_t end, int indent, int depth);
    bool JumpStatement(size_t s, int indent);
    // Whether a jump to target is a break or continue of the loops around.
    bool LoopJump(uint32_t target) const;
    void Labels(size_t s, int indent);
    bool PlaceLabels();

    const pkgScriptCode& m_code;
    const std::vector<pkgToken>& m_tokens;
    pkgExpressionWriter& m_writer;
    bool m_stateCode;
    int32_t m_returnEnum;
    const pkgPackage& m_package;

    std::vector<uint32_t> m_statements;
    // Keyed by target memory offset; the values are statement indices.
    std::map<uint32_t, std::vector<size_t>> m_jumpsTo; // Jump and JumpIfNot sources
    // State labels keyed by memory offset; the map allows several labels at one offset.
    std::multimap<uint32_t, std::string> m_stateLabels;
    // Offsets whose state labels are already written. PlaceLabels fails for any label whose offset
    // is missing here.
    std::set<uint32_t> m_labelsWritten;
    // The enclosing loops and switches, innermost last. Nested and Switch push and pop their
    // entries.
    std::vector<Loop> m_loops;
    std::vector<Line> m_lines;
    std::vector<int64_t> m_lineOf; // the first line of each statement, or -1
    // Targets of the jumps written as gotos. PlaceLabels names them from 1 upward in order of
    // rising offset.
    std::set<uint32_t> m_gotos;
    size_t m_omitted = SIZE_MAX; // the implicit return or stop left out
    std::string m_error;
};

bool StatementBuilder::DoLoopEnd(size_t from, size_t end, size_t& until) const
{
    // A do/until loop ends with a JumpIfNot that jumps back to the memory offset of its first
    // statement.
    const auto found = m_jumpsTo.find(MemoryOf(from));
    if (found == m_jumpsTo.end())
        return false;
    bool any = false;
    // The farthest source wins, so that an outer loop is matched before an inner one starting at
    // the same statement. For example, sources 3 and 7 in [from, end) give until = 7, and the
    // nested body [from, 7) then finds 3.
    for (size_t source : found->second)
        if (source >= from && source < end && At(source).Kind == pkgTokenKind::JumpIfNot &&
            (!any || source > until))
        {
            until = source;
            any = true;
        }
    return any;
}

bool StatementBuilder::JumpsFromWithin(uint32_t memory, size_t first, size_t last) const
{
    const auto found = m_jumpsTo.find(memory);
    if (found != m_jumpsTo.end())
        for (size_t source : found->second)
            if (source < first || source >= last)
                return false;
    // A state label at memory can be reached from any goto, so it counts as a jump from outside
    // the range.
    return m_stateLabels.find(memory) == m_stateLabels.end();
}

// The property a plain variable token reads, or 0.
uint32_t StatementBuilder::VariableOf(uint32_t token) const
{
    // A wrapper's child is the next token while token + 1 is below the wrapper's End.
    while (token < m_tokens.size() && m_tokens[token].Kind == pkgTokenKind::BoolVariable &&
           token + 1 < m_tokens[token].End)
        ++token;
    if (token >= m_tokens.size())
        return 0;
    const pkgToken& t = m_tokens[token];
    // Object is the property reference the variable token reads.
    if (t.Kind == pkgTokenKind::LocalVariable || t.Kind == pkgTokenKind::InstanceVariable)
        return static_cast<uint32_t>(t.Object);
    return 0;
}

bool StatementBuilder::Mentions(uint32_t token, uint32_t variable) const
{
    // Tokens up to End make up the subtree rooted at token, so the scan covers the whole
    // expression.
    for (uint32_t at = token; at < m_tokens[token].End && at < m_tokens.size(); ++at)
        if ((m_tokens[at].Kind == pkgTokenKind::LocalVariable ||
             m_tokens[at].Kind == pkgTokenKind::InstanceVariable) &&
            static_cast<uint32_t>(m_tokens[at].Object) == variable)
            return true;
    return false;
}

void StatementBuilder::Labels(size_t s, int indent)
{
    const uint32_t memory = MemoryOf(s);
    // Each offset's labels are written once, even when the same statement is visited twice, as
    // else if does at the line with Labels(target, indent + 1).
    if (m_labelsWritten.count(memory))
        return;
    const auto range = m_stateLabels.equal_range(memory);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (m_lineOf[s] < 0)
            m_lineOf[s] = static_cast<int64_t>(m_lines.size());
        // Labels sit one level to the left of the statement they name.
        m_lines.push_back({indent > 0 ? indent - 1 : 0, it->second + ":", -1});
        m_labelsWritten.insert(memory);
    }
}

bool StatementBuilder::Nested(size_t begin, size_t end, int indent, int depth, const Loop* loop)
{
    // The loop stays on the stack only while its body is written, so the jumps inside see it. It
    // is popped even when the body fails.
    m_lines.push_back({indent, "{", -1});
    if (loop)
        m_loops.push_back(*loop);
    const bool ok = Block(begin, end, indent + 1, depth + 1);
    if (loop)
        m_loops.pop_back();
    m_lines.push_back({indent, "}", -1});
    return ok;
}

bool StatementBuilder::Block(size_t begin, size_t end, int indent, int depth)
{
    // Refuses nesting deeper than the limit, so that malformed jumps cannot recurse without bound.
    if (depth > MaxBlockDepth)
    {
        m_error = "blocks nest deeper than " + std::to_string(MaxBlockDepth);
        return false;
    }
    // Statement moves s past one statement or a whole construct, so the loop ends once s reaches
    // end.
    for (size_t s = begin; s < end;)
        if (!Statement(s, begin, end, indent, depth))
            return false;
    return true;
}

bool StatementBuilder::Statement(size_t& s, size_t begin, size_t end, int indent, int depth)
{
    // Labels come first, so that they precede whatever construct begins at s.
    Labels(s, indent);
    size_t until = 0;
    // Checked before the kind, because a do loop's first statement may be of any kind, including a
    // JumpIfNot.
    if (DoLoopEnd(s, end, until))
    {
        std::string condition;
        if (!Operand(until, condition))
            return false;
        Emit(indent, "do", s);
        // The body starts at s too: a loop of its own starting there ends
        // before this one's until.
        const Loop loop{MemoryOf(until + 1), MemoryOf(until), 0, false};
        // The body [s, until) leaves this JumpIfNot out, so DoLoopEnd in the nested call can only
        // find inner loops.
        if (!Nested(s, until, indent, depth, &loop))
            return false;
        Emit(indent, "until (" + condition + ");", until);
        s = until + 1;
        return true;
    }
    const pkgToken& token = At(s);
    std::string text;
    switch (token.Kind)
    {
    case pkgTokenKind::JumpIfNot:
        return IfOrLoop(s, begin, end, indent, depth);
    case pkgTokenKind::Switch:
        return Switch(s, end, indent, depth);
    case pkgTokenKind::Iterator:
        return Foreach(s, end, indent, depth);
    case pkgTokenKind::Jump:
        if (!JumpStatement(s, indent))
            return false;
        ++s;
        return true;
    case pkgTokenKind::Nothing:
    case pkgTokenKind::LabelTable:
    case pkgTokenKind::EndOfScript:
    case pkgTokenKind::DebugInfo:
    case pkgTokenKind::NativeParm: // a native function's parameters
        Skip(s++);
        return true;
    // Any run of pops must lead to a Return. The pops write nothing, since the return leaves the
    // loops anyway.
    case pkgTokenKind::IteratorPop:
    {
        // A return inside foreach loops pops each of them first.
        size_t next = s + 1;
        while (next < m_statements.size() && At(next).Kind == pkgTokenKind::IteratorPop)
            ++next;
        if (next >= m_statements.size() || At(next).Kind != pkgTokenKind::Return)
            return Fail(s, "an iterator is left outside a foreach's end or a return");
        Skip(s++);
        return true;
    }
    case pkgTokenKind::Return:
    {
        // The trailing implicit return writes no line; PlaceLabels writes it only if a goto lands
        // on it.
        if (s == m_omitted)
        {
            ++s;
            return true;
        }
        // With returnEnum, a returned byte prints as its enum name. An empty operand text gives a
        // plain "return;".
        if (!Operand(s, text, m_returnEnum))
            return false;
        Emit(indent, text.empty() ? "return;" : "return " + text + ";", s);
        ++s;
        return true;
    }
    case pkgTokenKind::Stop:
        if (s != m_omitted)
            Emit(indent, "stop;", s);
        ++s;
        return true;
    case pkgTokenKind::Assert:
        if (!Operand(s, text))
            return false;
        Emit(indent, "assert(" + text + ");", s);
        ++s;
        return true;
    case pkgTokenKind::GotoLabel:
        if (!Operand(s, text))
            return false;
        Emit(indent, "goto " + text + ";", s);
        ++s;
        return true;
    // Switch consumes every case of its chain, so a case reached here belongs to no switch.
    case pkgTokenKind::Case:
        return Fail(s, "a case outside its switch");
    case pkgTokenKind::IteratorNext:
        return Fail(s, "the end of a foreach outside it");
    default:
        // Any other statement is an expression written as it stands, ended with a semicolon.
        if (!Expression(m_statements[s], text))
            return false;
        Emit(indent, text + ";", s);
        ++s;
        return true;
    }
}

// Whether [from, end) is one if statement (with or without else) that ends
// exactly at end: it is then written as "else if". target is its
// JumpIfNot's target.
bool StatementBuilder::ElseIf(size_t from, size_t end, size_t& target) const
{
    if (from >= end || At(from).Kind != pkgTokenKind::JumpIfNot ||
        m_stateLabels.count(MemoryOf(from)))
        return false;
    size_t until = 0;
    if (DoLoopEnd(from, end, until))
        return false;
    if (!Find(At(from).Offset, target) || target <= from || target > end)
        return false;
    const pkgToken& last = At(target - 1);
    // A jump back to from closing the range makes it a while loop, not an if.
    if (target - 1 > from && last.Kind == pkgTokenKind::Jump && last.Offset == MemoryOf(from))
        return false; // a while loop
    if (target == end)
        return true;
    // Otherwise the if must end at end through its own else: the then-part's last jump skips
    // exactly to end.
    return target - 1 > from && last.Kind == pkgTokenKind::Jump && last.Offset == MemoryOf(end);
}

bool StatementBuilder::IfOrLoop(size_t& s, size_t begin, size_t end, int indent, int depth)
{
    // Three outcomes: a goto for a jump that fits no construct, a for or while loop, or an if
    // chain.
    const pkgToken& token = At(s);
    std::string condition;
    if (!Operand(s, condition))
        return false;
    size_t target = 0;
    if (!Find(token.Offset, target))
        return Fail(s, "the jump's target " + Hex(token.Offset) + " starts no statement");
    // A jump backwards or out of the block cannot close an if or a loop, so it is written as a
    // conditional goto.
    if (target <= s || target > end)
    {
        // A jump out of its block or backwards: no construct fits.
        Emit(indent, "if (!(" + condition + ")) ", s, token.Offset);
        m_gotos.insert(token.Offset);
        ++s;
        return true;
    }

    const size_t last = target - 1;
    const pkgToken& lastToken = At(last);
    // A loop's body ends with a Jump back to this JumpIfNot, and the JumpIfNot exits to the
    // statement after that Jump.
    if (last > s && lastToken.Kind == pkgTokenKind::Jump && lastToken.Offset == token.Memory)
    {
        // A loop: for where the statement before sets the variable the
        // condition tests and the body's last statement steps it.
        const std::vector<uint32_t> initOperands =
            s > begin ? m_writer.Operands(m_statements[s - 1]) : std::vector<uint32_t>();
        const pkgTokenKind initKind = s > begin ? At(s - 1).Kind : pkgTokenKind::Nothing;
        const uint32_t variable =
            (initKind == pkgTokenKind::Let || initKind == pkgTokenKind::LetBool) &&
                    initOperands.size() == 2
                ? VariableOf(initOperands[0])
                : 0;
        const size_t step = last - 1;
        // A for loop needs four things. The init's line must be the last line written, so that it
        // can be taken back. The condition must read the variable. Only the closing jump may
        // return to the condition. Every jump to the step must come from the body.
        bool isFor = variable != 0 && step > s && !m_lines.empty() &&
                     m_lineOf[s - 1] == static_cast<int64_t>(m_lines.size()) - 1 &&
                     Mentions(m_statements[s], variable) &&
                     JumpsFromWithin(token.Memory, last, last + 1) &&
                     JumpsFromWithin(MemoryOf(step), s + 1, step);
        if (isFor)
        {
            const pkgTokenKind stepKind = At(step).Kind;
            const std::vector<uint32_t> stepOperands = m_writer.Operands(m_statements[step]);
            // The step changes the variable from its own value (I++,
            // I += 2, P = P.Next), and the loop has a body besides; other
            // shapes read as the while loops they mostly were.
            isFor = step > s + 1 && !stepOperands.empty() &&
                    VariableOf(stepOperands[0]) == variable &&
                    (stepKind == pkgTokenKind::NativeFunction ||
                     ((stepKind == pkgTokenKind::Let || stepKind == pkgTokenKind::LetBool) &&
                      stepOperands.size() == 2 && Mentions(stepOperands[1], variable)));
        }
        if (isFor)
        {
            std::string init, increment;
            if (!Expression(m_statements[s - 1], init) ||
                !Expression(m_statements[step], increment))
                return false;
            // Removes the init line that was already written. The for line takes its index, so
            // m_lineOf[s - 1] stays right, and s maps to the same line.
            m_lines.pop_back();
            Emit(indent, "for (" + init + "; " + condition + "; " + increment + ")", s - 1);
            m_lineOf[s] = m_lineOf[s - 1];
            // In a for loop, a continue goes to the step.
            const Loop loop{MemoryOf(target), MemoryOf(step), 0, false};
            if (!Nested(s + 1, step, indent, depth, &loop))
                return false;
        }
        else
        {
            Emit(indent, "while (" + condition + ")", s);
            // In a while loop, a continue may target either the condition or the closing jump back
            // to it.
            const Loop loop{MemoryOf(target), token.Memory, lastToken.Memory, false};
            if (!Nested(s + 1, last, indent, depth, &loop))
                return false;
        }
        s = target;
        return true;
    }

    // if, and else where the then-part ends with a jump forward within the
    // block over a non-empty else-part.
    Emit(indent, "if (" + condition + ")", s);
    // from is the JumpIfNot of the branch being written; else if moves it along the chain.
    size_t from = s;
    for (;;)
    {
        const pkgToken& jump = At(target - 1);
        size_t elseEnd = 0;
        // An else exists when the then-part ends with a forward jump to a later statement within
        // the block. A then-part that is only a break or continue stays a plain if.
        const bool hasElse = target - 1 > from && jump.Kind == pkgTokenKind::Jump &&
                             jump.Offset > jump.Memory && Find(jump.Offset, elseEnd) &&
                             elseEnd <= end && elseEnd > target &&
                             !(target - 1 == from + 1 && LoopJump(jump.Offset));
        if (!hasElse)
        {
            if (!Nested(from + 1, target, indent, depth, nullptr))
                return false;
            s = target;
            return true;
        }
        if (!Nested(from + 1, target - 1, indent, depth, nullptr))
            return false;
        // The jump over the else part writes nothing.
        Skip(target - 1);
        size_t next = 0;
        // An else part that is exactly one if chain is written as else if, without a further level
        // of braces.
        if (ElseIf(target, elseEnd, next))
        {
            std::string nextCondition;
            // Written at indent + 1, so that the labels land at indent, beside the else if.
            Labels(target, indent + 1);
            if (!Operand(target, nextCondition))
                return false;
            Emit(indent, "else if (" + nextCondition + ")", target);
            from = target;
            target = next;
            // The chain ends when the branch's target is the end of the whole else part.
            if (target == elseEnd)
            {
                if (!Nested(from + 1, target, indent, depth, nullptr))
                    return false;
                s = target;
                return true;
            }
            continue;
        }
        // Any other else part is written in full inside its own braces.
        m_lines.push_back({indent, "else", -1});
        if (!Nested(target, elseEnd, indent, depth, nullptr))
            return false;
        s = elseEnd;
        return true;
    }
}

bool StatementBuilder::Switch(size_t& s, size_t end, int indent, int depth)
{
    const std::vector<uint32_t> operands = m_writer.Operands(m_statements[s]);
    if (operands.size() != 1)
        return Fail(s, "a switch without its value");
    std::string value;
    if (!Expression(operands[0], value))
        return false;
    // Case values of a switch over an enum are written as the enum's names.
    const int32_t enumObject = m_writer.EnumOf(operands[0]);

    // The cases, each pointing at the next, up to the one default.
    std::vector<size_t> cases;
    // Each case's Offset points to the next case, which must be later in the block. The chain ends
    // at the case whose Offset is DefaultCase.
    for (size_t at = s + 1;;)
    {
        if (at >= end || At(at).Kind != pkgTokenKind::Case)
            return Fail(s, "the switch's cases do not follow one another");
        cases.push_back(at);
        const uint32_t next = At(at).Offset;
        if (next == DefaultCase)
            break;
        size_t following = 0;
        if (!Find(next, following) || following <= at || following >= end)
            return Fail(at, "the case's next case " + Hex(next) + " is not a later case");
        at = following;
    }

    // The end: where the breaks before the default jump to, past it;
    // without any, just after the default (code after a switch without
    // breaks runs the same as inside its default).
    const size_t defaultCase = cases.back();
    // Take cases at 2, 5 and a default at 8. A break at 4 jumping to statement 11 makes switchEnd
    // 11, so statements 9 and 10 form the default's body.
    size_t switchEnd = defaultCase + 1;
    bool found = false;
    for (size_t at = s + 1; at < defaultCase; ++at)
    {
        size_t target = 0;
        if (At(at).Kind == pkgTokenKind::Jump && At(at).Offset > MemoryOf(defaultCase) &&
            Find(At(at).Offset, target) && target <= end && (!found || target > switchEnd))
        {
            switchEnd = target;
            found = true;
        }
    }

    Emit(indent, "switch (" + value + ")", s);
    m_lines.push_back({indent, "{", -1});
    // Switch = true gives breaks a target, while continues look past this entry to the enclosing
    // loop.
    const Loop loop{MemoryOf(switchEnd), 0, 0, true};
    m_loops.push_back(loop);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const size_t at = cases[i];
        const size_t bodyEnd = i + 1 < cases.size() ? cases[i + 1] : switchEnd;
        Labels(at, indent + 2);
        if (At(at).Offset == DefaultCase)
        {
            // An empty default that is the last case is left out.
            if (at + 1 == bodyEnd)
            {
                Skip(at);
                continue;
            }
            Emit(indent + 1, "default:", at);
        }
        else
        {
            const std::vector<uint32_t> caseOperands = m_writer.Operands(m_statements[at]);
            if (caseOperands.size() != 1)
            {
                // Nested is not used here, so each failure must pop the switch's entry itself.
                m_loops.pop_back();
                return Fail(at, "a case without its value");
            }
            std::string caseValue;
            if (!Expression(caseOperands[0], caseValue, enumObject))
            {
                m_loops.pop_back();
                return false;
            }
            Emit(indent + 1, "case " + caseValue + ":", at);
        }
        // Case bodies are written without braces, two levels in from the switch.
        if (!Block(at + 1, bodyEnd, indent + 2, depth + 1))
        {
            m_loops.pop_back();
            return false;
        }
    }
    m_loops.pop_back();
    m_lines.push_back({indent, "}", -1});
    s = switchEnd;
    return true;
}

bool StatementBuilder::Foreach(size_t& s, size_t end, int indent, int depth)
{
    std::string call;
    if (!Operand(s, call))
        return false;
    size_t pop = 0;
    // The foreach's Offset points at its IteratorPop, which must directly follow the IteratorNext
    // that closes the body.
    if (!Find(At(s).Offset, pop) || pop <= s + 1 || pop >= end ||
        At(pop).Kind != pkgTokenKind::IteratorPop || At(pop - 1).Kind != pkgTokenKind::IteratorNext)
        return Fail(s, "the foreach does not end with its next and pop at " + Hex(At(s).Offset));
    Emit(indent, "foreach " + call, s);
    // A break goes to the pop, and a continue goes to the next.
    const Loop loop{MemoryOf(pop), MemoryOf(pop - 1), 0, false};
    if (!Nested(s + 1, pop - 1, indent, depth, &loop))
        return false;
    // Moves past the next and the pop, which write nothing of their own.
    s = pop + 1;
    return true;
}

// Applies the same test as JumpStatement, but writes nothing.
bool StatementBuilder::LoopJump(uint32_t target) const
{
    if (!m_loops.empty() && m_loops.back().Break == target)
        return true;
    // Only the innermost loop that is not a switch is a continue target.
    for (auto loop = m_loops.rbegin(); loop != m_loops.rend(); ++loop)
        if (!loop->Switch)
            return loop->Continue == target || (loop->ContinueToo && loop->ContinueToo == target);
    return false;
}

bool StatementBuilder::JumpStatement(size_t s, int indent)
{
    // A jump becomes a break, a continue, nothing if it goes to the next statement, or else a
    // goto.
    const uint32_t target = At(s).Offset;
    if (!m_loops.empty() && m_loops.back().Break == target)
    {
        Emit(indent, "break;", s);
        return true;
    }
    for (auto loop = m_loops.rbegin(); loop != m_loops.rend(); ++loop)
        if (!loop->Switch)
        {
            if (loop->Continue == target || (loop->ContinueToo && loop->ContinueToo == target))
            {
                Emit(indent, "continue;", s);
                return true;
            }
            break;
        }
    size_t statement = 0;
    if (!Find(target, statement))
        return Fail(s, "the jump's target " + Hex(target) + " starts no statement");
    if (statement == s + 1)
    {
        Skip(s); // a jump to the next statement does nothing
        return true;
    }
    // The empty text gets "goto LabelN;" appended by PlaceLabels.
    Emit(indent, "", s, target);
    m_gotos.insert(target);
    return true;
}

// Checks that every state label was written, then names the goto targets and inserts their labels.
bool StatementBuilder::PlaceLabels()
{
    for (const auto& label : m_stateLabels)
        if (!m_labelsWritten.count(label.first))
        {
            m_error = "label " + label.second + " at memory " + Hex(label.first) +
                      " lies inside a construct";
            return false;
        }
    std::map<uint32_t, std::string> names;
    // In C++17 the right side is evaluated before names[target] inserts, so the first name is
    // Label1.
    for (uint32_t target : m_gotos)
        names[target] = "Label" + std::to_string(names.size() + 1);
    std::vector<std::pair<size_t, Line>> inserts;
    for (const auto& name : names)
    {
        size_t statement = 0;
        if (!Find(name.first, statement))
        {
            m_error = "a jump's target " + Hex(name.first) + " starts no statement";
            return false;
        }
        // The implicit return or stop is written at the end after all, so that its label has a
        // statement to name.
        if (statement == m_omitted)
        {
            // The implied return or stop is written after all, for its label.
            m_lines.push_back({0, name.second + ":", -1});
            m_lines.push_back(
                {0, At(statement).Kind == pkgTokenKind::Stop ? "stop;" : "return;", -1});
            continue;
        }
        // A jump to the code's end gets a label as the last line.
        if (statement == m_statements.size())
        {
            m_lines.push_back({0, name.second + ":", -1});
            continue;
        }
        const int64_t line = m_lineOf[statement];
        if (line < 0)
        {
            m_error = "a jump at memory " + Hex(name.first) + " lands inside a construct";
            return false;
        }
        // A label takes the indent of the line it precedes.
        const int indent = static_cast<size_t>(line) < m_lines.size()
                               ? m_lines[static_cast<size_t>(line)].Indent
                               : 0;
        inserts.push_back({static_cast<size_t>(line), {indent, name.second + ":", -1}});
    }
    // Gotos are finished before the inserts, while each Goto line is still the line it was when it
    // was written.
    for (Line& line : m_lines)
        if (line.Goto >= 0)
            line.Text += "goto " + names[static_cast<uint32_t>(line.Goto)] + ";";
    // Inserting from the highest line down keeps the lower insert positions valid.
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& insert : inserts)
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insert.first),
                       std::move(insert.second));
    return true;
}

bool StatementBuilder::Run(std::vector<std::string>& lines, std::string& error)
{
    // Statement tokens outside the token list are dropped.
    m_statements.reserve(m_code.Statements.size());
    for (uint32_t token : m_code.Statements)
        if (token < m_tokens.size())
            m_statements.push_back(token);
    for (size_t s = 0; s < m_statements.size(); ++s)
    {
        const pkgToken& token = At(s);
        // The offsets must rise strictly; Find's binary search relies on this.
        if (s > 0 && token.Memory <= At(s - 1).Memory)
        {
            Fail(s, "the statement does not follow the one before it in memory");
            error = m_error;
            return false;
        }
        if (token.Kind == pkgTokenKind::Jump || token.Kind == pkgTokenKind::JumpIfNot)
            m_jumpsTo[token.Offset].push_back(s);
    }
    for (const pkgLabel& label : m_code.Labels)
        m_stateLabels.emplace(label.Memory, m_package.GetName(label.Name));
    // The extra entry stands for the code's end.
    m_lineOf.assign(m_statements.size() + 1, -1);

    // The return (or stop) the compiler adds at the end is not written.
    for (size_t s = m_statements.size(); s-- > 0;)
    {
        if (Ignorable(s))
            continue;
        const pkgToken& token = At(s);
        // In functions, only a Return whose sole child is a Nothing token counts, that is, a
        // return with no value.
        if (m_stateCode ? token.Kind == pkgTokenKind::Stop
                        : token.Kind == pkgTokenKind::Return && token.End == m_statements[s] + 2 &&
                              m_statements[s] + 1 < m_tokens.size() &&
                              m_tokens[m_statements[s] + 1].Kind == pkgTokenKind::Nothing)
            m_omitted = s;
        break;
    }

    if (!Block(0, m_statements.size(), 0, 0) || !PlaceLabels())
    {
        error = m_error;
        return false;
    }
    // Each line's text moves out, so that the lines are not held twice.
    lines.clear();
    lines.reserve(m_lines.size());
    for (Line& line : m_lines)
    {
        // Four spaces for each level of indent.
        line.Text.insert(0, static_cast<size_t>(line.Indent) * 4, ' ');
        lines.push_back(std::move(line.Text));
    }
    return true;
}

// The class an object belongs to: the first class among its outers.
int32_t OwnClass(const pkgPackage& package, int32_t reference)
{
    for (int depth = 0; depth < 16 && reference > 0; ++depth)
    {
        const pkgExportItem* item = package.FindExport(reference);
        if (!item)
            return 0;
        if (item->Class.Value == 0)
            return reference;
        reference = item->Package;
    }
    return 0;
}
} // namespace

// Maps the pair of a Function export's outer and its name index to its 1-based reference. emplace
// keeps the first export of any pair that repeats.
pkgCodeDecompiler::pkgCodeDecompiler(const pkgPackage& package, const pkgNativeTable& natives)
    : m_package(package), m_natives(natives)
{
    for (const pkgExportItem& item : package.Exports.Records)
        if (item.Class.Value != 0 && package.GetObjectName(item.Class.Value) == "Function")
            m_functions.emplace(std::make_pair(item.Package, item.ObjectName.Index),
                                static_cast<int32_t>(&item - package.Exports.Records.data()) + 1);
}

// Fills lines with the owner's statements, or clears them and sets error. Code that was not read
// whole fails with its own error, when it has one.
bool pkgCodeDecompiler::Statements(const pkgScriptTree& tree, const pkgScriptObject& owner,
                                   std::vector<std::string>& lines, std::string& error) const
{
    lines.clear();
    const pkgScriptCode& code = owner.Code;
    if (!code.Complete)
    {
        error = code.Error.empty() ? "the code was not read whole" : code.Error;
        return false;
    }
    pkgExpressionWriter writer(m_package, m_natives, code);
    // Export is a 0-based index; the reference to it is one higher.
    const int32_t ownClass = OwnClass(m_package, owner.Export + 1);
    const pkgExportItem* classItem = m_package.FindExport(ownClass);
    writer.SetCaller(ownClass, classItem ? classItem->Super.Value : 0,
                     m_package.GetObjectName(owner.Export + 1), &m_functions);

    // A function returning an enum returns its values by name.
    int32_t returnEnum = 0;
    // Finds the owner's index in the tree by address, then looks through its children. The last
    // byte property with the return flag gives the enum.
    for (size_t i = 0; i < tree.Objects.size() && i < tree.Children.size(); ++i)
        if (&tree.Objects[i] == &owner)
            for (uint32_t field : tree.Children[i])
                if (field < tree.Objects.size())
                {
                    const pkgScriptObject& parm = tree.Objects[field];
                    if (parm.Kind == pkgScriptKind::Property &&
                        (parm.PropertyFlags & PropertyReturnParm) &&
                        parm.Type == pkgScriptType::Byte)
                        returnEnum = parm.Reference;
                }

    // For state code, the trailing Stop is the statement left out; for functions, it is a Return
    // with no value.
    StatementBuilder builder(code, writer, owner.Kind == pkgScriptKind::State, returnEnum,
                             m_package);
    if (!builder.Run(lines, error))
    {
        lines.clear();
        return false;
    }
    return true;
}

// Writes the statement whose token begins at memoryOffset. It returns false with empty text when
// no statement begins there, and the writer's error message is discarded.
bool pkgCodeDecompiler::ExpressionAt(const pkgScriptCode& code, uint32_t memoryOffset,
                                     std::string& text) const
{
    text.clear();
    for (uint32_t token : code.Statements)
        if (token < code.Tokens.size() && code.Tokens[token].Memory == memoryOffset)
        {
            pkgExpressionWriter writer(m_package, m_natives, code);
            std::string error;
            return writer.Write(token, text, error);
        }
    return false;
}
