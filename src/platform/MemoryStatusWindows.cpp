#include "platform/MemoryStatus.h"

#if defined(_WIN32)

#include <windows.h>

namespace qs::platform
{
std::uint64_t getAvailableMemoryBytes()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof (status);
    if (::GlobalMemoryStatusEx (&status) == 0)
        return 0;
    return status.ullAvailPhys != 0 ? status.ullAvailPhys : status.ullTotalPhys;
}

// The heap walk reports block sizes in 32 bits, so a block of 4 GB or more would be miscounted:
// the private memory committed counts every block, however it was allocated.
std::uint64_t getHeapBytesInUse()
{
    std::uint64_t committed = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (const char* address = nullptr;
         ::VirtualQuery (address, &region, sizeof (region)) == sizeof (region) && region.RegionSize > 0;
         address = static_cast<const char*> (region.BaseAddress) + region.RegionSize)
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            committed += region.RegionSize;
    return committed;
}

std::uint64_t getUsedMemoryBytes()
{
    return getHeapBytesInUse();
}
} // namespace qs::platform
#endif
