/*
 * Treats a left and a right filter as one unit: settings, preparation and reset go to both sides
 * alike, so nothing done here sets them apart.
 */
#include "dsp/modulation_space/VoiceToneFilters.h"

namespace qs::dsp
{
VoiceToneFilters::VoiceToneFilters()
{
    for (auto* filter : {&left, &right})
    {
        filter->enableFade.enabled = true;
        filter->meteringEnabled = false;
    }
}

void VoiceToneFilters::setTargets (float hpfHz, float lpfHz, float q) noexcept
{
    for (auto* filter : {&left, &right})
    {
        filter->hpfFreq.target = hpfHz;
        filter->lpfFreq.target = lpfHz;
        filter->filterQ.target = q;
    }
}

void VoiceToneFilters::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    left.prepare (sampleRate, maximumBlockSize, numChannels);
    right.prepare (sampleRate, maximumBlockSize, numChannels);
}

void VoiceToneFilters::reset() noexcept
{
    for (auto* filter : {&left, &right})
    {
        // Switched on before the filter's own reset, so that the reset already finds the enabled
        // state.
        filter->enableFade.enabled = true;
        filter->reset();
    }
}
} // namespace qs::dsp
