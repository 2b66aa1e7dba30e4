#pragma once

// How the process's heap gives memory back to the system.
//
// Exporting meshes (and other large objects) takes a few blocks of several
// megabytes per object and frees them before the next one. By default glibc
// returns such blocks to the kernel at once and the next object faults every
// page in again, which on some machines costs more than the work itself.
// Called once at start, this keeps up to 128 MiB of freed memory for reuse
// and serves blocks of up to 32 MiB from the heap; larger ones are still
// mapped and unmapped on their own.
void psKeepFreedMemoryForReuse();
