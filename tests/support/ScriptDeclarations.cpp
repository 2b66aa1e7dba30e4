/*
 * Turns UnrealScript source into comparable declaration strings in two passes. Tokens splits the
 * text into lower-cased words, literals and single-character symbols, dropping layout, comments
 * and '#' directive lines. Parser then walks that list with a single cursor, m_i, pushing one
 * string per declaration into m_out and skipping the bodies and blocks it does not keep. ClassLine
 * sets m_class, which Var compares with categories, so it must run before those vars. Run sorts
 * the output, so the source order of declarations does not matter.
 */
#include "ScriptDeclarations.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace
{
// A '#' starts a directive only as the first non-blank character of a line: spaces leave lineStart
// set, and any other token clears it.
std::vector<std::string> Tokens(const std::string& source)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    const size_t n = source.size();
    bool lineStart = true;
    while (i < n)
    {
        const char c = source[i];
        if (c == '\n')
        {
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
            continue;
        }
        if (lineStart && c == '#') // #exec and other directives
        {
            while (i < n && source[i] != '\n')
                ++i;
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < n && source[i + 1] == '/')
        {
            while (i < n && source[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && source[i + 1] == '*')
        {
            const size_t end = source.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            continue;
        }
        // String and name literals are kept whole, with their quotes and original case. A
        // backslash skips the next character, and an unclosed literal stops at the end of its
        // line.
        if (c == '"' || c == '\'')
        {
            size_t j = i + 1;
            while (j < n && source[j] != c && source[j] != '\n')
                j += source[j] == '\\' ? 2 : 1;
            tokens.push_back(source.substr(i, std::min(j + 1, n) - i));
            i = j + 1;
            continue;
        }
        // Bytes 0x80 and up count as word characters, so non-ASCII text stays in one token. Only a
        // token that starts with a digit may take '.', so "1.5" is one token while "engine.actor"
        // is three.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
            static_cast<unsigned char>(c) >= 0x80)
        {
            size_t j = i;
            while (j < n && (std::isalnum(static_cast<unsigned char>(source[j])) ||
                             source[j] == '_' || static_cast<unsigned char>(source[j]) >= 0x80 ||
                             (std::isdigit(static_cast<unsigned char>(c)) && source[j] == '.')))
                ++j;
            std::string word = source.substr(i, j - i);
            // Lower-casing makes comparisons ignore the case of keywords and names.
            for (char& ch : word)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            tokens.push_back(word);
            i = j;
            continue;
        }
        // Every other character is its own token, so "<=" arrives as "<" then "=", and is joined
        // again only where the parser concatenates tokens.
        tokens.push_back(std::string(1, c));
        ++i;
    }
    return tokens;
}

// A word starts with a letter or '_'. Numbers, literals and symbols are not words, which decides
// spacing in GroupText and how Function splits an operator's name.
bool IsWord(const std::string& token)
{
    return !token.empty() &&
           (std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '_');
}

class Parser
{
public:
    explicit Parser(std::vector<std::string> tokens) : m_t(std::move(tokens)) {}

    std::vector<std::string> Run()
    {
        while (!AtEnd())
            TopLevel();
        std::sort(m_out.begin(), m_out.end());
        return m_out;
    }

private:
    bool AtEnd() const { return m_i >= m_t.size(); }
    // Past the end, both Peek and Next yield an empty string, so lookahead needs no bounds check,
    // but loops must still test AtEnd to stop.
    const std::string& Peek(size_t ahead = 0) const
    {
        static const std::string none;
        return m_i + ahead < m_t.size() ? m_t[m_i + ahead] : none;
    }
    std::string Next() { return AtEnd() ? std::string() : m_t[m_i++]; }

    // Skips a balanced group that starts at the current token (an opener).
    void SkipGroup(const std::string& open, const std::string& close)
    {
        // Depth counts openers, so nested groups are skipped whole. If the current token is not an
        // opener, the first closer already ends the skip.
        int depth = 0;
        while (!AtEnd())
        {
            const std::string token = Next();
            if (token == open)
                ++depth;
            else if (token == close && --depth <= 0)
                return;
        }
    }
    // Consumes tokens up to and including the first one equal to end, or all that remain.
    void SkipTo(const std::string& end)
    {
        while (!AtEnd() && Next() != end)
        {
        }
    }
    // Tokens of a balanced group, without the outer brackets.
    std::string GroupText(const std::string& open, const std::string& close)
    {
        // Only the outermost brackets are dropped; inner ones are kept. A space goes in only when
        // both the text's last character and the new token are words, so ( x , y ) gives "x,y" and
        // ( int x ) gives "int x".
        std::string text;
        int depth = 0;
        while (!AtEnd())
        {
            const std::string token = Next();
            if (token == open && depth++ == 0)
                continue;
            if (token == close && --depth == 0)
                break;
            text +=
                (text.empty() || !IsWord(token) || !IsWord(text.substr(text.size() - 1)) ? ""
                                                                                         : " ") +
                token;
        }
        return text;
    }

    // A type: words joined, package names dropped ("engine.actor" is
    // "actor"), "class" alone is "class<object>".
    std::string Type()
    {
        std::string text;
        int depth = 0;
        // Reads one token, then keeps going while inside angle brackets or while "<" follows. So
        // class < engine . actor > becomes "class<actor>", and string [ 32 ] keeps its length as
        // "string[32]".
        do
        {
            std::string token = Next();
            // A word followed by "." is a package name: both are consumed, and the token after the
            // dot takes their place.
            if (Peek() == "." && IsWord(token))
            {
                Next();
                token = Next();
            }
            if (token == "<")
                ++depth;
            else if (token == ">")
                --depth;
            text += token;
            if (depth == 0 && token == "string" && Peek() == "[")
            {
                while (!AtEnd() && Peek() != "]")
                    text += Next();
                text += Next();
            }
        } while (!AtEnd() && (depth > 0 || Peek() == "<"));
        if (text == "class")
            text = "class<object>";
        return text;
    }

    // Every branch consumes at least one token, which keeps Run's loop moving. Anything
    // unrecognised is read as a possible function or state.
    void TopLevel()
    {
        const std::string& token = Peek();
        if (token == "class")
            ClassLine();
        else if (token == "var")
            Var(m_class, m_out, "");
        else if (token == "const")
            Const(m_out);
        else if (token == "enum")
            Enum(m_out);
        else if (token == "struct")
            Struct(m_out);
        else if (token == "replication" || token == "cpptext" || token == "defaultproperties" ||
                 token == "structdefaultproperties")
        {
            // These blocks hold no declarations, so each is skipped whole, braces included.
            Next();
            SkipGroup("{", "}");
        }
        else if (token == ";")
            Next();
        else
            FunctionOrState("");
    }

    void ClassLine()
    {
        // Consumes "class" and takes the next token as the class name.
        Next();
        std::string line = "class " + Next();
        std::set<std::string> modifiers;
        while (!AtEnd() && Peek() != ";")
        {
            std::string word = Next();
            // Both extends and expands print as " extends ", with any package prefix dropped.
            // within becomes a modifier, so it sorts with the others.
            if (word == "extends" || word == "expands" || word == "within")
            {
                std::string name = Next();
                while (Peek() == ".")
                {
                    Next();
                    name = Next();
                }
                if (word == "within")
                    modifiers.insert("within " + name);
                else
                    line += " extends " + name;
                continue;
            }
            // intrinsic is written as native, and a bare config as config(system), so either
            // spelling compares equal.
            if (word == "intrinsic")
                word = "native";
            if (Peek() == "(")
            {
                // Parenthesised arguments stay with their modifier, while dependson is dropped
                // entirely, arguments and all.
                std::string inside = GroupText("(", ")");
                if (word == "dependson")
                    continue;
                if (word == "hidecategories")
                {
                    // One list, in any order.
                    std::vector<std::string> names;
                    // The list is split on commas and sorted, so (b,a) and (a,b) both print as
                    // hidecategories(a,b).
                    std::string part;
                    for (char c : inside + ",")
                        if (c == ',')
                            names.push_back(part), part.clear();
                        else
                            part += c;
                    std::sort(names.begin(), names.end());
                    inside.clear();
                    for (const std::string& name : names)
                        inside += (inside.empty() ? "" : ",") + name;
                }
                word += "(" + inside + ")";
            }
            if (word == "config")
                word = "config(system)";
            modifiers.insert(word);
        }
        // Consumes the ";". m_class is the text between "class " and the next space, so "class foo
        // extends bar" gives "foo".
        Next();
        m_class = line.substr(6, line.find(' ', 6) == std::string::npos ? std::string::npos
                                                                        : line.find(' ', 6) - 6);
        // Modifiers come from a std::set, so they print sorted and duplicates collapse.
        for (const std::string& modifier : modifiers)
            line += " " + modifier;
        m_out.push_back(line);
    }

    void Const(std::vector<std::string>& out)
    {
        Next();
        // Value tokens are joined with no spaces, so const a = - 1 ; prints "const a = -1".
        std::string line = "const " + Next();
        Next(); // =
        std::string value;
        while (!AtEnd() && Peek() != ";")
            value += Next();
        Next();
        out.push_back(line + " = " + value);
    }

    // enum NAME { A, B }; the name, for a var of that type.
    std::string Enum(std::vector<std::string>& out)
    {
        Next();
        const std::string name = Next();
        std::string values = GroupText("{", "}");
        // A comma may end the list.
        if (!values.empty() && values.back() == ',')
            values.pop_back();
        // GroupText has already joined the values with commas and no spaces, so layout inside the
        // braces does not matter.
        out.push_back("enum " + name + " {" + values + "}");
        if (Peek() == ";")
            Next();
        return name;
    }

    // Among the words before "{" or "extends", the last is the name. The rest are sorted after it,
    // and parenthesised groups among them are dropped.
    std::string Struct(std::vector<std::string>& out)
    {
        Next();
        std::vector<std::string> words;
        while (!AtEnd() && Peek() != "{" && Peek() != "extends")
        {
            if (Peek() == "(")
            {
                GroupText("(", ")");
                continue;
            }
            words.push_back(Next());
        }
        const std::string name = words.empty() ? std::string() : words.back();
        std::string line = "struct " + name;
        if (!words.empty())
        {
            words.pop_back();
            std::sort(words.begin(), words.end());
            for (const std::string& word : words)
                line += " " + word;
        }
        if (Peek() == "extends")
        {
            Next();
            std::string super = Next();
            while (Peek() == ".")
            {
                Next();
                super = Next();
            }
            line += " extends " + super;
        }
        Next(); // {
        line += " {";
        std::vector<std::string> members;
        // Nested enums, structs and consts go to out as lines of their own. Only vars become
        // members, in source order, and they take name as owner, so a category naming the struct
        // is cleared.
        while (!AtEnd() && Peek() != "}")
        {
            if (Peek() == "var")
                Var(name, members, "");
            else if (Peek() == "enum")
                Enum(out);
            else if (Peek() == "struct")
                Struct(out);
            else if (Peek() == "const")
                Const(out);
            else if (Peek() == "structcpptext" || Peek() == "structdefaultproperties" ||
                     Peek() == "cpptext")
            {
                Next();
                SkipGroup("{", "}");
            }
            else
                Next();
        }
        Next(); // }
        // Each member is followed by "; ", so a single int member a gives "struct s {var int a;
        // }".
        for (const std::string& member : members)
            line += member + "; ";
        out.push_back(line + "}");
        if (Peek() == ";")
            Next();
        return name;
    }

    void Var(const std::string& owner, std::vector<std::string>& out, const std::string&)
    {
        Next();
        std::string category;
        // A category equal to the owner is emptied, but the brackets stay, so var(foo) in class
        // foo prints var() and still differs from a plain var.
        if (Peek() == "(")
        {
            category = GroupText("(", ")");
            if (category == owner)
                category.clear();
            category = "(" + category + ")";
        }
        static const std::set<std::string> words = {
            "const",         "input",
            "export",        "native",
            "transient",     "config",
            "globalconfig",  "localized",
            "travel",        "editconst",
            "noexport",      "cache",
            "editinline",    "edfindable",
            "editinlineuse", "deprecated",
            "automated",     "editconstarray",
            "private",       "protected",
            "public",        "editinlinenotify",
            "noimport",      "intrinsic",
            "skip",
        };
        std::set<std::string> modifiers;
        // Only listed words count as modifiers. intrinsic prints as native, public is dropped, and
        // the set sorts the rest.
        while (!AtEnd() && words.count(Peek()))
        {
            std::string word = Next();
            if (word == "intrinsic")
                word = "native";
            if (word != "public")
                modifiers.insert(word);
        }
        std::string type;
        // An inline enum or struct is declared at class level through m_out, and its name becomes
        // the type.
        if (Peek() == "enum")
            type = Enum(m_out);
        else if (Peek() == "struct")
            type = Struct(m_out);
        else
            type = Type();
        std::string prefix = "var" + category;
        for (const std::string& modifier : modifiers)
            prefix += " " + modifier;
        // Each comma-separated name gets its own line with the same prefix and type, so var int a,
        // b[2]; gives "var int a" and "var int b[2]".
        while (!AtEnd() && Peek() != ";")
        {
            std::string name = Next();
            if (name == ",")
                continue;
            if (Peek() == "[")
                name += "[" + GroupText("[", "]") + "]";
            // Editor metadata and DNF comments after a name.
            if (Peek() == "<")
                GroupText("<", ">");
            out.push_back(prefix + " " + type + " " + name);
        }
        Next();
    }

    // A function or state, or something else up to its ";".
    void FunctionOrState(const std::string& state)
    {
        // Gathers modifier words until a kind keyword or "state" decides what follows. "state"
        // counts only at class level, where state is empty.
        static const std::set<std::string> kinds = {"function", "event",       "delegate",
                                                    "operator", "preoperator", "postoperator"};
        std::set<std::string> modifiers;
        while (!AtEnd())
        {
            std::string word = Next();
            if (word == "state" && state.empty())
            {
                State(modifiers);
                return;
            }
            if (kinds.count(word))
            {
                Function(word, modifiers, state);
                return;
            }
            // Anything else ends at ";" or a brace. For "{", the cursor steps back onto it, so
            // SkipGroup starts at the opener and skips the whole block.
            if (word == ";" || word == "{" || word == "}")
            {
                if (word == "{")
                {
                    --m_i;
                    SkipGroup("{", "}");
                }
                return;
            }
            if (word == "intrinsic")
                word = "native";
            // Arguments stay with their modifier, as in native(123), and public is dropped.
            if (Peek() == "(")
                word += "(" + GroupText("(", ")") + ")";
            if (word != "public")
                modifiers.insert(word);
        }
    }

    void Function(std::string kind, std::set<std::string> modifiers, const std::string& state)
    {
        // A group right after the kind, as in operator(20), stays part of the kind.
        if (Peek() == "(")
            kind += "(" + GroupText("(", ")") + ")";
        // Return type and name: the name is the last word, or the run of
        // symbols, before "(".
        std::vector<std::string> head;
        while (!AtEnd() && Peek() != "(")
            head.push_back(Next());
        // An operator's symbol may be several tokens; its return type is one word.
        std::string name;
        std::vector<std::string> typeTokens;
        // For the head bool = =, the last token is a symbol, so the type is "bool" and the name
        // "==". For int foo, the name is "foo" and the type "int".
        if (!head.empty() && IsWord(head.back()))
        {
            name = head.back();
            typeTokens.assign(head.begin(), head.end() - 1);
        }
        else if (!head.empty())
        {
            typeTokens.assign(head.begin(), head.begin() + 1);
            for (size_t i = 1; i < head.size(); ++i)
                name += head[i];
        }
        std::string returnType;
        {
            // Type reads only from m_t, so the return-type tokens are swapped in and parsed from
            // the start, then the real tokens and cursor are restored. Several types are joined
            // with spaces, and none gives an empty string.
            std::swap(typeTokens, m_t);
            const size_t at = m_i;
            m_i = 0;
            while (!AtEnd())
                returnType += (returnType.empty() ? "" : " ") + Type();
            m_i = at;
            std::swap(typeTokens, m_t);
        }
        // Parameters.
        Next(); // (
        std::vector<std::string> parameters;
        static const std::set<std::string> parmWords = {"optional", "out", "coerce", "skip",
                                                        "const"};
        // Each parameter prints its sorted modifiers, its type and its name, plus any array size.
        while (!AtEnd() && Peek() != ")")
        {
            std::set<std::string> parmModifiers;
            while (parmWords.count(Peek()))
                parmModifiers.insert(Next());
            std::string parameter;
            for (const std::string& modifier : parmModifiers)
                parameter += modifier + " ";
            parameter += Type();
            parameter += " " + Next();
            if (Peek() == "[")
                parameter += "[" + GroupText("[", "]") + "]";
            parameters.push_back(parameter);
            if (Peek() == ",")
                Next();
            else if (Peek() != ")")
            {
                // Something not understood: keep it whole.
                while (!AtEnd() && Peek() != ")")
                    parameter += Next();
            }
        }
        Next(); // )
        // Functions inside a state take the state's name as a prefix, as in "idle.fn simulated
        // function void tick(float d)".
        std::string line = (state.empty() ? "" : state + ".") + "fn";
        for (const std::string& modifier : modifiers)
            line += " " + modifier;
        line += " " + kind + " " + returnType + " " + name + "(";
        for (size_t i = 0; i < parameters.size(); ++i)
            line += (i ? ", " : "") + parameters[i];
        line += ")";
        m_out.push_back(line);
        // Skips any trailing words, then the body or the ";".
        while (!AtEnd() && Peek() != ";" && Peek() != "{")
            Next();
        if (Peek() == "{")
            SkipGroup("{", "}");
        else
            Next();
    }

    void State(std::set<std::string> modifiers)
    {
        // A state() group marks the state editable; whatever is inside the parentheses is dropped.
        if (Peek() == "(")
        {
            GroupText("(", ")");
            modifiers.insert("editable");
        }
        const std::string name = Next();
        std::string line = "state " + name;
        if (Peek() == "extends")
        {
            Next();
            line += " extends " + Next();
        }
        for (const std::string& modifier : modifiers)
            line += " " + modifier;
        // Anything between the header and "{" is skipped, the brace included.
        while (!AtEnd() && Peek() != "{")
            Next();
        Next();
        std::set<std::string> ignores;
        // The state's body: ignores, functions, labels and code.
        while (!AtEnd() && Peek() != "}")
        {
            const std::string& token = Peek();
            if (token == "ignores")
            {
                Next();
                while (!AtEnd() && Peek() != ";")
                {
                    const std::string word = Next();
                    if (word != ",")
                        ignores.insert(word);
                }
                Next();
                continue;
            }
            // A function begins with its modifiers or its kind.
            size_t at = m_i;
            // Looks ahead without moving m_i. It walks over words, and over a bracketed group
            // after each word, stopping at the first non-word. Reaching function, event or
            // delegate marks a function, whose modifiers FunctionOrState then reads from m_i.
            bool function = false;
            while (at < m_t.size() && IsWord(m_t[at]))
            {
                if (m_t[at] == "function" || m_t[at] == "event" || m_t[at] == "delegate")
                {
                    function = true;
                    break;
                }
                ++at;
                if (at < m_t.size() && m_t[at] == "(")
                {
                    // native(N) and the like
                    int depth = 0;
                    while (at < m_t.size())
                    {
                        if (m_t[at] == "(")
                            ++depth;
                        else if (m_t[at] == ")" && --depth == 0)
                        {
                            ++at;
                            break;
                        }
                        ++at;
                    }
                }
            }
            if (function)
            {
                // The state's name is passed on, so the function's line gets that prefix and a
                // nested "state" is not taken as a new state.
                FunctionOrState(name);
                continue;
            }
            // Labels, statements and code blocks are skipped.
            if (token == "{")
                SkipGroup("{", "}");
            else
                Next();
        }
        // Consumes the closing "}". Ignored names print sorted, after the modifiers.
        Next();
        if (!ignores.empty())
        {
            line += " ignores";
            for (const std::string& ignore : ignores)
                line += " " + ignore;
        }
        m_out.push_back(line);
    }

    // The token list, replaced only briefly while Function parses a return type.
    std::vector<std::string> m_t;
    size_t m_i = 0;
    // The class name set by ClassLine, which Var compares with categories.
    std::string m_class;
    // Every declaration line, sorted by Run before it is returned.
    std::vector<std::string> m_out;
};
} // namespace

std::vector<std::string> ScriptDeclarations(const std::string& source)
{
    return Parser(Tokens(source)).Run();
}
