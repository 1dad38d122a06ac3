/*
 * Finds a steady starting point for a waveform by scanning backwards for a rising zero crossing.
 */
#include "gui/visualiser/WaveformSync.h"

#include <algorithm>

namespace qs::gui
{
int waveformTriggerStart (const float* samples, int count, int window) noexcept
{
    if (samples == nullptr || window < 1 || count <= window)
        return std::max (0, count - window);
    const int latest = count - window;
    // At least 1, so samples[i - 1] stays inside the array.
    const int earliest = std::max (1, latest - window);
    for (int i = latest; i >= earliest; --i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            return i;
    return latest;
}
} // namespace qs::gui
