/*
 * Fades between the dry input and the processed signal when an effect is switched on or off, and
 * can dip to dry and back on request. The owner calls beginBlock, processes in place if it returns
 * true, then calls endBlock with the same buffers. gain and fadeState carry a fade across blocks,
 * while the dry copies last for one block.
 */
#include "dsp/core/EnableFade.h"

#include <algorithm>
#include <cassert>

namespace qs::dsp
{
void EnableFade::prepare (int maximumBlockSize)
{
    const auto size = (size_t)std::max (1, maximumBlockSize);
    // A dip asked for before the first preparation (the parameters are followed from the start)
    // has nothing to dip: the first block starts as a preparation always did.
    if (dryLeft.empty())
        restartRequested.store (false, std::memory_order_relaxed);
    dryLeft.assign (size, 0.0f);
    dryRight.assign (size, 0.0f);
    const bool on = enabled.load (std::memory_order_acquire);
    // The gain jumps straight to the switch's position, so no fade runs after a preparation.
    gain = on ? 1.0f : 0.0f;
    active = on;
    fadeState = steady;
    // A dip cut short here would otherwise keep the fade from ever following the switch again.
    restartPending = false;
}

bool EnableFade::beginBlock (const float* left, int numSamples, const float* right) noexcept
{
    const float* other = (right != nullptr && right != left) ? right : nullptr;

    // The plain load spares the costlier exchange in blocks without a request.
    if (restartRequested.load (std::memory_order_relaxed) &&
        restartRequested.exchange (false, std::memory_order_acq_rel))
    {
        // A request during a fade or while off is consumed without effect; only a fully on signal
        // dips.
        if (active && fadeState == steady && gain >= 1.0f)
        {
            fadeState = fadingOut;
            restartPending = true;
        }
    }

    // During the falling half of a dip the switch is not followed. If it was turned off meanwhile,
    // the block after the turning point starts a fade-out from the gain reached.
    if (!restartPending)
    {
        if (enabled.load (std::memory_order_acquire))
        {
            if (gain < 1.0f)
            {
                active = true;
                fadeState = fadingIn;
            }
            else
            {
                fadeState = steady;
            }
        }
        else if (gain > 0.0f)
        {
            // active stays true here, so the effect keeps processing until endBlock has brought
            // the gain to 0.
            fadeState = fadingOut;
        }
        else
        {
            fadeState = steady;
            active = false;
        }
    }

    if (!active)
        return false;

    if (fadeState != steady)
    {
        // Owners never pass more than the prepared maximum; never write past the copies.
        assert (numSamples <= (int)dryLeft.size());
        const int n = std::min (numSamples, (int)dryLeft.size());
        std::copy (left, left + n, dryLeft.begin());
        if (other != nullptr)
            std::copy (other, other + n, dryRight.begin());
    }
    return true;
}

void EnableFade::endBlock (float* left, int numSamples, float* right) noexcept
{
    if (fadeState == steady)
        return;

    float* other = (right != nullptr && right != left) ? right : nullptr;
    const int n = std::min (numSamples, (int)dryLeft.size());

    for (int i = 0; i < n; ++i)
    {
        // The gain is applied before it moves. In a dip with a step of 0.25, samples 0 to 3 use 1,
        // 0.75, 0.5 and 0.25, sample 4 is fully dry, and the gain is back at 1 after sample 7.
        left[i] = (1.0f - gain) * dryLeft[(size_t)i] + gain * left[i];
        if (other != nullptr)
            other[i] = (1.0f - gain) * dryRight[(size_t)i] + gain * other[i];

        if (fadeState == fadingIn)
        {
            gain += step;
            if (gain >= 1.0f)
            {
                gain = 1.0f;
                fadeState = steady;
                // The remaining samples are already fully processed and stay as they are.
                return;
            }
        }
        else
        {
            gain -= step;
            if (gain <= 0.0f)
            {
                gain = 0.0f;
                if (restartPending)
                {
                    restartPending = false;
                    fadeState = fadingIn;
                    continue;
                }
                active = false;
                fadeState = steady;
                // Sample i is already mixed; the rest of the block still holds processed audio, so
                // the dry copy replaces it.
                std::copy (dryLeft.begin() + i + 1, dryLeft.begin() + n, left + i + 1);
                if (other != nullptr)
                    std::copy (dryRight.begin() + i + 1, dryRight.begin() + n, other + i + 1);
                return;
            }
        }
    }
}
} // namespace qs::dsp
