// Feeds arbitrary bytes to the processor's host-state restore, as a host reopening a damaged
// project would; a state it takes is written again and heard for a block. After such an input the
// processor returns to its default state, so that a finding reproduces from its input alone.
// With --write-seeds=FOLDER it writes real states (default, modulated, with snapshots) as seeds,
// whole and as one small state per kind of child.
#include "SeedFlag.h"
#include "core/BinaryXml.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/StateEnvelope.h"
#include "support/TemporaryHome.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

struct Host
{
    Host()
    {
        processor.setNonRealtime (true);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.getStateInformation (initial);
    }

    void restoreInitial() { processor.setStateInformation (initial.getData(), (int)initial.getSize()); }

    void runBlock()
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.25f * std::sin ((float)i * 0.07f));
        processor.processBlock (buffer, midi);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    QsEffectAudioProcessor processor;
    juce::MemoryBlock initial;
    bool changed = false;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;
};

Host* host = nullptr;

void writeSeed (const std::filesystem::path& folder, const char* name, const juce::MemoryBlock& state)
{
    juce::File (folder.string()).getChildFile (name).replaceWithData (state.getData(), state.getSize());
    // The plain framing inside the envelope lets the mutations reach the XML.
    const auto payload = qs::core::inflateStateBlob (state.getData(), state.getSize());
    if (!payload.isEmpty())
        juce::File (folder.string())
            .getChildFile (juce::String (name) + "_plain")
            .replaceWithData (payload.getData(), payload.getSize());
}

// Small states of one kind of child each, cut from a whole state, for the mutations to work on.
void writePartSeeds (const std::filesystem::path& folder, const juce::MemoryBlock& state)
{
    const auto whole = qs::core::readStateBlob (state.getData(), (juce::int64)state.getSize());
    if (whole == nullptr)
        return;
    juce::StringArray tags;
    for (auto* child : whole->getChildIterator())
        tags.addIfNotAlreadyThere (child->getTagName());
    for (const auto& tag : tags)
    {
        juce::XmlElement part (whole->getTagName());
        for (int i = 0; i < whole->getNumAttributes(); ++i)
            part.setAttribute (whole->getAttributeName (i), whole->getAttributeValue (i));
        int kept = 0;
        for (auto* child : whole->getChildWithTagNameIterator (tag))
            if (kept++ < 40)
                part.addChildElement (new juce::XmlElement (*child));
        // A slot keeps its first forty values.
        for (auto* slots : part.getChildWithTagNameIterator ("ComparisonSlots"))
            for (auto* slot : slots->getChildIterator())
                while (slot->getNumAttributes() > 40)
                    slot->removeAttribute (slot->getAttributeName (40));
        juce::MemoryBlock framing;
        if (qs::core::writeBinaryXml (part, framing))
            juce::File (folder.string())
                .getChildFile ("part_" + tag)
                .replaceWithData (framing.getData(), framing.getSize());
    }
}

// A state naming a short sound file (beside the corpus) for the test player and the IR loader.
void writeFileSeed (const std::filesystem::path& folder)
{
    const auto wav =
        juce::File (folder.string()).getSiblingFile ("processor-state-files").getChildFile ("ir.wav");
    wav.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> impulse (2, 480);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    impulse.setSample (1, 3, 0.5f);
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (wav.createOutputStream().release(), sampleRate, 2, 24, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (impulse, 0, impulse.getNumSamples());
    }
    juce::XmlElement root ("Parameters");
    root.setAttribute ("formatVersion", 1);
    auto* enabled = root.createNewChildElement ("PARAM");
    enabled->setAttribute ("id", "irEnabled");
    enabled->setAttribute ("value", 1);
    root.createNewChildElement ("AudioPlayer")->setAttribute ("path", wav.getFullPathName());
    root.createNewChildElement ("IRLoader")->setAttribute ("path", wav.getFullPathName());
    juce::MemoryBlock block;
    if (qs::core::writeBinaryXml (root, block))
        juce::File (folder.string())
            .getChildFile ("part_files")
            .replaceWithData (block.getData(), block.getSize());
}

void writeSeeds (const std::filesystem::path& folder)
{
    std::filesystem::create_directories (folder);
    auto& p = host->processor;
    juce::MemoryBlock state;
    p.getStateInformation (state);
    writeSeed (folder, "default", state);

    for (const char* id : {"reverbEnabled", "delayEnabled", "compEnabled", "reverbSpillover"})
        p.parameters.getParameter (id)->setValueNotifyingHost (1.0f);
    p.parameters.getParameter ("compThreshold")->setValueNotifyingHost (0.3f);
    qs::modulation::ModulationSettings setup;
    setup.enabled = setup.lfoEnabled = true;
    setup.stepEnabled = true;
    setup.keyEnvEnabled = true;
    setup.exprEnabled = true;
    std::strcpy (setup.formulaText, "sin(t*2)*x");
    p.modulationManager.setSettings ("compThreshold", setup);
    p.modulationManager.setSettings ("reverbMix", setup);
    p.getStateInformation (state);
    writeSeed (folder, "modulated", state);

    p.snapshotManager.storeCurrentSound (1);
    p.parameters.getParameter ("reverbRoomSize")->setValueNotifyingHost (0.9f);
    p.snapshotManager.storeCurrentSound (3);
    p.snapshotManager.storeCompareSound();
    p.getStateInformation (state);
    writeSeed (folder, "snapshots", state);
    writePartSeeds (folder, state);
    writeFileSeed (folder);

    juce::MemoryBlock preset;
    if (p.savePresetData (preset))
        juce::File (folder.string())
            .getChildFile ("preset")
            .replaceWithData (preset.getData(), preset.getSize());
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    // Settings the restore writes go to a folder of this run, never to the user's.
    static const qs::test::TemporaryHome home;
    host = new Host();

    writeSeedsWhenAsked (*argc, *argv, writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t)std::numeric_limits<int>::max())
        return 0;
    if (host->changed)
        host->restoreInitial();
    // Only a blob read as a state of this processor can change anything.
    const auto element = qs::core::readStateBlob (data, (juce::int64)size);
    host->changed = element != nullptr && element->hasTagName ("Parameters");
    host->processor.setStateInformation (data, (int)size);
    if (host->changed)
    {
        juce::MemoryBlock written;
        host->processor.getStateInformation (written);
        host->runBlock();
    }
    return 0;
}
