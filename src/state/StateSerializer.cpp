/*
 * Saves and restores the complete host state, and loads and saves single sounds. Saving captures
 * the sound, adds the other parameters, comparison slots, editor values and product settings to
 * one XML element, then frames and compresses it. Restoring validates and upgrades the element
 * before anything is applied, then applies the sound first and the remaining parts after it. The
 * PluginStateSerializer methods hold this sequence, and the StateSerializer methods supply the
 * product's own steps, where a hook that is not set is skipped. Without a parameter tree or sound
 * definition, nothing is saved or loaded.
 */
#include "state/StateSerializer.h"

#include "core/BinaryXml.h"
#include "dsp/modulation_space/IRLoader.h"
#include "modulation/qsRandomizationManager.h"
#include "state/SnapshotManager.h"
#include "state/Sound.h"
#include "state/StateEnvelope.h"
#include "state/TormivexSound.h"

#include <algorithm>
#include <cmath>

namespace qs::core
{
juce::String findRootProblem (const juce::XmlElement& element, const juce::String& rootName)
{
    if (element.hasTagName (rootName))
        return {};
    // The tag comes from the loaded data, so only its first 64 characters go into the message.
    return "its root element is <" + element.getTagName().substring (0, 64) + ">, not <" + rootName + ">";
}

std::unique_ptr<juce::XmlElement> readRestorableState (const void* data, juce::int64 size,
                                                       const juce::String& rootName, juce::String* fault)
{
    // Carries the verdict as well as the text: the state is returned only while this is empty. A
    // caller's fault string is therefore cleared on success.
    juce::String why;
    auto state = data != nullptr && size > 0 ? readStateBlob (data, size, &why) : nullptr;
    // Null data and sizes of 0 or less never reach the reader, so their reason is filled in here.
    if (state == nullptr && why.isEmpty())
        why = "it is empty";
    if (state != nullptr)
        why = findRootProblem (*state, rootName);
    // Every state written holds the parameters: an empty one would only put the defaults in place.
    if (state != nullptr && why.isEmpty() && state->getNumChildElements() == 0)
        why = "its root element <" + rootName + "> is empty";
    if (fault != nullptr)
        *fault = why;
    return why.isEmpty() ? std::move (state) : nullptr;
}

void PluginStateSerializer::getStateInformation (juce::MemoryBlock& block)
{
    if (parameterTree == nullptr || soundDefinition == nullptr)
        return;

    // A switch under way is applied first: the state holds the sound the selection asks for, and
    // the saved slot matches it.
    std::unique_ptr<juce::XmlElement> state, slots;
    const auto captureSound = [&]
    {
        auto sound = Sound::capture (*soundDefinition);
        // The XML must be made before the sound is moved into the slot below.
        state = sound.toXml (*soundDefinition);
        if (state == nullptr || snapshotManager == nullptr)
            return;
        // Stored before the slots are written, so the current slot in the saved state holds the
        // same sound as the state itself.
        snapshotManager->storeIntoSlot (snapshotManager->getCurrentSlot(), std::move (sound));
        slots = snapshotManager->writeSlotsXml();
    };
    // captureSound fills the locals above by reference, so it has to run before settleThen
    // returns.
    if (snapshotManager != nullptr)
        snapshotManager->settleThen (captureSound);
    else
        captureSound();
    if (state == nullptr)
        return;

    soundDefinition->writeNonSoundParameters (*state);
    if (auto* randomization = soundDefinition->randomizationManager)
    {
        // The scopes are written into a temporary tree, from which only the RandomizeScopes child
        // is carried over to the XML. release hands that element to the state, which then owns it.
        juce::ValueTree scopes (parameterTree->state.getType());
        randomization->writeScopes (scopes);
        if (auto child = scopes.getChildWithName ("RandomizeScopes"); child.isValid())
            if (auto xml = child.createXml())
                state->addChildElement (xml.release());
    }
    state->setAttribute ("formatVersion", formatVersion);

    writeExtraState (*state);
    if (slots != nullptr)
        state->addChildElement (slots.release());
    writeAfterSlots (*state);

    if (getUiScale)
        state->createNewChildElement ("UIScale")->setAttribute ("factor", (double)getUiScale());
    if (getSelectedTab)
        state->createNewChildElement ("SelectedTab")->setAttribute ("index", getSelectedTab());
    if (getEditorView)
    {
        const auto values = getEditorView();
        // An empty set writes no element; on restoring, a missing element gives the hook an empty
        // set again.
        if (values.size() > 0)
        {
            auto* view = state->createNewChildElement ("EditorView");
            for (const auto& value : values)
                view->setAttribute (value.name, value.value.toString());
        }
    }
    writeProductState (*state);

    // Framing and compression work on a local block, so the caller's block is replaced only once
    // both have succeeded.
    juce::MemoryBlock framed;
    if (!writeBinaryXml (*state, framed) || !compressStateBlob (framed))
        return;
    block = std::move (framed);
}

void PluginStateSerializer::setStateInformation (const void* data, int size)
{
    // Cleared before the first early return, so notes from a previous load cannot be taken for
    // this one's.
    loadNotes.clear();
    if (parameterTree == nullptr || soundDefinition == nullptr || data == nullptr || size <= 0)
        return;
    // Nothing has been applied yet, so a state refused here leaves the running one as it is.
    auto state = readRestorableState (data, size, parameterTree->state.getType().toString());
    if (state == nullptr)
        return;

    // A state without the attribute counts as version 1.
    const auto version = state->getIntAttribute ("formatVersion", 1);
    upgradeState (*state, version, false);
    // Made after the upgrade, so the steps that read the tree and those that read the XML see the
    // same upgraded content.
    const auto tree = juce::ValueTree::fromXml (*state);
    if (!tree.isValid())
        return;

    beforeRestore (*state);
    if (const auto sound = Sound::fromXml (*state, *soundDefinition, &loadNotes))
        sound->applyTo (*soundDefinition,
                        Sound::makeApplyOptions (*soundDefinition, SoundApplyOptions::fullState));
    // Runs after the sound and leaves the sound's parameters alone. mergeArray adds only lines
    // that are not already in the notes.
    loadNotes.mergeArray (soundDefinition->applyNonSoundParameters (tree));
    if (auto* randomization = soundDefinition->randomizationManager)
        randomization->readScopes (tree);
    readExtraState (*state);
    afterRestore (*state, version);
    // Read after the sound has been applied. The argument is null when the state holds no slots,
    // so readSlotsXml must accept that.
    if (snapshotManager != nullptr)
        snapshotManager->readSlotsXml (state->getChildByName ("ComparisonSlots"));

    // A missing element or an unusable factor leaves the current scale in place.
    if (setUiScale)
        if (auto* scale = state->getChildByName ("UIScale"))
            if (const auto factor = readUiScale (*scale))
                setUiScale (*factor);
    if (setSelectedTab)
        if (auto* tab = state->getChildByName ("SelectedTab"))
            setSelectedTab (tab->getIntAttribute ("index", 0));
    if (setEditorView)
    {
        // The hook is called even without an EditorView element, then with an empty set. Values
        // come back as text whatever type they had when saved.
        juce::NamedValueSet values;
        if (auto* view = state->getChildByName ("EditorView"))
            for (int i = 0; i < view->getNumAttributes(); ++i)
                values.set (view->getAttributeName (i), view->getAttributeValue (i));
        setEditorView (values);
    }
    readProductState (*state);
}

bool PluginStateSerializer::loadSoundState (const void* data, int size, bool immediate)
{
    soundLoadFault = {};
    loadNotes.clear();
    if (parameterTree == nullptr || soundDefinition == nullptr)
        return false;
    // Null data and sizes of 0 or less are refused in readStateBlob, which also sets the reason.
    auto element = readStateBlob (data, size, &soundLoadFault);
    if (element == nullptr)
        return false;
    const auto rootName = parameterTree->state.getType().toString();
    // Only a root named like the state is upgraded. Another root is not refused here:
    // Sound::fromXml decides whether it is a sound.
    if (element->hasTagName (rootName))
        upgradeState (*element, element->getIntAttribute ("formatVersion", 1), true);

    auto sound = Sound::fromXml (*element, *soundDefinition, &loadNotes);
    if (!sound)
    {
        soundLoadFault = findRootProblem (*element, rootName);
        // The root has the right name, so findRootProblem had nothing to report and a general
        // reason takes its place.
        if (soundLoadFault.isEmpty())
            soundLoadFault = "its sound cannot be read";
        return false;
    }
    // Read only once the sound is known to be readable, and before it is applied or handed on.
    readSoundExtras (*element);
    if (snapshotManager == nullptr || immediate)
        sound->applyTo (*soundDefinition,
                        Sound::makeApplyOptions (*soundDefinition, SoundApplyOptions::preset));
    else
        snapshotManager->loadSound (std::move (*sound));
    return true;
}

// Writes the binary XML framing without the compressed envelope; readStateBlob accepts both. The
// block is replaced only on success.
bool PluginStateSerializer::saveSoundState (juce::MemoryBlock& block)
{
    if (parameterTree == nullptr || soundDefinition == nullptr)
        return false;
    auto element = Sound::capture (*soundDefinition).toXml (*soundDefinition);
    if (element == nullptr)
        return false;
    // Without the stamp, loadSoundState takes an element with the state's root name for version 1.
    if (stampSoundVersion)
        element->setAttribute ("formatVersion", formatVersion);
    writeSoundExtras (*element);
    juce::MemoryBlock framed;
    if (!writeBinaryXml (*element, framed))
        return false;
    block = std::move (framed);
    return true;
}
} // namespace qs::core

