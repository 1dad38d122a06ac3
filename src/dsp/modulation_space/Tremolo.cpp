/*
 * Multiplies each channel by a gain that an LFO lowers from unity. Rates are taken once per block
 * and handed to the clock, while depth is read for each sample; the resulting gain then goes
 * through a short ramp before it reaches the audio. Tempo, sync and note changes go to the rates
 * helper, which works with the clock's sync state.
 */
#include "dsp/modulation_space/Tremolo.h"

#include "dsp/modulation_space/BlockReader.h"
#include "dsp/modulation_space/LfoShapes.h"

namespace qs::dsp
{
Tremolo::Tremolo() : EffectBase ("tremolo")
{
    addContinuous ("LeftRate", leftRate);
    addContinuous ("RightRate", rightRate);
    addContinuous ("Depth", depth);
    addChoice ("Waveform", waveform, 0, 4);
    addEnabledSwitch();
    addSwitch ("RateLinked", rateLinked);
    addSwitch ("TempoSync", tempoSync);
    addChoice ("LeftNoteValue", leftNoteValue, 0, noteValueCount - 1);
    addChoice ("RightNoteValue", rightNoteValue, 0, noteValueCount - 1);
}

Tremolo::~Tremolo() = default;

void Tremolo::updateSyncedRates() noexcept
{
    rates.update (clock.sync);
}

void Tremolo::updateTempo (double bpm) noexcept
{
    rates.tempoChanged (clock, bpm);
}

void Tremolo::parameterStored (int index, float)
{
    if (index == tempoSyncIndex)
        rates.syncSwitched (clock.sync, getTree(), getParameterId (leftRateIndex),
                            getParameterId (rightRateIndex));
    else if (index == leftNoteIndex || index == rightNoteIndex)
        rates.noteChanged (clock.sync);
}

void Tremolo::stateAttached()
{
    rates.noteChanged (clock.sync);
}

void Tremolo::prepareEffect (double rate, int)
{
    clock.prepare (rate);
    // A ramp of 5 ms, 240 steps at 48000 Hz, softens the edges of LFO shapes that jump.
    const int rampSteps = (int)std::floor (0.005 * rate);
    leftGain.reset (rampSteps);
    rightGain.reset (rampSteps);
}

void Tremolo::resetEffect() noexcept
{
    // Unity gain, so that the first samples after a reset start unattenuated.
    leftGain.setCurrentAndTargetValue (1.0f);
    rightGain.setCurrentAndTargetValue (1.0f);
    clock.leftPhase = clock.rightPhase = 0.0f;
    clock.sampleCounter = 0;
}

void Tremolo::processEffect (float* left, float* right, int n) noexcept
{
    const int shape = waveform.load (std::memory_order_relaxed);
    const bool linked = rateLinked.load (std::memory_order_relaxed);
    const float rL = leftRate.applyModulation (leftRate.target);
    const float rR = rightRate.applyModulation (rightRate.target);
    clock.beginBlock (rL, rR, tempoSync.load (std::memory_order_relaxed), getSampleRate());

    // With v from -1 to 1, the gain runs from 1 - d up to 1 and never boosts: v = 0 at d = 0.5
    // gives 0.75.
    const auto gainOf = [] (float v, float d) { return 1.0f - (1.0f - (v + 1.0f) * 0.5f) * d; };
    BlockReader depthReader (depth);
    for (int i = 0; i < n; ++i)
    {
        const float d = depthReader.next();
        const float gL = gainOf (lfoShape (shape, clock.nextLeftPhase(), LfoVariant::tremolo), d);
        leftGain.setTargetValue (gL);
        left[i] *= leftGain.getNextValue();
        if (right != nullptr)
        {
            // The right phase is fetched even while linked, though the left gain is then used for
            // both sides.
            const float vR = lfoShape (shape, clock.nextRightPhase(), LfoVariant::tremolo);
            rightGain.setTargetValue (linked ? gL : gainOf (vR, d));
            right[i] *= rightGain.getNextValue();
        }
        // Once per sample, after both sides have taken their phases.
        clock.endSample();
    }
}
} // namespace qs::dsp
