#pragma once

#include "state/SoundDefinition.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <optional>

namespace qs::dsp
{
class IRLoader;
}

namespace qs::core
{
class SnapshotManager;
class TormivexSound;

// The root element of the product's host state and sounds: its parameter tree's type.
inline constexpr const char* productStateRoot = "Parameters";

// Why an element is no sound or state of a tree of this type ("its root element is <x>, not
// <Parameters>"); empty when it is one.
juce::String findRootProblem (const juce::XmlElement& element, const juce::String& rootName);

// The element of a host state that restoring over a tree of this type takes: a readable blob
// whose root is that tree's type and holds at least one element. None otherwise, and fault, when
// given, then receives the reason.
std::unique_ptr<juce::XmlElement> readRestorableState (const void* data, juce::int64 size,
                                                       const juce::String& rootName,
                                                       juce::String* fault = nullptr);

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
    // Why the last loadSoundState failed ("its XML is cut short: ..."); empty after a success.
    const juce::String& getSoundLoadFault() const noexcept { return soundLoadFault; }
    // What the state or sound read last held that could not be read and took its default
    // instead, one line each ("its value "abc" for mix is not a number, so mix keeps its default").
    const juce::StringArray& getLoadNotes() const noexcept { return loadNotes; }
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

private:
    juce::String soundLoadFault;
    juce::StringArray loadNotes;
};

// One getter and one setter of a value the host state keeps outside the sound. An empty getter
// means the value is not written, an empty setter that it is not read.
template <typename Value> struct StateHook
{
    std::function<Value()> get;
    std::function<void (Value)> set;
};

// The product's serializer: adds the test player's file, the impulse-response file, the last
// folders and the per-instance settings to the host state (presets carry none of them).
class StateSerializer : public PluginStateSerializer
{
public:
    using TextHook = StateHook<juce::String>;
    using BoolHook = StateHook<bool>;
    using IntHook = StateHook<int>;
    using FileHook = StateHook<juce::File>;

    StateSerializer() : PluginStateSerializer (1, false) {}

    // Sets the base's sound definition too.
    void setSound (TormivexSound* sound);
    void setFolderHooks (TextHook preset, TextHook theme, TextHook randomizable, TextHook ir, TextHook looper,
                         TextHook audioPlayer);
    void setSettingsHooks (BoolHook parameterArtEnabled, BoolHook adaaEnabled, IntHook oversamplingFactor,
                           BoolHook displaySignalLevels, IntHook looperMode);
    void setVisualizerViewHooks (TextHook visualizerView);

    TormivexSound* tormivexSound = nullptr;
    // The test player's current file and its loading; empty while there is no player (the player
    // lives above the state).
    FileHook testPlayerFile;
    qs::dsp::IRLoader* irLoader = nullptr;
    BoolHook suspendWhenSilent;
    std::function<std::optional<juce::uint64>()> getRandomSeed;
    std::function<void (juce::uint64)> setRandomSeed;
    // Runs after "LastDirectories" and "Settings" were read, present or not.
    std::function<void()> onRestored;

    static constexpr int numFolders = 6;

protected:
    void writeExtraState (juce::XmlElement& state) override;
    void writeProductState (juce::XmlElement& state) override;
    void readExtraState (const juce::XmlElement& state) override;
    void readProductState (const juce::XmlElement& state) override;
    std::optional<float> readUiScale (const juce::XmlElement& element) override;

private:
    void readSettings (const juce::XmlElement& settings);

    std::array<TextHook, numFolders> folders;
    BoolHook parameterArtEnabled, adaaEnabled, displaySignalLevels;
    IntHook oversamplingFactor, looperMode;
    TextHook visualizerView;
};
} // namespace qs::core