namespace qs::core
{
namespace
{
// Paired by index with the hooks that setFolderHooks stores, so both lists must keep the same
// order and length.
const char* const folderAttributes[StateSerializer::numFolders] = {"preset", "theme",  "randomizable",
                                                                   "ir",     "looper", "audioPlayer"};

// A stored path names a file only when it is absolute: a relative one would resolve against
// whatever the working folder happens to be.
juce::File existingFile (const juce::String& path)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return {};
    const juce::File file (path);
    // An empty File stands for "none", which callers test by comparing with juce::File(). An
    // existing folder also gives none, since existsAsFile accepts files only.
    return file.existsAsFile() ? file : juce::File();
}

// Being no template, this overload is preferred to the one below for bool hooks.
void writeAttribute (juce::XmlElement& element, const char* name, const StateHook<bool>& hook)
{
    if (hook.get)
        element.setAttribute (name, hook.get() ? "1" : "0");
}

template <typename Value>
void writeAttribute (juce::XmlElement& element, const char* name, const StateHook<Value>& hook)
{
    // A hook without a getter writes nothing, and readAttribute then finds no attribute and leaves
    // the setting alone.
    if (hook.get)
        element.setAttribute (name, hook.get());
}

void readAttribute (const juce::XmlElement& element, const char* name, const StateHook<bool>& hook)
{
    // A missing attribute keeps the current value instead of forcing a default, so states saved
    // without it can still be loaded. The int and text overloads follow the same rule.
    if (hook.set && element.hasAttribute (name))
        hook.set (element.getBoolAttribute (name));
}

void readAttribute (const juce::XmlElement& element, const char* name, const StateHook<int>& hook)
{
    if (hook.set && element.hasAttribute (name))
        hook.set (element.getIntAttribute (name));
}

void readAttribute (const juce::XmlElement& element, const char* name, const StateHook<juce::String>& hook)
{
    if (hook.set && element.hasAttribute (name))
        hook.set (element.getStringAttribute (name));
}
} // namespace

