/*
 * Moves between snapshot slots, or to a queued sound, while the output is silent. A request takes
 * transitionState from idle to fadingOut; processInputRamp fades the block, calls beginSwitch and
 * holds silence in the switching state until handleAsyncUpdate has applied the sound, then fades
 * in and returns to idle. When no audio runs, watchAudio goes through the same states by way of
 * advanceWithoutAudio. slotLock guards the stored sounds, switchLock guards applying them, and
 * atomics carry the state between threads. Within a block, processInputRamp must run before
 * processOutputRamp, which reuses its gains.
 */
#include "state/SnapshotManager.h"

#include "state/ParameterTreeValues.h"

#include <cmath>

namespace qs::core
{
namespace
{
constexpr float halfPi = 1.5707964f;
const char* const slotLetters[]{"A", "B", "C", "D", "E", "F"};
} // namespace

// The gain table gets its size here, so processInputRamp, which only ever grows it, allocates
// nothing for blocks of up to 8192 samples.
SnapshotManager::SnapshotManager() : rampGains (8192, 0.0f) {}

SnapshotManager::~SnapshotManager()
{
    switchRequested.cancelPending();
    cancelPendingUpdate();
    unbindParameters();
}

// Unbinds first, so binding again leaves no listener registered twice. Without a parameter tree
// the definition and the hooks are still kept, and sounds can be switched without slot parameters.
void SnapshotManager::bindParameters (SoundDefinition& soundDefinition, SnapshotAudioHooks& hooks)
{
    unbindParameters();
    definition = &soundDefinition;
    audioHooks = &hooks;
    if (definition->parameterTree == nullptr)
        return;
    auto& tree = *definition->parameterTree;
    // An id that the tree lacks gives null, which stays in the array; the later uses check for it.
    for (int i = 0; i < numSlots; ++i)
        if ((slotParameters[(size_t)i] = tree.getParameter (juce::String ("selectSlot") + slotLetters[i])))
            slotParameters[(size_t)i]->addListener (this);
    if ((prevParameter = tree.getParameter ("snapshotSlotPrev")))
        prevParameter->addListener (this);
    if ((nextParameter = tree.getParameter ("snapshotSlotNext")))
        nextParameter->addListener (this);
    listenedProcessor = &tree.processor;
    listenedProcessor->addListener (this);
    undoGuard.bind (tree.undoManager, currentSlot.load());
}

void SnapshotManager::unbindParameters()
{
    if (listenedProcessor != nullptr)
        listenedProcessor->removeListener (this);
    listenedProcessor = nullptr;
    for (auto*& parameter : slotParameters)
    {
        if (parameter != nullptr)
            parameter->removeListener (this);
        parameter = nullptr;
    }
    for (auto** parameter : {&prevParameter, &nextParameter})
    {
        if (*parameter != nullptr)
            (*parameter)->removeListener (this);
        *parameter = nullptr;
    }
}

bool SnapshotManager::isUndoOrRedoRunning() const
{
    // The undo manager is the message thread's; the audio thread never asks it.
    if (!juce::MessageManager::existsAndIsCurrentThread() || definition == nullptr)
        return false;
    auto* tree = definition->parameterTree;
    return tree != nullptr && tree->undoManager != nullptr && tree->undoManager->isPerformingUndoRedo();
}

// Brings the parameters back in line with the sounding slot. A step parameter that is still on
// goes to 0 first; this requests nothing and lets its next rise count as a new step.
void SnapshotManager::restoreSlotParameters()
{
    auto* tree = definition != nullptr ? definition->parameterTree : nullptr;
    if (tree == nullptr)
        return;
    changeOutsideUndo (*tree,
                       [this]
                       {
                           for (auto* step : {prevParameter, nextParameter})
                               if (step != nullptr && step->getValue() > 0.5f)
                                   step->setValueNotifyingHost (0.0f);
                           updateSlotParameters (currentSlot.load());
                       });
}

void SnapshotManager::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    // A host's switch of a slot parameter is no edit either: its value reaches the tree now, so the
    // tree's flush finds nothing of it to record. The audio thread leaves it to the undo guard.
    if (!juce::MessageManager::existsAndIsCurrentThread() || isUndoOrRedoRunning())
        return;
    auto* tree = definition != nullptr ? definition->parameterTree : nullptr;
    if (tree == nullptr)
        return;
    for (auto* parameter : slotParameters)
        if (parameter != nullptr && parameter->getParameterIndex() == parameterIndex)
            syncTreeValueFromParameter (*tree, *parameter);
    for (auto* step : {prevParameter, nextParameter})
        if (step != nullptr && step->getParameterIndex() == parameterIndex)
            syncTreeValueFromParameter (*tree, *step);
}

