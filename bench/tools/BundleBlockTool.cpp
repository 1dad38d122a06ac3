// The cost of single blocks through the VST3 bundle in a small host: loads the bundle, switches the
// impulse-response loader on with the given file, then plays passes of seconds of noise in blocks
// of the given size, timing each processBlock as the thread's CPU time. Prints, per pass, the worst
// block as a percentage of the block's real-time budget and the count of blocks over 50 % and over
// 100 % of it.
//   tormivex2_bundle_tool <bundle> <response.wav> [block 64] [passes 10] [seconds 10]
#include "core/BinaryXml.h"
#include "state/StateEnvelope.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

namespace
{
// CPU time of the calling thread alone: waiting and preemption don't count, and neither does work
// the plug-in hands to other threads.
double threadSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1.0e-9 * (double)t.tv_nsec;
}

// The component chunk of the framework's VST3 host state, without its private data at the end.
juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
{
    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize());
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return {};
    juce::MemoryBlock chunk;
    // JUCE's own base64 form, which carries the byte count in front; hostStateAround writes the
    // same form back.
    chunk.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());
    const juce::String marker = "JUCEPrivateData";
    const auto markerSize = (size_t)marker.length();
    // A chunk that is too short for the trailer, or doesn't end in the marker, has no private data
    // to cut and is returned whole.
    if (chunk.getSize() < markerSize + 16 ||
        juce::String::fromUTF8 (chunk.begin() + chunk.getSize() - markerSize, (int)markerSize) != marker)
        return chunk;
    juce::uint64 privateSize = 0;
    // Read from the end, the trailer is the 15-byte marker, an eight-byte size, then that many
    // bytes of private data.
    std::memcpy (&privateSize, chunk.begin() + chunk.getSize() - markerSize - 8, 8);
    // The 16 covers the size field and eight more bytes ahead of the private data. A 1000-byte
    // chunk with 20 private bytes keeps 1000 - 15 - 16 - 20 = 949.
    return juce::MemoryBlock (chunk.getData(), chunk.getSize() - markerSize - 16 - (size_t)privateSize);
}

// The inverse of componentState: wraps a component chunk in the XML that the hosted instance's
// setStateInformation reads. No private data is put back.
juce::MemoryBlock hostStateAround (const juce::MemoryBlock& component)
{
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (head, block);
    return block;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s <bundle> <response.wav> [block] [passes] [seconds]\n", argv[0]);
        return 2;
    }
    // Declared before the format and the instances, so that JUCE's message manager outlives them
    // all.
    const juce::ScopedJuceInitialiser_GUI juce;
    const int blockSize = argc > 3 ? std::atoi (argv[3]) : 64;
    const int passes = argc > 4 ? std::atoi (argv[4]) : 10;
    const double seconds = argc > 5 ? std::atof (argv[5]) : 10.0;
    constexpr double rate = 48000.0;

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, argv[1]);
    if (found.isEmpty())
    {
        std::fprintf (stderr, "no plug-in in %s\n", argv[1]);
        return 1;
    }
    // A fresh instance for each pass, so no pass inherits audio state or warmed-up buffers from
    // the one before.
    for (int pass = 0; pass < passes; ++pass)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], rate, blockSize, error);
        if (instance == nullptr)
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            return 1;
        }
        // The plug-in's own default state is the starting point: it is unwrapped, two settings are
        // changed, and it is wrapped again. All other values stay as the plug-in saved them.
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        const auto component = componentState (state);
        auto element = qs::core::readStateBlob (component.getData(), (juce::int64)component.getSize());
        if (element == nullptr)
        {
            std::fprintf (stderr, "unreadable state\n");
            return 1;
        }
        // Only a child that is already in the state is changed; none is added for a missing id.
        for (auto* child : element->getChildIterator())
            if (child->getStringAttribute ("id") == "irEnabled")
                child->setAttribute ("value", 1.0);
        auto* ir = element->getChildByName ("IRLoader");
        if (ir == nullptr)
            ir = element->createNewChildElement ("IRLoader");
        ir->setAttribute ("path", juce::File (argv[2]).getFullPathName());
        juce::MemoryBlock changed;
        qs::core::writeBinaryXml (*element, changed);
        const auto host = hostStateAround (changed);
        instance->setStateInformation (host.getData(), (int)host.getSize());

        // Prepared after the state is set, so the loader's switch and path have been handed over
        // before the first block.
        instance->setRateAndBufferSizeDetails (rate, blockSize);
        instance->prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Seeded anew in each pass, so every pass plays the same noise and the passes can be
        // compared.
        std::mt19937 rng (1);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        const auto budget = blockSize / rate;
        // The cast applies to the product, then the division drops a partial block: 10 s at 48 kHz
        // is 480000 samples, or 7500 blocks of 64. The loop runs 7600, the first 100 untimed in
        // the result.
        const int blocks = (int)(seconds * rate) / blockSize;
        double worst = 0.0;
        int overHalf = 0, over = 0;
        for (int b = 0; b < blocks + 100; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, noise (rng));
            // The noise is generated before the clock is read, so its cost stays out of the
            // measurement.
            const auto start = threadSeconds();
            instance->processBlock (buffer, midi);
            const auto elapsed = threadSeconds() - start;
            if (b < 100)
                continue; // warming up
            worst = std::max (worst, elapsed);
            // A block over the full budget is counted here too. For 64 samples the budget is 1333
            // us, so this threshold is about 667 us.
            overHalf += elapsed > 0.5 * budget ? 1 : 0;
            over += elapsed > budget ? 1 : 0;
        }
        // The output figure is the peak of the last block alone, a sign of whether sound came
        // through.
        std::printf ("pass %d: %d blocks of %d, worst %.1f %% of the budget, %d over 50 %%, %d over 100 %%, "
                     "output %g\n",
                     pass + 1, blocks, blockSize, worst / budget * 100.0, overHalf, over,
                     (double)buffer.getMagnitude (0, blockSize));
        instance->releaseResources();
    }
    return 0;
}
