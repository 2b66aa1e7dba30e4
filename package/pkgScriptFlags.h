#pragma once

// The flags of script objects as their fields store them (FunctionFlags,
// PropertyFlags, StateFlags, and the ObjectFlags that say what a field's
// declaration says), declared once for the reader, the decompiler and the
// native table.

#include <cstdint>

namespace pkgFunctionFlag
{
constexpr uint32_t Final = 0x1;
constexpr uint32_t Defined = 0x2; // has a body
constexpr uint32_t Iterator = 0x4;
constexpr uint32_t Latent = 0x8;
constexpr uint32_t PreOperator = 0x10;
constexpr uint32_t Singular = 0x20;
constexpr uint32_t Net = 0x40; // RepOffset follows
constexpr uint32_t NetReliable = 0x80;
constexpr uint32_t Simulated = 0x100;
constexpr uint32_t Exec = 0x200;
constexpr uint32_t Native = 0x400;
constexpr uint32_t Event = 0x800;
constexpr uint32_t Operator = 0x1000;
constexpr uint32_t Static = 0x2000;
constexpr uint32_t Private = 0x40000;
constexpr uint32_t Protected = 0x80000;
constexpr uint32_t Delegate = 0x100000; // Unreal Engine 2 only
} // namespace pkgFunctionFlag

namespace pkgPropertyFlag
{
constexpr uint32_t Edit = 0x1;
constexpr uint32_t Net = 0x20; // RepOffset follows
constexpr uint32_t Parm = 0x80;
constexpr uint32_t ReturnParm = 0x400;
constexpr uint32_t Config = 0x4000;
constexpr uint32_t GlobalConfig = 0x40000;
constexpr uint32_t CommentDukeNukemForever = 0x00800000; // a comment string follows
constexpr uint32_t CommentUnreal2 = 0x02000000;          // a comment string follows
constexpr uint32_t Automated = 0x80000000;
} // namespace pkgPropertyFlag

namespace pkgStateFlag
{
constexpr uint32_t Editable = 0x1;
constexpr uint32_t Auto = 0x2;
constexpr uint32_t Simulated = 0x4;
} // namespace pkgStateFlag

// ObjectFlags of a field's export that its declaration shows.
namespace pkgFieldObjectFlag
{
constexpr uint64_t Public = 0x4; // clear for private
constexpr uint64_t Protected = 0x800;
constexpr uint64_t Native = 0x04000000;
} // namespace pkgFieldObjectFlag
