// Fixed settings rendered through the whole processor must match the stored reference renders
// sample for sample, so that work saved on the audio road never changes what it outputs.
#include "processor/ProcessorTestRig.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using qs::test::ProcessorRig;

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

const std::vector<RenderCase>& renderCases()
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
    };
    return cases;
}

// A deterministic test signal: a rising sine with a little noise, different in each channel.
juce::AudioBuffer<float> testSignal (int length)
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

juce::AudioBuffer<float> renderCase (const RenderCase& c)
{
    ProcessorRig rig (48000.0, c.blockSize);
    for (const auto& [id, value] : c.settings)
        EXPECT_TRUE (rig.set (id, value)) << id;

    constexpr int length = 24000;
    auto buffer = testSignal (length);
    juce::MidiBuffer midi;
    if (c.learnFloors)
    {
        rig->dspChain.noiseGate.getDenoiser().startLearning();
        auto learnSignal = testSignal (48000 + c.blockSize);
        for (int start = 0; start < learnSignal.getNumSamples(); start += c.blockSize)
        {
            const auto n = std::min (c.blockSize, learnSignal.getNumSamples() - start);
            juce::AudioBuffer<float> block (learnSignal.getArrayOfWritePointers(), 2, start, n);
            rig->processBlock (block, midi);
        }
        EXPECT_FALSE (rig->dspChain.noiseGate.getDenoiser().isLearning()) << c.name;
    }
    for (int start = 0; start < length; start += c.blockSize)
    {
        if (start >= length / 2 && start - c.blockSize < length / 2)
        {
            for (const auto& [id, value] : c.halfway)
                EXPECT_TRUE (rig.set (id, value)) << id;
        }
        const auto n = std::min (c.blockSize, length - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
        rig->processBlock (block, midi);
    }
    return buffer;
}

juce::File referenceFile (const RenderCase& c)
{
    return juce::File (TORMIVEX2_TEST_DATA_DIR)
        .getChildFile ("renders")
        .getChildFile (juce::String (c.name) + ".wav");
}
} // namespace

TEST (RenderReference, FixedSettingsRenderAsTheStoredReferences)
{
    const bool rewrite = std::getenv ("TORMIVEX2_WRITE_RENDERS") != nullptr;
    for (const auto& c : renderCases())
    {
        const auto out = renderCase (c);
        const auto file = referenceFile (c);
        if (rewrite)
        {
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (qs::test::writeWav (file, out, 48000.0, 32)) << file.getFullPathName();
            continue;
        }
        const auto reference = qs::test::readWav (file);
        ASSERT_TRUE (reference.ok) << c.name << ": no reference render at " << file.getFullPathName();
        ASSERT_EQ (reference.samples.getNumSamples(), out.getNumSamples()) << c.name;
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                worst =
                    std::max (worst, std::abs (out.getSample (ch, i) - reference.samples.getSample (ch, i)));
        EXPECT_LE (worst, 1.0e-6f) << c.name;
    }
    // Rewriting the references is never a pass.
    EXPECT_FALSE (rewrite) << "reference renders rewritten; run again without TORMIVEX2_WRITE_RENDERS";
}
