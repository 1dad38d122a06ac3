/*
 * Registers a switch, a gain, a polarity flip and a mode with the effect base, and counts how
 * often its hooks run. A test reads the public counters, parameter values and filter memory
 * directly, so it can check the call history as well as the samples.
 */
#pragma once

#include "dsp/core/EffectBase.h"
#include "support/ParameterTreeHolder.h"

#include <cmath>

namespace qs::test
{
// A tiny test-only effect: gain, optional polarity flip and a one-pole low-pass with history, so
// that the effect pattern and the generic checks have something real to drive.
class ProbeEffect : public qs::dsp::EffectBase
{
public:
    // The order is that of the add calls in the constructor; keep the two lists in step.
    enum Param
    {
        enabledParam,
        gainParam,
        invertParam,
        modeParam
    };

    ProbeEffect() : EffectBase ("probe")
    {
        addEnabledSwitch();
        addContinuous ("Gain", gain);
        addSwitch ("Invert", invert);
        addChoice ("Mode", mode, 0, 1);
        guardsNonFinite = true;
        resetsAfterSkippedBlocks = true;
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout
    makeLayout (const juce::String& prefix = "probe", int defaultMode = 0)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (makeBoolParameter (prefix + "Enabled", false));
        layout.add (makeFloatParameter (prefix + "Gain", 0.0f, 2.0f, 1.0f));
        layout.add (makeBoolParameter (prefix + "Invert", false));
        layout.add (makeChoiceParameter (prefix + "Mode", {"Pass", "Low-pass", "Extra"}, defaultMode));
        return layout;
    }

    qs::core::SmoothedParameterValue gain{1.0f};
    std::atomic<bool> invert{false};
    std::atomic<int> mode{0};
    int processCalls = 0;
    int resetCalls = 0;
    int storedCalls = 0;
    int lastStoredIndex = -1;
    float state[2]{};

protected:
    void parameterStored (int index, float) override
    {
        ++storedCalls;
        lastStoredIndex = index;
    }

    void resetEffect() noexcept override
    {
        ++resetCalls;
        state[0] = state[1] = 0.0f;
    }

    void processEffect (float* left, float* right, int numSamples) noexcept override
    {
        ++processCalls;
        // Both settings are read once per block, so a change made while a block runs waits for the
        // next one.
        const float sign = invert.load() ? -1.0f : 1.0f;
        const bool lowPass = mode.load() == 1;
        for (int i = 0; i < numSamples; ++i)
        {
            // The gain advances once per sample, outside the channel loop, so both channels get
            // the same ramp value.
            const float g = gain.getNextValue() * sign;
            float* channels[2] = {left, right};
            for (int c = 0; c < 2; ++c)
            {
                if (channels[c] == nullptr)
                    continue;
                float x = channels[c][i];
                if (lowPass)
                {
                    // A constant input of 1 from rest gives 0.1, 0.19, 0.271. Gain and sign are
                    // applied afterwards and never enter the memory.
                    state[c] += 0.1f * (x - state[c]);
                    // Flushing tiny values keeps a decaying tail from lingering in slow denormal
                    // numbers.
                    if (std::abs (state[c]) < 1.0e-15f)
                        state[c] = 0.0f;
                    x = state[c];
                }
                channels[c][i] = x * g;
            }
        }
    }
};
} // namespace qs::test
