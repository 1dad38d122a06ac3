#include "platform/CpuFacts.h"

#if !defined(_WIN32)

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <strings.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace qs::platform
{
namespace
{
bool isBlank (char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

std::string trimmed (const std::string& text, std::size_t begin, std::size_t end)
{
    while (begin < end && isBlank (text[begin]))
        ++begin;
    while (end > begin && isBlank (text[end - 1]))
        --end;
    return text.substr (begin, end - begin);
}

// Every line of /proc/cpuinfo with this key; like the framework, the last one wins.
std::string lastCpuInfoValue (const char* wanted)
{
    std::string value;
    std::ifstream cpuinfo ("/proc/cpuinfo");
    std::string line;
    while (std::getline (cpuinfo, line))
    {
        const auto colon = line.find (':');
        if (colon != std::string::npos && strcasecmp (trimmed (line, 0, colon).c_str(), wanted) == 0)
            value = trimmed (line, colon + 1, line.size());
    }
    return value;
}

// The brand string of CPUID leaves 0x80000002 to 0x80000004 (what the kernel shows as the model
// name), or nothing where the processor has no such leaves or leaves them blank.
std::optional<std::string> brandString()
{
#if defined(__x86_64__) || defined(__i386__)
    if (__get_cpuid_max (0x80000000u, nullptr) < 0x80000004u)
        return std::nullopt;
    char text[49] = {};
    for (unsigned int leaf = 0; leaf < 3; ++leaf)
    {
        unsigned int words[4] = {};
        __get_cpuid (0x80000002u + leaf, &words[0], &words[1], &words[2], &words[3]);
        std::memcpy (text + 16 * leaf, words, sizeof (words));
    }
    const std::string brand (text);
    auto model = trimmed (brand, 0, brand.size());
    if (model.empty())
        return std::nullopt;
    return model;
#else
    return std::nullopt;
#endif
}
} // namespace

int countFromHighestCpu (const std::string& onlineList)
{
    // "0-14", "0,2-5,7": the last number is the highest processor the system runs.
    auto end = onlineList.size();
    while (end > 0 && isBlank (onlineList[end - 1]))
        --end;
    auto begin = end;
    while (begin > 0 && onlineList[begin - 1] >= '0' && onlineList[begin - 1] <= '9')
        --begin;
    if (begin == end || end - begin > 6)
        return 0;
    return std::stoi (onlineList.substr (begin, end - begin)) + 1;
}

CpuFacts readCpuFacts()
{
    // /proc/cpuinfo takes the kernel about half a millisecond on a machine of many cores, so it is
    // read only where the quicker sources have nothing.
    CpuFacts facts;
    const auto brand = brandString();
    facts.model = brand.has_value() ? *brand : lastCpuInfoValue ("model name");

    std::ifstream online ("/sys/devices/system/cpu/online");
    std::string list;
    std::getline (online, list);
    facts.logicalCores = countFromHighestCpu (list);
    if (facts.logicalCores <= 0)
        facts.logicalCores = (int)std::strtol (lastCpuInfoValue ("processor").c_str(), nullptr, 10) + 1;
    return facts;
}
} // namespace qs::platform
#endif
