/*
 * Initialises wxBase for the process, then runs the dump on the arguments with stdout and stderr,
 * returning its exit status.
 */
#include "base/psHeap.h"
#include "dump/psDump.h"

#include <cstdio>

#include <wx/init.h>

int main(int argc, char** argv)
{
    psKeepFreedMemoryForReuse();
    wxInitializer library;
    if (!library.IsOk())
    {
        std::fputs("pakscope-dump: cannot initialise wxWidgets\n", stderr);
        return psDumpFailed;
    }
    return psDumpRun(argc, argv, stdout, stderr);
}
