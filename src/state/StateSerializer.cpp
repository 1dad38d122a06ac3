#include "state/StateSerializer.h"

#include "core/BinaryXml.h"
#include "modulation/qsRandomizationManager.h"
#include "state/SnapshotManager.h"
#include "state/Sound.h"
#include "state/StateEnvelope.h"

namespace qs::core
{
void PluginStateSerializer::getStateInformation (juce::MemoryBlock& block)
{
    if (parameterTree == nullptr || soundDefinition == nullptr)
        return;

    if (snapshotManager != nullptr)
        snapshotManager->waitUntilIdle();
    auto sound = Sound::capture (*soundDefinition);
    auto state = sound.toXml (*soundDefinition);
    if (state == nullptr)
        return;
    // The saved slot matches what is heard.
    if (snapshotManager != nullptr)
        snapshotManager->storeIntoSlot (snapshotManager->getCurrentSlot(), std::move (sound));

    soundDefinition->writeNonSoundParameters (*state);
    if (auto* randomization = soundDefinition->randomizationManager)
    {
        juce::ValueTree scopes (parameterTree->state.getType());
        randomization->writeScopes (scopes);
        if (auto child = scopes.getChildWithName ("RandomizeScopes"); child.isValid())
            if (auto xml = child.createXml())
                state->addChildElement (xml.release());
    }
    state->setAttribute ("formatVersion", formatVersion);

    writeExtraState (*state);
    if (snapshotManager != nullptr)
        if (auto slots = snapshotManager->writeSlotsXml())
            state->addChildElement (slots.release());
    writeAfterSlots (*state);

    if (getUiScale)
        state->createNewChildElement ("UIScale")->setAttribute ("factor", (double)getUiScale());
    if (getSelectedTab)
        state->createNewChildElement ("SelectedTab")->setAttribute ("index", getSelectedTab());
    if (getEditorView)
    {
        const auto values = getEditorView();
        if (values.size() > 0)
        {
            auto* view = state->createNewChildElement ("EditorView");
            for (const auto& value : values)
                view->setAttribute (value.name, value.value.toString());
        }
    }
    writeProductState (*state);

    juce::MemoryBlock framed;
    if (!writeBinaryXml (*state, framed) || !compressStateBlob (framed))
        return;
    block = std::move (framed);
}

void PluginStateSerializer::setStateInformation (const void* data, int size)
{
    if (parameterTree == nullptr || soundDefinition == nullptr || data == nullptr || size <= 0)
        return;
    auto state = readStateBlob (data, size);
    if (state == nullptr || !state->hasTagName (parameterTree->state.getType().toString()))
        return;

    const auto version = state->getIntAttribute ("formatVersion", 1);
    upgradeState (*state, version, false);
    const auto tree = juce::ValueTree::fromXml (*state);
    if (!tree.isValid())
        return;

    beforeRestore (*state);
    if (const auto sound = Sound::fromXml (*state, *soundDefinition))
        sound->applyTo (*soundDefinition,
                        Sound::makeApplyOptions (*soundDefinition, SoundApplyOptions::fullState));
    soundDefinition->applyNonSoundParameters (tree);
    if (auto* randomization = soundDefinition->randomizationManager)
        randomization->readScopes (tree);
    readExtraState (*state);
    afterRestore (*state, version);
    if (snapshotManager != nullptr)
        snapshotManager->readSlotsXml (state->getChildByName ("ComparisonSlots"));

    if (setUiScale)
        if (auto* scale = state->getChildByName ("UIScale"))
            if (const auto factor = readUiScale (*scale))
                setUiScale (*factor);
    if (setSelectedTab)
        if (auto* tab = state->getChildByName ("SelectedTab"))
            setSelectedTab (tab->getIntAttribute ("index", 0));
    if (setEditorView)
    {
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
    if (parameterTree == nullptr || soundDefinition == nullptr || data == nullptr || size <= 0)
        return false;
    auto element = readStateBlob (data, size);
    if (element == nullptr)
        return false;
    if (element->hasTagName (parameterTree->state.getType().toString()))
        upgradeState (*element, element->getIntAttribute ("formatVersion", 1), true);

    auto sound = Sound::fromXml (*element, *soundDefinition);
    if (!sound)
        return false;
    readSoundExtras (*element);
    if (snapshotManager == nullptr || immediate)
        sound->applyTo (*soundDefinition,
                        Sound::makeApplyOptions (*soundDefinition, SoundApplyOptions::preset));
    else
        snapshotManager->loadSound (std::move (*sound));
    return true;
}

bool PluginStateSerializer::saveSoundState (juce::MemoryBlock& block)
{
    if (parameterTree == nullptr || soundDefinition == nullptr)
        return false;
    auto element = Sound::capture (*soundDefinition).toXml (*soundDefinition);
    if (element == nullptr)
        return false;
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
