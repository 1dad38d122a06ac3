#pragma once

#include "core/ExtraStateEntry.h"
#include "modulation/qsRandomizationManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace qs::modulation
{
class qsModulationManager;
}

class qsRandomizationController;

namespace qs::dsp
{
class EffectBase;
class GraphicEQ;
class WaveshaperCurve;
class IRLoader;
class KeyLearner;
} // namespace qs::dsp

namespace qs
{
class TestAudioPlayer;
class TestSignalGenerator;
} // namespace qs

namespace qs::core
{
class AudioActivity;
class LockedPropertySet;
class SnapshotManager;

// One effect of the chain as presets and the effect clipboard see it.
struct EffectIngredients
{
    juce::String type;
    std::vector<std::pair<juce::String, juce::String>> prefixes; // (instance prefix, generic prefix)
    juce::StringArray parameterIds;
    std::vector<ExtraStateEntry> extras;

    // The id without its instance prefix, so that settings move between instances of one type.
    juce::String keyForParameterId (const juce::String& id) const;
};

using EffectIngredientTable = std::vector<std::pair<juce::String, EffectIngredients>>;

// The live objects whose state is not a parameter, and how a missing file is reported.
struct EffectObjects
{
    juce::AudioProcessor* processor = nullptr;
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    dsp::GraphicEQ* eq1Graphic = nullptr;
    dsp::GraphicEQ* eq2Graphic = nullptr;
    dsp::WaveshaperCurve* waveshaper = nullptr;
    dsp::IRLoader* irLoader = nullptr;
    // Shows a warning (title, message); an asynchronous alert window when not set.
    std::function<void (const juce::String&, const juce::String&)> warn;
};

EffectIngredientTable buildEffectIngredientTable (const EffectObjects& objects);
EffectIngredients findEffectIngredients (const EffectIngredientTable& table, const juce::String& effectId);
juce::StringArray collectEffectParameterIds (const juce::AudioProcessor& processor,
                                             const juce::String& prefix, const juce::StringArray& excludedIds,
                                             const juce::StringArray& excludedPrefixes);
EffectIngredients makeEffectIngredients (const juce::AudioProcessor& processor, const juce::String& type,
                                         const juce::String& prefix,
                                         const juce::StringArray& excludedPrefixes,
                                         juce::StringArray excludedIds);

ExtraStateEntry makeGraphicCurveEntry (dsp::GraphicEQ& eq, const juce::String& randomizationId);
ExtraStateEntry makeWaveshaperCurveEntry (dsp::WaveshaperCurve& curve);
ExtraStateEntry makeIrFileEntry (dsp::IRLoader& loader,
                                 std::function<void (const juce::String&, const juce::String&)> warn);

// Hands the action to the undo manager's perform; without an undo manager it performs once.
void performUndoableAction (juce::UndoManager* undoManager, std::unique_ptr<juce::UndoableAction> action);

// The per-parameter modulation rate and depth ids, which travel with their parameter.
bool isModulationCompanionId (const juce::String& id);

// One undo step from a pair of functions; without an undo manager perform runs once.
void performStateChange (juce::UndoManager* undoManager, std::function<void()> perform,
                         std::function<void()> undo);

// References into a processor that copying, pasting, loading and saving an effect need.
struct EffectContext
{
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    modulation::qsModulationManager* modulationManager = nullptr;
    qsRandomizationManager* randomizationManager = nullptr;
    juce::UndoManager* undoManager = nullptr;
    std::function<void()> notifyActionBoundary = [] {};
    LockedPropertySet* uiProperties = nullptr;
    // What the effect panels bind to besides the above: the controller, and the effect at a chain
    // place by its member name (null for an unknown name or a place without an effect).
    qsRandomizationController* randomizationController = nullptr;
    std::function<dsp::EffectBase*(std::string_view placeName)> effectAt;
    // The linear levels leaving the chain and leaving the output stage, for the output panel's meters.
    std::function<float()> chainOutputLevel, outputLevel;
    // The test sources of the chain's entry and the snapshot slots (null without a processor).
    TestAudioPlayer* testPlayer = nullptr;
    TestSignalGenerator* testGenerator = nullptr;
    SnapshotManager* snapshots = nullptr;
    // Whether the audio thread processes, for panels whose changes wait for their effect's fade.
    const AudioActivity* audioActivity = nullptr;
    // The processor's key learning, for the pitch detection panel; null without one.
    dsp::KeyLearner* keyLearner = nullptr;

    void applyRandomizationFlags (const juce::String& id, RandomizationFlags flags, bool applyRandomizable,
                                  bool applyModRandomizable) const;
};
} // namespace qs::core