void SnapshotManager::parameterValueChanged (int parameterIndex, float newValue)
{
    if (updatingParameters.load())
        return;
    // An undo or redo that reaches a slot parameter (a host's change the tree recorded) never
    // switches the snapshot; the parameters are set back to the sounding one after it.
    const bool fromHistory = isUndoOrRedoRunning();
    if (fromHistory)
        slotParametersStale.trigger();
    const auto current = currentSlot.load();
    if (prevParameter != nullptr && parameterIndex == prevParameter->getParameterIndex())
    {
        // Only a rise through 0.5 steps: 0 to 1 does, 1 to 1 does not. The exchange stands first
        // in the condition so that the last value is recorded even during an undo. Adding 5 is one
        // step back only with six slots: 3 gives 8 % 6 = 2, and 0 gives 5.
        if (lastPrevValue.exchange (newValue) <= 0.5f && newValue > 0.5f && !fromHistory)
            requestSlot ((current + 5) % numSlots);
        return;
    }
    if (nextParameter != nullptr && parameterIndex == nextParameter->getParameterIndex())
    {
        if (lastNextValue.exchange (newValue) <= 0.5f && newValue > 0.5f && !fromHistory)
            requestSlot ((current + 1) % numSlots);
        return;
    }
    if (newValue <= 0.5f || fromHistory)
        return;
    for (int k = 0; k < numSlots; ++k)
        if (slotParameters[(size_t)k] != nullptr &&
            slotParameters[(size_t)k]->getParameterIndex() == parameterIndex)
        {
            if (k != current)
                requestSlot (k);
            return;
        }
}

// Takes one switch at a time: during a transition the request is dropped and false returned, not
// queued.
bool SnapshotManager::requestSlot (int target)
{
    if (target < 0 || target >= numSlots || target == currentSlot.load())
        return false;
    auto expected = (int)idle;
    // The requested state reserves the transition while the slot fields are filled, and
    // processInputRamp treats it like idle. fadingOut is stored last, so the audio thread finds
    // the fields complete once it sees that state.
    if (!transitionState.compare_exchange_strong (expected, requested))
        return false;
    leftSlot.store (currentSlot.load());
    targetSlot.store (target);
    slotToApply.store (target);
    transitionState.store (fadingOut);
    switchRequested.trigger(); // any thread: the message thread looks for audio
    return true;
}

// The latest sound wins and replaces one still waiting. During a transition the exchange below
// fails, and the running transition picks the sound up through soundPending. That flag is set only
// once the sound is in place.
void SnapshotManager::queueSound (Sound sound, int loadMode)
{
    {
        const juce::ScopedLock lock (slotLock);
        pendingSound = std::make_unique<Sound> (std::move (sound));
        pendingLoadMode = loadMode;
    }
    soundPending.store (true);
    auto expected = (int)idle;
    transitionState.compare_exchange_strong (expected, fadingOut);
    watchAudio();
}

void SnapshotManager::storeCompareSound()
{
    if (definition == nullptr)
        return;
    // Captured before the lock is taken, so other users of the slots wait only for the move.
    auto sound = Sound::capture (*definition);
    const juce::ScopedLock lock (slotLock);
    compareSlot = std::move (sound);
}

void SnapshotManager::recallCompareSound()
{
    std::optional<Sound> copy;
    {
        const juce::ScopedLock lock (slotLock);
        copy = compareSlot;
    }
    if (copy.has_value())
        queueSound (std::move (*copy), SoundApplyOptions::snapshot);
}

bool SnapshotManager::hasCompareSound() const
{
    const juce::ScopedLock lock (slotLock);
    return compareSlot.has_value();
}

void SnapshotManager::storeIntoSlot (int index, Sound sound)
{
    if (index < 0 || index >= numSlots)
        return;
    const juce::ScopedLock lock (slotLock);
    slots[(size_t)index] = std::move (sound);
}

