#pragma once

// pakscope-dump on many packages: --find over the packages of folders and
// --deps of one package, through the package set and resolver the window
// uses.

#include "dump/psDumpCommandLine.h"

#include <cstdio>
#include <memory>

class pkgResolver;

// Prints the table of --find to out; each file or folder that could not be
// read goes to the log as "PATH -- MESSAGE". Returns the exit status.
int psDumpFind(const psDumpRequest& request, FILE* out);

// Prints the table of --deps to out. Returns the exit status.
int psDumpDeps(const psDumpRequest& request, FILE* out);

// The resolver of the packages a FILE imports from: the --search folders
// with their subfolders, then FILE's folder (and the game folders beside).
std::unique_ptr<pkgResolver> psDumpResolver(const psDumpRequest& request, const wxString& file);
