#pragma once

// pakscope-dump --export: the textures, sounds, songs and class sources of
// whole packages written out as files.

#include <cstdio>

struct psDumpRequest;

// Writes every object of the kinds the request asks for (all four without
// --class) to DIR/PACKAGE/CLASS/PATH.EXT, prints the path of each file
// written to out, and logs one error line per object skipped, with its
// reason; a progress bar goes to err where err is a terminal. Returns the
// exit status: psDumpFailed when something was skipped or a package did not
// load.
int psDumpExport(const psDumpRequest& request, FILE* out, FILE* err);
