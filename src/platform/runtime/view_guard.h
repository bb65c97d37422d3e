// Copies out of a shared file view that survive the file shrinking under it (for the
// runtime's own files, not for callers outside it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

// Installs the bus-fault handler once; later calls cost a load. False when it could not be set.
bool InstallViewFaultHandler();

// Copies count bytes from a mapping of viewLength bytes at view; false when the mapping
// faulted under the copy (its file was cut short by another opener), the buffer then partly
// written. Costs no system call.
bool GuardedViewCopy(void* buffer, const uint8_t* view, size_t viewLength, size_t offset, size_t count);

}  // namespace rt
