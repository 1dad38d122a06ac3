#pragma once

#include "state/SoundDefinition.h"

#include <juce_audio_processors/juce_audio_processors.h>

class qsRandomizationManager;

namespace qs::modulation
{
class qsModulationManager;
}

namespace qs::core
{
class DSPChain;

// The product's sound: the parameter tree, randomisation, modulation and the chain's ingredients.
class TormivexSound : public SoundDefinition
{
public:
    TormivexSound (juce::AudioProcessorValueTreeState& tree, qsRandomizationManager& randomization,
                   qs::modulation::qsModulationManager& modulation, DSPChain& chain)
        : parameters (tree), randomizationManager (randomization), modulationManager (modulation),
          dspChain (chain)
    {
    }

    int getLoadScope() const override { return 1; }

    juce::AudioProcessorValueTreeState& parameters;
    qsRandomizationManager& randomizationManager;
    qs::modulation::qsModulationManager& modulationManager;
    DSPChain& dspChain;
};
} // namespace qs::core
