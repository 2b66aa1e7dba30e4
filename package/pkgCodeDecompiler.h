#pragma once

// UnrealScript statements rebuilt from the tokens of a function's or state's
// code: expressions with their operators and needed parentheses, and the
// control flow (if/else, while, do/until, for, switch, foreach, labels and
// goto) rebuilt from the jumps. A jump that fits no construct becomes a
// goto to a label; never a wrong construct.

#include "package/pkgBytecode.h"
#include "package/pkgScriptObject.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class pkgPackage;
class pkgNativeTable;

class pkgCodeDecompiler
{
public:
    // natives: the native functions of the package's game.
    pkgCodeDecompiler(const pkgPackage& package, const pkgNativeTable& natives);

    // The statements of the code of owner (a function or a state; tree
    // holds its fields: locals, parameters), one line each, without the
    // enclosing braces; a nested block's lines begin with 4 more spaces.
    // False where the code cannot be rebuilt, with error saying why and at
    // which file offset; lines are then empty.
    bool Statements(const pkgScriptTree& tree, const pkgScriptObject& owner,
                    std::vector<std::string>& lines, std::string& error) const;

    // The text of the expression whose token begins at memoryOffset among
    // the statements of code (a class's replication conditions); false
    // where no statement begins there or it cannot be written.
    bool ExpressionAt(const pkgScriptCode& code, uint32_t memoryOffset, std::string& text) const;

private:
    const pkgPackage& m_package;
    const pkgNativeTable& m_natives;
    // The package's functions by (owner, name index).
    std::map<std::pair<int32_t, int32_t>, int32_t> m_functions;
};
