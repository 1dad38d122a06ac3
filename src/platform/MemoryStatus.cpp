#include "platform/MemoryStatus.h"

#if !defined(_WIN32)

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <fstream>
#include <string>
#include <unistd.h>

namespace qs::platform
{
std::uint64_t getAvailableMemoryBytes()
{
    std::ifstream meminfo ("/proc/meminfo");
    std::string line;
    const std::string key = "MemAvailable:";
    while (std::getline (meminfo, line))
        if (line.compare (0, key.size(), key) == 0)
            return std::strtoull (line.c_str() + key.size(), nullptr, 10) * 1024u;

    const auto pages = ::sysconf (_SC_PHYS_PAGES);
    const auto pageSize = ::sysconf (_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return static_cast<std::uint64_t> (pages) * static_cast<std::uint64_t> (pageSize);
    return 0;
}

std::uint64_t getUsedMemoryBytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    const std::string key = "RssAnon:";
    while (std::getline (status, line))
        if (line.compare (0, key.size(), key) == 0)
            return std::strtoull (line.c_str() + key.size(), nullptr, 10) * 1024u;
    return 0;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer build's allocator is the sanitizer's, which keeps its own books.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

std::uint64_t getHeapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    const auto info = ::mallinfo2();
    return static_cast<std::uint64_t> (info.uordblks) + static_cast<std::uint64_t> (info.hblkhd);
#else
    return 0;
#endif
}
} // namespace qs::platform
#endif
