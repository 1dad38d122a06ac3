#pragma once

#include "support/BareProcessor.h"

namespace qs::test
{
// A parameter tree filled from the processor's parameter layout, so the layout can be inspected as a
// host sees it without the rest of the processor.
class ParameterHost : public BareProcessor
{
public:
    ParameterHost();

    juce::AudioProcessorValueTreeState tree;
};

// One tree for the read-only checks of every test; built on first use.
const ParameterHost& sharedParameterHost();

// The tree's parameter by identifier, or nullptr.
juce::RangedAudioParameter* findParameter (const juce::String& identifier);
} // namespace qs::test
