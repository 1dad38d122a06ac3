#include "platform/MemoryStatus.h"

#include <cstdlib>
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
} // namespace qs::platform
