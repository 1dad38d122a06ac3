#include "platform/CpuFacts.h"

#if !defined(_WIN32)

#include <cstdlib>
#include <fstream>
#include <strings.h>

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
} // namespace

CpuFacts readCpuFacts()
{
    // Like the framework, the last line of each key wins.
    std::string model, processor;
    std::ifstream cpuinfo ("/proc/cpuinfo");
    std::string line;
    while (std::getline (cpuinfo, line))
    {
        const auto colon = line.find (':');
        if (colon == std::string::npos)
            continue;
        const auto key = trimmed (line, 0, colon);
        if (strcasecmp (key.c_str(), "model name") == 0)
            model = trimmed (line, colon + 1, line.size());
        else if (strcasecmp (key.c_str(), "processor") == 0)
            processor = trimmed (line, colon + 1, line.size());
    }
    return {model, (int)std::strtol (processor.c_str(), nullptr, 10) + 1};
}
} // namespace qs::platform
#endif
