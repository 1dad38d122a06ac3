#include "gui/foundation/RandomSeed.h"

#include <juce_core/juce_core.h>

namespace qs::core
{
int makeRandomSeed()
{
    // One generator per thread, seeded from the system's randomness on the thread's first call.
    thread_local juce::Random generator = []
    {
        juce::Random random;
        random.setSeedRandomly();
        return random;
    }();
    const auto bits = (juce::uint32)generator.nextInt();
    return (int)((juce::uint64)bits * 1000000u >> 32);
}
} // namespace qs::core
