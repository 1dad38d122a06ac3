#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

// With --write-seeds=FOLDER among the arguments, writes the fuzzer's seeds there and ends the
// process (before libFuzzer reads its own arguments); otherwise returns.
template <typename WriteSeeds> void writeSeedsWhenAsked (int argc, char** argv, WriteSeeds&& writeSeeds)
{
    const std::string flag = "--write-seeds=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], flag.c_str(), flag.size()) == 0)
        {
            writeSeeds (std::string (argv[i] + flag.size()));
            std::exit (0);
        }
}
