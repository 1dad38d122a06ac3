#pragma once

#include <atomic>
#include <vector>

namespace qs::dsp
{
// On/off switch of one effect: a 256-sample linear crossfade between the dry input and the
// effect's output, and a restart dip (down to dry and straight back). The owner brackets its
// in-place processing with beginBlock and endBlock.
class EnableFade
{
public:
    static constexpr float step = 1.0f / 256.0f;

    enum FadeState : int
    {
        steady = 0,
        fadingIn = 1,
        fadingOut = 2
    };

    // Sizes the dry copies and jumps to the target state without a fade.
    void prepare (int maximumBlockSize);

    // False when the effect is off: the owner returns at once and the input passes untouched.
    // right may be null or equal to left (one channel).
    bool beginBlock (const float* left, int numSamples, const float* right) noexcept;

    // Mixes the dry copy back in while a fade runs.
    void endBlock (float* left, int numSamples, float* right) noexcept;

    int getMaximumBlockSize() const noexcept { return (int)dryLeft.size(); }

    std::atomic<bool> enabled{false};
    std::atomic<bool> restartRequested{false};
    bool active = false;
    int fadeState = steady;
    float gain = 0.0f;
    bool restartPending = false;
    std::vector<float> dryLeft, dryRight;
};
} // namespace qs::dsp
