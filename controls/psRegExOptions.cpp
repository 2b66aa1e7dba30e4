/*
 * Builds wxRegEx compile flags from the shared options: the syntax value as is, plus ignore-case
 * and no-subexpression bits.
 */
#include "controls/psRegExOptions.h"

#include <wx/regex.h>

psRegExOptions g_regExOptions;

int psRegExOptions::Flags() const
{
    return Syntax | (CaseSensitive ? 0 : wxRE_ICASE) | (BackReferences ? 0 : wxRE_NOSUB);
}

int GetRegExFlags()
{
    return g_regExOptions.Flags();
}