void SnapshotManager::storeCurrentSound (int index)
{
    if (definition != nullptr)
        storeIntoSlot (index, Sound::capture (*definition));
}

// Returns a copy, which stays valid after the lock is released. An index out of range and an empty
// slot both give nullopt.
std::optional<Sound> SnapshotManager::getSlot (int index) const
{
    if (index < 0 || index >= numSlots)
        return std::nullopt;
    const juce::ScopedLock lock (slotLock);
    return slots[(size_t)index];
}

std::unique_ptr<juce::XmlElement> SnapshotManager::writeSlotsXml() const
{
    if (definition == nullptr)
        return nullptr;
    auto element = std::make_unique<juce::XmlElement> ("ComparisonSlots");
    element->setAttribute ("currentSlot", currentSlot.load());
    const juce::ScopedLock lock (slotLock);
    // An empty slot writes no child, and readSlotsXml turns a missing child back into an empty
    // slot.
    for (int i = 0; i < numSlots; ++i)
        if (slots[(size_t)i].has_value())
            if (auto slot = slots[(size_t)i]->toSlotXml ("Slot" + juce::String (i), *definition))
                element->addChildElement (slot.release());
    return element;
}

void SnapshotManager::readSlotsXml (const juce::XmlElement* element)
{
    if (element == nullptr || definition == nullptr)
        return;
    std::array<std::optional<Sound>, numSlots> sounds;
    for (int i = 0; i < numSlots; ++i)
        if (auto* child = element->getChildByName ("Slot" + juce::String (i)))
            sounds[(size_t)i] = Sound::fromSlotXml (*child, *definition);
    // A missing attribute reads as empty text and so as slot 0.
    setSlots (std::move (sounds), element->getStringAttribute ("currentSlot").getIntValue());
}

// Replaces all the slots, drops a switch or sound still under way and leaves the state idle. It
// applies no sound: it only marks the current slot for the undo guard and the slot parameters.
// With six slots, a current of 9 becomes 5.
void SnapshotManager::setSlots (std::array<std::optional<Sound>, numSlots> sounds, int current)
{
    cancelPendingUpdate();
    soundPending.store (false);
    {
        const juce::ScopedLock lock (slotLock);
        slots = std::move (sounds);
        pendingSound.reset();
    }
    const juce::ScopedLock lock (switchLock);
    currentSlot.store (juce::jlimit (0, numSlots - 1, current));
    undoGuard.enterSlot (currentSlot.load());
    transitionState.store (idle);
    targetSlot.store (-1);
    slotToApply.store (-1);
    messageWorkPending.store (false);
    updateSlotParameters (currentSlot.load());
}

void SnapshotManager::settleThen (const std::function<void()>& work)
{
    // The lock stays held while the work runs, so handleAsyncUpdate cannot apply a sound in the
    // middle of it.
    const juce::ScopedLock lock (switchLock);
    applyPendingWork (true);
    work();
}

void SnapshotManager::beginSwitch()
{
    // The slot switch is told once; a sound queued meanwhile restarts the slot then current.
    const auto target = targetSlot.exchange (-1);
    if (audioHooks != nullptr)
    {
        if (target >= 0)
            audioHooks->switchSnapshot (leftSlot.load(), target);
        else
            audioHooks->restartSnapshot (currentSlot.load());
    }
    // Set before the update is triggered and before the switching state is stored. Otherwise the
    // update could clear the flag too early, or the audio thread could see switching with no work
    // pending and fade in before the sound is applied.
    messageWorkPending.store (true);
    triggerAsyncUpdate();
    transitionState.store (switching);
}

void SnapshotManager::watchAudio()
{
    // The owner lets go of the activity on whatever thread it is destroyed.
    const auto* activity = audioActivity.load();
    // Without an activity object there is no telling whether audio runs, so the transition waits
    // for processInputRamp.
    if (activity == nullptr)
        return;
    if (!activity->isRunning())
        finishWithoutAudio (*activity);
    // Audio may stop before the switch is through: the message thread looks again on its next
    // poll. A trigger, unlike a timer, goes safely with its owner on any thread.
    if (!isIdle())
        switchRequested.trigger();
}

