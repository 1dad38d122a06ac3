#pragma once

#include <cstdint>

namespace qs::platform
{
// Bytes of memory the process can still take without swapping (MemAvailable on Linux, the
// available physical memory on Windows); the physical memory size when the system does not tell.
std::uint64_t getAvailableMemoryBytes();

// Bytes the process's heap holds at the moment (on Windows the private memory it has committed);
// 0 when the allocator does not tell.
std::uint64_t getHeapBytesInUse();

// Bytes of the process's own memory that are really held: on Linux its resident anonymous pages
// (memory allocated but never touched is not counted); on Windows, which charges memory when it is
// committed, the same as getHeapBytesInUse.
std::uint64_t getUsedMemoryBytes();
} // namespace qs::platform
