#pragma once

// Made-up script packages for the script benchmarks, written with the
// tests' fixture writer (or reused when already there).

#include <string>

// An Unreal Engine 1 script package of about megabytes MB: classes with
// variables, functions whose code holds assignments, operators, calls,
// conditions, loops and string constants, states with labels, and default
// properties; the operators are native functions of the package itself.
std::string ScriptPackage(const std::string& directory, unsigned megabytes);
