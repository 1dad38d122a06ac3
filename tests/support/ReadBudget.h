#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace qs::test
{
#if defined(__linux__)
// Runs the work on a thread of its own and watches how many bytes that thread reads. Once it has
// read more than maximumBytes the test fails and the file is cut to its first keptBytes, so that
// a read running through a hole of gigabytes ends at once. Returns the bytes the work read.
long long readsWithin (long long maximumBytes, const std::function<void()>& work, const juce::File& file,
                       long long keptBytes);
#endif
} // namespace qs::test
