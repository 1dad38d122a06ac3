#pragma once

#include "core/MessageThreadTrigger.h"
#include "state/SnapshotUndoGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace qs::core
{
// What a host asks of the processor through its trigger parameters and program calls: the
// program list, program changes, undo and redo. The audio thread turns rising edges into
// requests; the message thread serves them. Raising a trigger is no edit: its value reaches the
// tree outside the undo history, so that an undo never undoes the raise of "undo" itself.
class HostRequests : private juce::AudioProcessorListener
{
public:
    // loadProgram (index, direct) loads a program; isNonRealtime tells how the processor runs;
    // the undo manager serves undo and redo.
    HostRequests (std::function<bool (int, bool)> loadProgram, std::function<bool()> isNonRealtime,
                  juce::UndoManager& undoManager);
    ~HostRequests() override;

    // Message thread: the trigger parameters of the tree.
    void bind (juce::AudioProcessorValueTreeState& tree);
    // With a guard, undo and redo take only the sounding snapshot's steps.
    void setUndoGuard (SnapshotUndoGuard* guard) noexcept { undoGuard = guard; }

    // Audio thread, every block: looks for rising edges and queues what they ask. Non-realtime
    // processing loads a program at once.
    void processTriggers (bool nonRealtime);
    // Message thread: serves the program, undo and redo requests queued by the audio thread.
    void handleRequests (bool nonRealtime);

    // Queues handleRequests for the message thread; lock-free, safe on the audio thread.
    void trigger() noexcept { messageTrigger.trigger(); }
    void handleNowIfNeeded() { messageTrigger.handleNowIfNeeded(); }
    void cancelPending() noexcept { messageTrigger.cancelPending(); }

    struct ProgramEntry
    {
        juce::String name;
    };
    std::vector<ProgramEntry>& getPrograms() noexcept { return programList; }
    int getNumPrograms() const noexcept;
    int getCurrentProgram() const noexcept { return currentProgram.load(); }
    void setCurrentProgram (int index) noexcept { currentProgram.store (index); }
    const juce::String getProgramName (int index) const;

    std::atomic<int>& pendingProgramRequest() noexcept { return pendingProgram; }
    int getPendingUndoCount() const noexcept { return pendingUndoCount.load(); }
    int getPendingRedoCount() const noexcept { return pendingRedoCount.load(); }

    static bool isRisingEdge (const std::atomic<float>* value, bool& wasHigh);

private:
    // Message thread: a trigger's change, after the tree's own listener has it.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void syncTriggersToTree();

    juce::AudioProcessorValueTreeState* tree = nullptr;
    std::array<juce::RangedAudioParameter*, 6> triggerParameters{};
    std::function<bool (int, bool)> load;
    std::function<bool()> runsNonRealtime;
    juce::UndoManager& undo;
    SnapshotUndoGuard* undoGuard = nullptr;

    std::vector<ProgramEntry> programList;
    std::atomic<int> currentProgram{0}; // read by the audio thread
    std::array<std::atomic<float>*, 6> hostTriggers{};
    std::array<bool, 5> triggerWasHigh{};
    int lastPresetSelect = 0;
    std::atomic<int> pendingProgram{-1};
    std::atomic<int> pendingUndoCount{0};
    std::atomic<int> pendingRedoCount{0};
    MessageThreadTrigger messageTrigger;
};
} // namespace qs::core
