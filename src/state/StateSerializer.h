#pragma once

#include "state/SoundDefinition.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace qs::core
{
class SnapshotManager;

// Writes and reads the host state and preset blobs of one processor.
class StateSerializer
{
public:
    // Nothing is written or read until the state format exists; loading and saving report failure.
    void getStateInformation (juce::MemoryBlock&) {}
    void setStateInformation (const void*, int) {}
    bool loadSoundState (const void*, int, int) { return false; }
    bool saveSoundState (juce::MemoryBlock&) { return false; }

    int formatVersion = 1;
    juce::AudioProcessorValueTreeState* parameterTree = nullptr;
    SnapshotManager* snapshotManager = nullptr;
    SoundDefinition* soundDefinition = nullptr;
    std::function<void (juce::uint64)> setRandomSeed;
};
} // namespace qs::core
