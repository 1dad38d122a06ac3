#pragma once

#include "processor/QsEffectAudioProcessor.h"
#include "state/StateEnvelope.h"

#include <string>

namespace qs::test
{
// A state away from the defaults: a few parameters changed, a modulation set, a snapshot stored
// and one more change after it. The other parameters keep their defaults.
inline void moveAwayFromDefaults (QsEffectAudioProcessor& processor)
{
    const std::pair<const char*, float> plainValues[] = {
        {"outputGain", -4.5f}, {"compThreshold", -31.0f}, {"limiterRelease", 333.3f}, {"delayMix", 0.37f}};
    for (const auto& [id, plain] : plainValues)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
    qs::modulation::ModulationSettings lfo;
    lfo.enabled = true;
    lfo.lfoEnabled = true;
    lfo.lfoDepth = 0.37f;
    lfo.rate = 0.123f;
    lfo.waveform = 2;
    processor.modulationManager.setSettings ("outputGain", lfo);
    processor.snapshotManager.storeCurrentSound (2);
    processor.parameters.getParameter ("compThreshold")->setValueNotifyingHost (0.3f);
}

// The text of a plug-in state blob's element; empty when it is none.
inline juce::String stateText (const juce::MemoryBlock& blob)
{
    const auto element = qs::core::readStateBlob (blob.getData(), (juce::int64)blob.getSize());
    return element != nullptr ? element->toString() : juce::String();
}

// The first line in which two texts differ, both versions, for a failure message.
inline std::string firstDifferentLine (const juce::String& a, const juce::String& b)
{
    juce::StringArray linesA, linesB;
    linesA.addLines (a);
    linesB.addLines (b);
    for (int i = 0; i < std::max (linesA.size(), linesB.size()); ++i)
        if (linesA[i] != linesB[i])
            return ("line " + juce::String (i + 1) + ": " + linesA[i].trim() + " / " + linesB[i].trim())
                .toStdString();
    return "the same text";
}
} // namespace qs::test
