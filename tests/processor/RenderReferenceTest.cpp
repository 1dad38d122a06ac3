// Fixed settings rendered through the whole processor must match the stored reference renders
// sample for sample, so that work saved on the audio road never changes what it outputs.
#include "processor/ProcessorTestRig.h"
#include "support/ReferenceRenders.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using qs::test::ProcessorRig;
using qs::test::RenderCase;
using qs::test::renderCases;

juce::AudioBuffer<float> renderCase (const RenderCase& c)
{
    ProcessorRig rig (48000.0, c.blockSize);
    for (const auto& [id, value] : c.settings)
        EXPECT_TRUE (rig.set (id, value)) << id;

    constexpr int length = 24000;
    auto buffer = qs::test::referenceTestSignal (length);
    juce::MidiBuffer midi;
    if (c.learnFloors)
    {
        rig->dspChain.noiseGate.getDenoiser().startLearning();
        auto learnSignal = qs::test::referenceTestSignal (48000 + c.blockSize);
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

} // namespace

TEST (RenderReference, FixedSettingsRenderAsTheStoredReferences)
{
    const bool rewrite = std::getenv ("TORMIVEX2_WRITE_RENDERS") != nullptr;
    for (const auto& c : renderCases())
    {
        const auto out = renderCase (c);
        float worst = 0.0f;
        bool compared = false;
        qs::test::compareWithReference (c.name, out, worst, compared);
        if (!compared)
            continue;
#if JUCE_MINGW
        // MinGW's exp and log differ from glibc's in the last place, and the compressors' adaptive
        // times feed that back: up to 0.015 within the half second. With every effect on, the
        // last-place differences add up to a few millionths.
        const auto name = juce::String (c.name);
        const auto tolerance = name == "compressors" ? 0.02f : name == "everything-on" ? 1.0e-5f : 1.0e-6f;
#else
        // With every effect on, six voice analysers' pitch detectors take their lag products from
        // float transforms, and their rounding reaches the output at a few millionths.
        const auto tolerance = juce::String (c.name) == "everything-on" ? 1.0e-5f : 1.0e-6f;
#endif
        EXPECT_LE (worst, tolerance) << c.name;
    }
    // Rewriting the references is never a pass.
    EXPECT_FALSE (rewrite) << "reference renders rewritten; run again without TORMIVEX2_WRITE_RENDERS";
}
