#pragma once

#include "modulation/ModulationSettings.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace qs::modulation
{
// Which part of a setup a randomisation touches.
enum class RandomizeKind : std::int32_t
{
    Everything = 0,
    Lfo = 1,
    Envelope = 2,
    Steps = 3,
    KeyEnvelope = 4,
    StepPattern = 5,
    KeyEnvelopeShape = 6,
    Input = 7,
    Formula = 8
};

// Moves a setup towards fresh random values by `amount` (0..1), skipping the settings whose bits are
// set in its exclusion masks. `generator` is a 48-bit state, advanced by every draw. Message thread.
void randomizeModulationSettings (ModulationSettings& settings, std::uint64_t& generator, float amount,
                                  int kind, bool allowToggle);

// The same with a framework generator, whose seed is the state.
void randomizeModulationSettings (ModulationSettings& settings, juce::Random& generator, float amount,
                                  int kind, bool allowToggle);
} // namespace qs::modulation
