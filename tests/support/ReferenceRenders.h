#pragma once

#include "support/WavFiles.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace qs::test
{
// Fixed settings whose renders through the whole processor are stored as reference files.
struct RenderCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    int blockSize = 512;
    // Moved halfway through the render, as automation would.
    std::vector<std::pair<const char*, float>> halfway = {};
    // The noise gate learns its floors from a second of the signal before the render.
    bool learnFloors = false;
};

inline const std::vector<RenderCase>& renderCases()
{
    static const std::vector<RenderCase> cases = {
        {"default", {}},
        {"odd-blocks", {}, 100},
        {"filters",
         {{"flt3Enabled", 1},
          {"flt3HPFFreq", 300},
          {"flt0Enabled", 1},
          {"flt0LPFFreq", 5000},
          {"flt1Enabled", 1},
          {"flt1MidGain", 6},
          {"flt2Enabled", 1},
          {"flt4Enabled", 1},
          {"flt4LPFFreq", 9000}}},
        {"gate", {{"denoiseEnabled", 1}}},
        {"gate-learned", {{"denoiseEnabled", 1}, {"denoiseFilterBandThreshold", 3}}, 512, {}, true},
        // Every band below its limit, with a ratio that is not a whole number.
        {"gate-quiet", {{"denoiseEnabled", 1}, {"inputGain", -40}, {"denoiseRatio", 2.5f}}},
        // Every band active, blocks that split the denoiser's chunks, its settings moved halfway.
        {"gate-every-band",
         {{"denoiseEnabled", 1}, {"denoiseFilterBandThreshold", 48}},
         100,
         {{"denoiseFilterBandThreshold", 30},
          {"denoiseRatio", 2.5f},
          {"denoiseAttack", 5},
          {"denoiseRelease", 300}}},
        {"compressors", {{"compEnabled", 1}, {"compThreshold", -24}, {"comp2Enabled", 1}, {"comp2Mode", 1}}},
        {"limiter", {{"limiterEnabled", 1}, {"limiterThreshold", -9}}},
        // From rest to limiting and back, the threshold moved halfway.
        {"limiter-rest-to-active", {{"limiterThreshold", 0}}, 512, {{"limiterThreshold", -9}}},
        {"limiter-active-to-rest",
         {{"limiterThreshold", -9}, {"limiterRelease", 10}},
         512,
         {{"limiterThreshold", 0}}},
        {"output",
         {{"outputGain", -6},
          {"outputPan", 0.3f},
          {"mix", 0.5f},
          {"outputHP", 1},
          {"delayRightSamples", 100},
          {"invertRight", 1}}},
        {"automation",
         {{"flt0Enabled", 1}},
         256,
         {{"flt0LPFFreq", 800}, {"outputGain", -12}, {"delayRightSamples", 300}, {"mix", 0.2f}}},
        // The reverb's engines are made at preparation; the loop's seam and pre-roll storage starts
        // unwritten: the advanced looper records the first half and plays it in the second.
        {"space-and-loops",
         {{"reverbEnabled", 1},
          {"reverbRoomSize", 0.8f},
          {"reverbMix", 0.5f},
          {"looperMode", 1},
          {"advLoopRecord", 1}},
         512,
         {{"reverbDamping", 0.2f}, {"advLoopPlay", 1}}},
        // Every effect on at small blocks.
        {"everything-on",
         {{"flt3Enabled", 1},   {"denoiseEnabled", 1}, {"breathEnabled", 1},   {"atuneEnabled", 1},
          {"throatEnabled", 1}, {"harmEnabled", 1},    {"vocEnabled", 1},      {"deessEnabled", 1},
          {"flt0Enabled", 1},   {"compEnabled", 1},    {"psEnabled", 1},       {"flangerEnabled", 1},
          {"phaserEnabled", 1}, {"wahEnabled", 1},     {"eq1Enabled", 1},      {"flt1Enabled", 1},
          {"ampEnabled", 1},    {"flt2Enabled", 1},    {"eq2Enabled", 1},      {"cabEnabled", 1},
          {"irEnabled", 1},     {"comp2Enabled", 1},   {"flanger2Enabled", 1}, {"phaser2Enabled", 1},
          {"wah2Enabled", 1},   {"tremoloEnabled", 1}, {"reverbEnabled", 1},   {"delayEnabled", 1},
          {"airEnabled", 1},    {"dblEnabled", 1},     {"flt4Enabled", 1}},
         64},
    };
    return cases;
}

// The input of the stored reference renders (tests/data/renders): a rising sine with a little
// noise, different in each channel.
inline juce::AudioBuffer<float> referenceTestSignal (int length)
{
    juce::AudioBuffer<float> signal (2, length);
    std::uint32_t state = 12345u;
    double phase = 0.0;
    for (int i = 0; i < length; ++i)
    {
        phase += juce::MathConstants<double>::twoPi * (100.0 + 4000.0 * i / length) / 48000.0;
        state = state * 1664525u + 1013904223u;
        const auto noise = ((float)(state >> 8) / 16777216.0f - 0.5f) * 0.05f;
        signal.setSample (0, i, 0.5f * (float)std::sin (phase) + noise);
        signal.setSample (1, i, 0.4f * (float)std::sin (phase * 1.5) - noise);
    }
    return signal;
}

inline juce::File referenceRenderFile (const juce::String& name)
{
    return juce::File (TORMIVEX2_TEST_DATA_DIR).getChildFile ("renders").getChildFile (name + ".wav");
}

// The largest difference on both channels between a render and its stored reference, with
// `compared` set; with TORMIVEX2_WRITE_RENDERS in the environment the render is stored instead.
inline void compareWithReference (const juce::String& name, const juce::AudioBuffer<float>& out, float& worst,
                                  bool& compared)
{
    compared = false;
    worst = 0.0f;
    const auto file = referenceRenderFile (name);
    if (std::getenv ("TORMIVEX2_WRITE_RENDERS") != nullptr)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (writeWav (file, out, 48000.0, 32)) << file.getFullPathName();
        return;
    }
    const auto reference = readWav (file);
    ASSERT_TRUE (reference.ok) << name << ": no reference render at " << file.getFullPathName();
    ASSERT_EQ (reference.samples.getNumSamples(), out.getNumSamples()) << name;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (out.getSample (ch, i) - reference.samples.getSample (ch, i)));
    compared = true;
}
} // namespace qs::test
