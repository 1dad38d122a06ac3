#pragma once

#include <cstdint>
#include <limits>

namespace qs::core
{
// Decides when the effect chain may stop: after `limitSamples` consecutive samples in which input
// and output stayed below 1e-5, until the first louder input sample. Audio thread only.
struct SilenceDetector
{
    static constexpr float threshold = 1.0e-5f;

    std::int64_t limitSamples = std::numeric_limits<std::int64_t>::max();
    std::int64_t silentSamples = 0;
    bool suspended = false;
    bool inputSilent = false;

    // Sets the limit to ceil (2 s x rate) and returns to running with a cleared count.
    void prepare (double sampleRate) noexcept;

    // Returns whether the chain stays suspended for this sub-block.
    bool checkInput (const float* const* channels, int numChannels, int numSamples,
                     bool keepRunning) noexcept;
    void checkOutput (const float* const* channels, int numChannels, int numSamples) noexcept;

    static bool isSilent (const float* const* channels, int numChannels, int numSamples) noexcept;
};
} // namespace qs::core
