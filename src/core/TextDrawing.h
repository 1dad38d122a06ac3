#pragma once

#include <atomic>

namespace qs::core
{
// False in a process that draws no text (the command line): font work done only to prepare
// drawing is skipped there. Set before any processor is built.
inline std::atomic<bool> processDrawsText{true};
} // namespace qs::core
