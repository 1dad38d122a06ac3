#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qs
{
class qsRandomizationControlStrip;
}

namespace qs::cli
{
// What the command-line job asks of a processor; it finds this side by a dynamic cast.
class CommandLineTarget
{
public:
    virtual ~CommandLineTarget() = default;

    virtual bool loadPresetData (const void* data, int size) = 0;
    // Why the last loadPresetData failed, in a few words ("its XML is cut short: ..."); empty
    // when it did not fail or there is nothing to tell.
    virtual juce::String getPresetLoadFault() { return {}; }
    // What the preset loaded last named but could not restore, one line each.
    virtual juce::StringArray getPresetLoadProblems() { return {}; }
    // What the preset or state read last held that could not be read and took its default
    // instead, one line each.
    virtual juce::StringArray getPresetLoadNotes() { return {}; }
    virtual bool savePresetData (juce::MemoryBlock& destination) = 0;
    virtual juce::String getPresetExtension() = 0;
    virtual bool setRandomSeed (juce::uint32) { return false; }
    virtual bool setRandomSeed64 (juce::uint64) { return false; }
    virtual void parametersChanged() {}
    // Message thread: what was done so far can no longer be undone.
    virtual void startUndoHistory() {}
    virtual qs::qsRandomizationControlStrip* getRandomizationStrip (juce::AudioProcessorEditor*)
    {
        return nullptr;
    }
    virtual juce::StringArray getPageNames() { return {}; }
    virtual bool showPage (juce::AudioProcessorEditor*, const juce::String&) { return false; }
};
} // namespace qs::cli
