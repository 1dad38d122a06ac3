#pragma once

#include <juce_core/juce_core.h>

namespace qs::gui::scheme
{
// What a level meter shows for a block peak (linear): -60 dB while the effect is off, else
// 20 log10 of the peak floored at -100 dB (a peak of 0 or less, or not a number, is -100 dB).
float meterLevelDb (float peak, bool effectOn) noexcept;

// The panel's own randomisation key: the prefix, or the default id while the prefix is empty.
juce::String groupKey (const juce::String& prefix, const juce::String& defaultId);

// Beats per minute that a tempo-synced control converts note values with while no effect is bound
// or the host reports no tempo.
constexpr double fallbackTempo = 120.0;
template <typename Effect> double tempoOf (const Effect* effect)
{
    const double bpm = effect != nullptr ? effect->getTempo() : 0.0;
    return bpm > 0.0 ? bpm : fallbackTempo;
}
} // namespace qs::gui::scheme