void SnapshotManager::finishWithoutAudio (const AudioActivity& activity)
{
    // The audio thread's steps run with it kept out; the sounds are applied as they are with audio,
    // while the ramp would hold the output silent. A slot switch and a sound queued meanwhile take
    // three steps.
    for (int step = 0; step < 4 && !activity.isRunning(); ++step)
    {
        // With a switch to slot 2 and a queued sound, the first step begins the switch and slot 2
        // is applied, the second begins and applies the sound, and the third reaches idle and
        // leaves this false.
        bool applyNow = false;
        activity.runWithAudioKeptOut ([&] { applyNow = advanceWithoutAudio(); });
        if (!applyNow)
            return;
        // beginSwitch has posted an update; its work is done right here instead, so the posted one
        // is cancelled.
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
}

void SnapshotManager::restRamp() noexcept
{
    rampPosition = 0;
    rampGain = 1.0f;
    rampActive = outputRampPending = fadeOutDone = false;
}

bool SnapshotManager::finishTransition() noexcept
{
    // Idle is stored before soundPending is read, while queueSound sets the flag before it tries
    // its exchange. A sound queued at this moment is thus noticed by at least one side, and the
    // exchange lets only one start the fade. True means that this call started it.
    transitionState.store (idle);
    auto expected = (int)idle;
    return soundPending.load() && transitionState.compare_exchange_strong (expected, fadingOut);
}

// Returns true when handleAsyncUpdate has work to do now. The fades are skipped: fadingOut goes
// straight to beginSwitch, fadingIn straight to its end.
bool SnapshotManager::advanceWithoutAudio()
{
    auto state = transitionState.load();
    if ((state == switching && !messageWorkPending.load()) || state == fadingIn)
    {
        if (state == switching && soundPending.load())
        {
            beginSwitch();
            return true;
        }
        if (state == switching && audioHooks != nullptr)
            audioHooks->reset();
        restRamp();
        if (!finishTransition())
            return false;
        state = fadingOut;
    }
    if (state == fadingOut)
    {
        rampPosition = 0;
        fadeOutDone = false;
        beginSwitch();
        return true;
    }
    return state == switching; // the audio thread began it; its update is still to run
}

void SnapshotManager::processInputRamp (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    auto state = transitionState.load();
    if (state == idle || state == requested)
    {
        restRamp();
        return;
    }
    // The fade ended in an earlier call, so the switch begins at the start of a block, not among
    // the samples of the loop below.
    if (state == fadingOut && fadeOutDone)
    {
        fadeOutDone = false;
        beginSwitch();
        state = switching;
    }
    if (state == switching && !messageWorkPending.load())
    {
        // The output is already silent, so the next sound begins without a fade-in between; the
        // local state stays switching and this block stays silent.
        if (soundPending.load())
            beginSwitch();
        else
        {
            if (audioHooks != nullptr)
                audioHooks->reset();
            rampPosition = 0;
            state = fadingIn;
            transitionState.store (fadingIn);
        }
    }

    if ((int)rampGains.size() < numSamples)
        rampGains.resize ((size_t)numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        // Samples that follow a finished fade-in in the same block take this value, which is then
        // 1.
        float gain = rampGain;
        if (state == fadingOut)
        {
            if (fadeOutDone)
                gain = 0.0f;
            else
            {
                // A quarter cosine: 1 at the first sample, about 0.707 halfway and just above 0 at
                // the last. rampPosition is kept between calls, so a fade may span several blocks.
                gain = std::cos ((float)rampPosition * (1.0f / (float)rampLength) * halfPi);
                rampGain = gain;
                if (++rampPosition >= rampLength)
                {
                    rampPosition = 0;
                    rampGain = 0.0f;
                    fadeOutDone = true;
                }
            }
        }
        else if (state == switching)
        {
            gain = 0.0f;
            rampGain = 0.0f;
        }
        else if (state == fadingIn)
        {
            gain = std::sin ((float)rampPosition * (1.0f / (float)rampLength) * halfPi);
            rampGain = gain;
            if (++rampPosition >= rampLength)
            {
                rampPosition = 0;
                rampGain = 1.0f;
                // A sound queued meanwhile makes the next fade-out start at the following sample
                // of this same block.
                state = finishTransition() ? fadingOut : idle;
            }
        }
        rampGains[(size_t)i] = gain;
    }
    rampActive = outputRampPending = true;

    const auto m = juce::jmin ((int)rampGains.size(), numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), rampGains.data(), m);
}

