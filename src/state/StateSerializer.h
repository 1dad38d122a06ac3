#pragma once

#include "state/SoundDefinition.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace qs::core
{
class SnapshotManager;

// Writes and reads the host state (framed, compressed) and the sound blob (framed) of a processor.
class PluginStateSerializer
{
public:
    PluginStateSerializer (int version = 1, bool stampSound = false)
        : formatVersion (version), stampSoundVersion (stampSound)
    {
    }
    virtual ~PluginStateSerializer() = default;

    void getStateInformation (juce::MemoryBlock& block);
    // A blob that cannot be used changes nothing.
    void setStateInformation (const void* data, int size);
    bool loadSoundState (const void* data, int size, bool immediate);
    bool saveSoundState (juce::MemoryBlock& block);

    juce::AudioProcessorValueTreeState* parameterTree = nullptr;
    SnapshotManager* snapshotManager = nullptr;
    int formatVersion = 1;
    bool stampSoundVersion = false;
    SoundDefinition* soundDefinition = nullptr;
    std::function<float()> getUiScale;
    std::function<void (float)> setUiScale;
    std::function<int()> getSelectedTab;
    std::function<void (int)> setSelectedTab;
    // The editor view store, copied and replaced whole under its own lock.
    std::function<juce::NamedValueSet()> getEditorView;
    std::function<void (const juce::NamedValueSet&)> setEditorView;

protected:
    virtual void writeExtraState (juce::XmlElement&) {}
    virtual void writeAfterSlots (juce::XmlElement&) {}
    virtual void writeProductState (juce::XmlElement&) {}
    virtual void beforeRestore (const juce::XmlElement&) {}
    virtual void readExtraState (const juce::XmlElement&) {}
    virtual void readProductState (const juce::XmlElement&) {}
    virtual void writeSoundExtras (juce::XmlElement&) {}
    virtual void readSoundExtras (const juce::XmlElement&) {}
    virtual std::optional<float> readUiScale (const juce::XmlElement& element)
    {
        return (float)element.getDoubleAttribute ("factor", 0.0);
    }
    virtual void upgradeState (juce::XmlElement&, int /*version*/, bool /*isSound*/) {}
    virtual void afterRestore (const juce::XmlElement&, int /*version*/) {}
};

// The product's serializer.
class StateSerializer : public PluginStateSerializer
{
public:
    StateSerializer() : PluginStateSerializer (1, false) {}

    std::function<void (juce::uint64)> setRandomSeed;
};
} // namespace qs::core
