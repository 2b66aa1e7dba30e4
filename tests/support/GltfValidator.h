#pragma once

// The Khronos glTF validator (tests/gltf-validator, installed by
// scripts/install-deps.sh test), run with Node.js on files the tests wrote.

#include <string>
#include <vector>

struct GltfReport
{
    std::string File;
    int Errors = 0;
    int Warnings = 0;
    // "error CODE /pointer: text", one a message, every severity.
    std::vector<std::string> Messages;
};

// Why the validator cannot run here (no node, or its module not installed),
// or an empty text where it can.
std::string GltfValidatorMissing();

// One report per file, in the order given, from as few runs of node as the
// command line allows. Throws where node's output cannot be read.
std::vector<GltfReport> ValidateGltfFiles(const std::vector<std::string>& files);
