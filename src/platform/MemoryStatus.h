#pragma once

#include <cstdint>

namespace qs::platform
{
// Bytes of memory the process can still take without swapping (MemAvailable); the physical
// memory size when the system does not tell.
std::uint64_t getAvailableMemoryBytes();
} // namespace qs::platform
