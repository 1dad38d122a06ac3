#pragma once

#include <string>

namespace qs::platform
{
struct CpuFacts
{
    std::string model; // trimmed; empty when the system does not tell
    int logicalCores = 1;
};

// The processor's model and its logical core count as the framework reports them: on Linux the
// model from CPUID where the processor has it and the count from the list of online processors,
// each from /proc/cpuinfo only when that source has nothing.
CpuFacts readCpuFacts();

#if !defined(_WIN32)
// The number of processors up to the highest in a kernel list of online processors ("0-14",
// "0,2-5,7"): its last number plus one; 0 when the text holds no such list.
int countFromHighestCpu (const std::string& onlineList);
#endif
} // namespace qs::platform
