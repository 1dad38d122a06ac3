/*
 * Translates the two band choices into band counts and gives them to the equalisers, directly or
 * through one pending slot per equaliser. In a slot 0 means nothing waits, and a newer count
 * replaces an older one.
 */
#include "processor/GraphicEqBandCounts.h"

#include "dsp/dynamics_eq/GraphicEqLayouts.h"

namespace qs::core
{
GraphicEqBandCounts::GraphicEqBandCounts (qs::dsp::GraphicEQ& first, qs::dsp::GraphicEQ& second)
    : equalisers{&first, &second}
{
}

void GraphicEqBandCounts::applyCurrent (juce::AudioProcessorValueTreeState& tree)
{
    const char* ids[] = {firstId, secondId};
    for (size_t i = 0; i < equalisers.size(); ++i)
        if (const auto* value = tree.getRawParameterValue (ids[i]))
            equalisers[i]->setBandCount (qs::dsp::graphicEqBandCountForChoice (value->load()));
}

bool GraphicEqBandCounts::parameterChanged (const juce::String& parameterID, float newValue)
{
    // An index equal to the array size stands for an identifier that is neither choice.
    const size_t index = parameterID == firstId ? 0 : parameterID == secondId ? 1 : equalisers.size();
    if (index == equalisers.size())
        return false;

    const int count = qs::dsp::graphicEqBandCountForChoice (newValue);
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Drops a count still queued from another thread, which would otherwise overwrite this
        // newer one when the trigger runs.
        pending[index].store (0);
        equalisers[index]->setBandCount (count);
    }
    else
    {
        pending[index].store (count);
        pendingCounts.trigger();
    }
    return true;
}

void GraphicEqBandCounts::applyPending()
{
    for (size_t i = 0; i < equalisers.size(); ++i)
        if (const int count = pending[i].exchange (0); count > 0)
            equalisers[i]->setBandCount (count);
}
} // namespace qs::core