void SnapshotManager::processOutputRamp (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    // Set by processInputRamp and used up here, so the stored gains shape one output block and a
    // block without a ramp passes untouched.
    if (!outputRampPending)
        return;
    outputRampPending = false;
    const auto m = juce::jmin ((int)rampGains.size(), numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        for (int j = 0; j < m; ++j)
        {
            const auto gain = rampGains[(size_t)j];
            if (gain >= 1.0f)
                continue;
            // Writes a plain zero at zero gain, because an infinity or NaN times zero would stay
            // NaN.
            samples[j] = gain <= 0.0f ? 0.0f : samples[j] * gain;
        }
        for (int j = m; j < numSamples; ++j)
            samples[j] = 0.0f;
    }
}

void SnapshotManager::handleAsyncUpdate()
{
    {
        const juce::ScopedLock lock (switchLock);
        applyPendingWork (false);
    }
    // Cleared only after the work: until then processInputRamp holds the output at zero, so a
    // half-applied sound is not heard.
    messageWorkPending.store (false);
}

void SnapshotManager::applyPendingWork (bool both)
{
    if (definition == nullptr)
        return;
    const auto t = slotToApply.exchange (-1);
    if (t >= 0 && t < numSlots)
    {
        const auto switchSlot = [this, t]
        {
            undoGuard.enterSlot (t);
            // The sounding state is saved into the slot being left before the target overwrites
            // it, and currentSlot changes only afterwards because it names that slot. From 0 to 2:
            // slot 0 is refreshed, slot 2 applied, then 2 becomes current. An empty target slot
            // gives the default sound.
            storeCurrentSound (currentSlot.load());
            auto target = getSlot (t);
            const auto options = Sound::makeApplyOptions (*definition, SoundApplyOptions::snapshot);
            if (target.has_value())
                target->applyTo (*definition, options);
            else
                Sound::makeDefault (*definition).applyTo (*definition, options);
            currentSlot.store (t);
            updateSlotParameters (t);
        };
        // Choosing a snapshot is no edit: an undo never brings the other snapshot's values
        // back, nor switches back by its slot parameters. Offline the tree is left to its timer.
        auto* tree = definition->parameterTree;
        if (tree != nullptr && juce::MessageManager::existsAndIsCurrentThread())
            changeOutsideUndo (*tree, switchSlot);
        else
            switchSlot();
        // handleAsyncUpdate stops here, so a queued sound gets a beginSwitch of its own, which
        // tells the hooks; settleThen goes on and applies both.
        if (!both)
            return;
    }
    if (soundPending.exchange (false))
    {
        std::unique_ptr<Sound> sound;
        int mode = SoundApplyOptions::preset;
        {
            const juce::ScopedLock lock (slotLock);
            sound = std::move (pendingSound);
            mode = pendingLoadMode;
        }
        // The sound can be gone although the flag was set. If B replaces A between the exchange
        // and the lock, B is taken now and queueSound then sets the flag again; the next round
        // finds a null pointer and changes nothing.
        if (sound != nullptr)
        {
            sound->applyTo (*definition, Sound::makeApplyOptions (*definition, mode));
            // The queued sound becomes the content of the current slot, so getSlot and
            // writeSlotsXml give it from now on.
            storeCurrentSound (currentSlot.load());
            if (definition->parameterTree != nullptr)
                definition->parameterTree->processor.updateHostDisplay();
        }
    }
}

void SnapshotManager::updateSlotParameters (int index)
{
    if (index < 0 || index >= numSlots)
        return;
    // setValueNotifyingHost calls the listeners before it returns, parameterValueChanged among
    // them; the flag makes that call return at once, so this write is not taken for a request.
    updatingParameters.store (true);
    // The others are off before the host hears of the selected one.
    for (int k = 0; k < numSlots; ++k)
        if (auto* parameter = slotParameters[(size_t)k]; parameter != nullptr && k != index)
            if (parameter->getValue() > 0.5f)
                parameter->setValue (0.0f);
    if (auto* selected = slotParameters[(size_t)index]; selected != nullptr && selected->getValue() < 0.5f)
        selected->setValueNotifyingHost (1.0f);
    updatingParameters.store (false);
}
} // namespace qs::core