void StateSerializer::setSound (TormivexSound* sound)
{
    // Both pointers refer to the same object: the shared save and restore sequence uses
    // soundDefinition, while readExtraState needs the concrete type to report an impulse response
    // that failed to load.
    tormivexSound = sound;
    soundDefinition = sound;
}

void StateSerializer::setFolderHooks (TextHook preset, TextHook theme, TextHook randomizable, TextHook ir,
                                      TextHook looper, TextHook audioPlayer)
{
    // The order must match folderAttributes, or a folder would be saved under another one's name.
    folders = {std::move (preset), std::move (theme),  std::move (randomizable),
               std::move (ir),     std::move (looper), std::move (audioPlayer)};
}

void StateSerializer::setSettingsHooks (BoolHook parameterArt, BoolHook adaa, IntHook oversampling,
                                        BoolHook signalLevels, IntHook looper)
{
    parameterArtEnabled = std::move (parameterArt);
    adaaEnabled = std::move (adaa);
    oversamplingFactor = std::move (oversampling);
    displaySignalLevels = std::move (signalLevels);
    looperMode = std::move (looper);
}

void StateSerializer::setVisualizerViewHooks (TextHook view)
{
    visualizerView = std::move (view);
}

void StateSerializer::writeExtraState (juce::XmlElement& state)
{
    // The element is created even when there is no path; only the attribute is left out.
    auto* player = state.createNewChildElement ("AudioPlayer");
    if (testPlayerFile.get)
        if (const auto path = testPlayerFile.get().getFullPathName(); path.isNotEmpty())
            player->setAttribute ("path", path);

    auto* ir = state.createNewChildElement ("IRLoader");
    if (irLoader != nullptr)
        if (const auto path = irLoader->getIrFilePath(); path.isNotEmpty())
            ir->setAttribute ("path", path);
}

