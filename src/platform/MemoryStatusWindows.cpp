#include "platform/MemoryStatus.h"

#if defined(_WIN32)

#include <windows.h>

#include <malloc.h>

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

std::uint64_t getHeapBytesInUse()
{
    _HEAPINFO entry{};
    std::uint64_t used = 0;
    int status;
    while ((status = ::_heapwalk (&entry)) == _HEAPOK)
        if (entry._useflag == _USEDENTRY)
            used += entry._size;
    return status == _HEAPEND ? used : 0;
}
} // namespace qs::platform
#endif
