#pragma once

// The program-wide options with which every filter box compiles its regular
// expression. They live for one run and are changed through the "RegExp
// Options" menu of any filtered list.
struct psRegExOptions
{
    bool CaseSensitive = false;
    bool BackReferences = true;
    int Syntax = 0; // 0 extended, 1 advanced, 2 basic

    // wxRegEx compile flags of these options.
    int Flags() const;
};

extern psRegExOptions g_regExOptions;

// The compile flags of the program-wide options.
int GetRegExFlags();