void StateSerializer::writeProductState (juce::XmlElement& state)
{
    // Without a single getter, no LastDirectories element is written at all.
    const bool anyFolder =
        std::any_of (folders.begin(), folders.end(), [] (const auto& hook) { return (bool)hook.get; });
    if (anyFolder)
    {
        auto* element = state.createNewChildElement ("LastDirectories");
        for (int i = 0; i < numFolders; ++i)
            writeAttribute (*element, folderAttributes[i], folders[(size_t)i]);
    }

    auto* settings = state.createNewChildElement ("Settings");
    writeAttribute (*settings, "parameterArtEnabled", parameterArtEnabled);
    writeAttribute (*settings, "adaaEnabled", adaaEnabled);
    writeAttribute (*settings, "oversamplingFactor", oversamplingFactor);
    writeAttribute (*settings, "displaySignalLevels", displaySignalLevels);
    writeAttribute (*settings, "looperMode", looperMode);
    writeAttribute (*settings, "visualizerView", visualizerView);
    // Only the off state is stored, because readSettings takes a missing attribute as on.
    if (suspendWhenSilent.get && !suspendWhenSilent.get())
        settings->setAttribute ("suspendWhenSilent", "0");
    if (getRandomSeed)
        if (const auto seed = getRandomSeed())
            settings->setAttribute ("randomSeed", juce::String::toHexString ((juce::int64)*seed));
}

void StateSerializer::readExtraState (const juce::XmlElement& state)
{
    if (auto* player = state.getChildByName ("AudioPlayer"); player != nullptr && testPlayerFile.set)
        if (const auto file = existingFile (player->getStringAttribute ("path")); file != juce::File())
            testPlayerFile.set (file);

    if (auto* ir = state.getChildByName ("IRLoader"); ir != nullptr && irLoader != nullptr)
    {
        const auto path = ir->getStringAttribute ("path");
        // A path the sound has just loaded, or kept, is not read again.
        if (existingFile (path) != juce::File() && path != irLoader->getIrFilePath())
            if (const auto loaded = irLoader->loadIrFile (path); loaded.failed() && tormivexSound != nullptr)
                tormivexSound->addUnloadedIr (loaded);
    }
}

void StateSerializer::readProductState (const juce::XmlElement& state)
{
    if (auto* element = state.getChildByName ("LastDirectories"))
        for (int i = 0; i < numFolders; ++i)
            readAttribute (*element, folderAttributes[i], folders[(size_t)i]);
    if (auto* settings = state.getChildByName ("Settings"))
        readSettings (*settings);
    // Called last, after folders and settings have been set, and also when the state holds neither
    // element.
    if (onRestored)
        onRestored();
}

void StateSerializer::readSettings (const juce::XmlElement& settings)
{
    readAttribute (settings, "parameterArtEnabled", parameterArtEnabled);
    readAttribute (settings, "adaaEnabled", adaaEnabled);
    readAttribute (settings, "oversamplingFactor", oversamplingFactor);
    readAttribute (settings, "displaySignalLevels", displaySignalLevels);
    readAttribute (settings, "looperMode", looperMode);
    readAttribute (settings, "visualizerView", visualizerView);
    // Suspension is on unless the state says otherwise.
    if (suspendWhenSilent.set)
        suspendWhenSilent.set (settings.getBoolAttribute ("suspendWhenSilent", true));
    if (setRandomSeed && settings.hasAttribute ("randomSeed"))
        setRandomSeed ((juce::uint64)settings.getStringAttribute ("randomSeed").getHexValue64());
}

std::optional<float> StateSerializer::readUiScale (const juce::XmlElement& element)
{
    const auto factor = element.getDoubleAttribute ("factor", 1.0);
    // The negated comparison also catches NaN, for which every ordering test is false. A factor of
    // 0 or -2 gives none, 1.5 is returned as it is, and a missing attribute gives 1.
    if (!(factor > 0.0) || !std::isfinite (factor))
        return std::nullopt;
    return (float)factor;
}
} // namespace qs::core
