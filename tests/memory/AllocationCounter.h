#pragma once

#include <cstddef>

// What this test program has allocated through operator new: the bytes in
// use now and the most in use at once since the last ResetPeak.
namespace AllocationCounter
{
size_t Current();
size_t Peak();
void ResetPeak();
} // namespace AllocationCounter
