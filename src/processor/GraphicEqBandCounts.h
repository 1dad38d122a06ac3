#pragma once

#include "core/MessageThreadTrigger.h"
#include "dsp/dynamics_eq/GraphicEQ.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace qs::core
{
// Hands the band layout choices "geq1Bands" and "geq2Bands" to the two graphic EQs. The layout is
// switched on the message thread: at once when the change comes from there, otherwise (a host's
// automation on its audio thread) through a message-thread trigger; a state restore, which sets
// the EQs' bands on its own thread, switches what is pending at its end.
class GraphicEqBandCounts
{
public:
    GraphicEqBandCounts (qs::dsp::GraphicEQ& first, qs::dsp::GraphicEQ& second);

    static constexpr const char* firstId = "geq1Bands";
    static constexpr const char* secondId = "geq2Bands";

    // Message thread: the tree's current choices, at once.
    void applyCurrent (juce::AudioProcessorValueTreeState& tree);
    // Any thread; true when the identifier is one of the two choices.
    bool parameterChanged (const juce::String& parameterID, float newValue);
    // The thread restoring or saving a state: a choice not yet switched is switched now, so that
    // the layouts follow the choices at once.
    void applyPendingNow() { pendingCounts.handleNowIfNeeded(); }

private:
    void applyPending();

    std::array<qs::dsp::GraphicEQ*, 2> equalisers;
    std::array<std::atomic<int>, 2> pending{0, 0};
    MessageThreadTrigger pendingCounts{[this] { applyPending(); }};
};
} // namespace qs::core
