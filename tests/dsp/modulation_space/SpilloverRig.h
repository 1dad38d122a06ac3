#pragma once

#include "dsp/modulation_space/Reverb.h"
#include "dsp/modulation_space/SpilloverManager.h"
#include "dsp/modulation_space/StereoDelay.h"
#include "support/EffectTestRegistry.h"
#include "support/SignalTools.h"

#include <cmath>

namespace qs::test
{
// The reverb and the delay with their spill-over manager, as the chain holds them, driven through
// snapshot transitions the way the snapshot manager ramps them.
class SpilloverRig
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int fadeLength = 256;

    SpilloverRig()
    {
        manager.addReverb (reverb);
        manager.addDelay (delay);
        reverb.setState (&holder.tree(), "reverb");
        delay.setState (&holder.tree(), "delay");
        for (const char* id : {"reverbSpillover", "delaySpillover"})
            set (id, 1.0f);
    }

    void set (const juce::String& id, float value) { holder.setValue (id, value); }

    void prepare()
    {
        reverb.prepare (rate, 1024);
        delay.prepare (rate, 1024);
        manager.reset();
    }

    // One block through the reverb, then the delay; the input is scaled by the ramp first, as the
    // chain does. Returns the tail bus of the block.
    std::pair<std::vector<float>, std::vector<float>> block (std::vector<float>& left,
                                                             std::vector<float>& right,
                                                             const float* ramp = nullptr, bool mono = false)
    {
        const int n = (int)left.size();
        if (ramp != nullptr)
            for (int i = 0; i < n; ++i)
            {
                left[(size_t)i] *= ramp[i];
                right[(size_t)i] *= ramp[i];
            }
        reverb.setRampGains (ramp);
        delay.setRampGains (ramp);
        if (mono)
        {
            reverb.processMono (left.data(), n);
            delay.processStereo (left.data(), left.data(), n);
        }
        else
        {
            reverb.processStereo (left.data(), right.data(), n);
            delay.processStereo (left.data(), right.data(), n);
        }
        std::vector<float> busLeft ((size_t)n, 0.0f), busRight ((size_t)n, 0.0f);
        reverb.processTails (busLeft.data(), busRight.data(), n);
        delay.processTails (busLeft.data(), busRight.data(), n);
        return {busLeft, busRight};
    }

    // Renders a signal in blocks; returns the largest main output and tail bus sample.
    struct Levels
    {
        float main = 0.0f, tail = 0.0f;
    };
    Levels play (float amplitude, int numSamples, int blockSize = 512)
    {
        Levels levels;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int n = std::min (blockSize, numSamples - start);
            auto left = noise (n, amplitude), right = noise (n, amplitude);
            const auto [busLeft, busRight] = block (left, right);
            levels.main = std::max ({levels.main, peak (left), peak (right)});
            levels.tail = std::max ({levels.tail, peak (busLeft), peak (busRight)});
        }
        return levels;
    }

    // Fade-out, the switch (or restart) at silence, a waiting block, the fade-in and a last block
    // with the rest of the ramp at 1, with noise of the given amplitude as input.
    void transition (int from, int to, float amplitude = 0.0f, int waitSamples = fadeLength)
    {
        fadeOut (amplitude);
        if (from == to)
            manager.restartSnapshot (from);
        else
            manager.switchSnapshot (from, to);
        wait (amplitude, waitSamples);
        fadeIn (amplitude);
    }

    void fadeOut (float amplitude)
    {
        std::vector<float> ramp (fadeLength);
        for (int k = 0; k < fadeLength; ++k)
            ramp[(size_t)k] = std::cos ((float)k / fadeLength * juce::MathConstants<float>::halfPi);
        rampBlock (ramp, amplitude);
    }

    void wait (float amplitude, int numSamples)
    {
        std::vector<float> ramp ((size_t)numSamples, 0.0f);
        lastTail = rampBlock (ramp, amplitude);
    }

    void fadeIn (float amplitude)
    {
        std::vector<float> ramp (fadeLength + 64, 1.0f);
        for (int k = 0; k < fadeLength; ++k)
            ramp[(size_t)k] = std::sin ((float)k / fadeLength * juce::MathConstants<float>::halfPi);
        lastTail = rampBlock (ramp, amplitude);
    }

    // Noise of the amplitude (silence for 0), different for every call.
    std::vector<float> noise (int n, float amplitude)
    {
        if (!(amplitude > 0.0f))
            return std::vector<float> ((size_t)n, 0.0f);
        return makeNoise (n, amplitude, ++seed);
    }

    static float peak (const std::vector<float>& x)
    {
        float p = 0.0f;
        for (float v : x)
            p = std::max (p, std::abs (v));
        return p;
    }

    ParameterTreeHolder holder{productLayout()};
    qs::dsp::Reverb reverb;
    qs::dsp::StereoDelay delay;
    qs::dsp::SpilloverManager manager;
    std::vector<float> lastTail; // left tail bus of the last waiting or fade-in block
    unsigned seed = 17;

private:
    std::vector<float> rampBlock (const std::vector<float>& ramp, float amplitude)
    {
        const int n = (int)ramp.size();
        auto left = noise (n, amplitude), right = noise (n, amplitude);
        return block (left, right, ramp.data()).first;
    }
};
} // namespace qs::test
