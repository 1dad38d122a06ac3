#pragma once

#include <string>

namespace qs::platform
{
struct CpuFacts
{
    std::string model; // trimmed; empty when the system does not tell
    int logicalCores = 1;
};

// The processor's model and its logical core count as the framework reports them, read in one
// pass (on Linux one read of /proc/cpuinfo, where the framework reads it once per value).
CpuFacts readCpuFacts();
} // namespace qs::platform
