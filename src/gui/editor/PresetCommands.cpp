// The header's preset buttons and the settings panel's randomizable-state buttons.
#include "gui/editor/QsEffectAudioProcessorEditor.h"

#include "processor/QsEffectAudioProcessor.h"

using Editor = QsEffectAudioProcessorEditor;
using Folder = qs::core::InstanceSettings::Folder;

// Wires the navigator, the header's buttons and the randomizable-state files to this editor and
// its processor. The callbacks capture this, so none of them may run once the editor is gone.
void Editor::connectPresetCommands()
{
    presetNavigator.saveState = [this] (juce::MemoryBlock& block)
    { return processor.stateSerializer.saveSoundState (block); };
    presetNavigator.loadState = [this] (const juce::MemoryBlock& block)
    {
        // The size test comes first because the processor takes the length as an int: 2147483647
        // bytes still pass, but one more would turn negative in the cast, so && gives false before
        // the call is made.
        return block.getSize() <= (size_t)std::numeric_limits<int>::max() &&
               processor.loadPresetDataWithTransition (block.getData(), (int)block.getSize());
    };
    presetNavigator.loadNotes = [this] { return processor.getPresetLoadNotes(); };
    presetNavigator.getRefusal = [this] { return processor.getPresetLoadFault(); };
    presetNavigator.onNameChanged = [this] (juce::String name) { header.setPresetName (name); };
    // Must follow the setting of onNameChanged: attaching reads the stored path and reports the
    // name at once, and a callback set later would miss that first report.
    presetNavigator.attachToPropertySet (&processor.editorViewProperties, "presetFile");
    // Asked anew at each lookup, so a folder that onFolderChanged has just stored counts for the
    // next dialog or step.
    presetNavigator.getFolder = [this] { return processor.instanceSettings.getFolder (Folder::preset); };
    presetNavigator.onFolderChanged = [this] (juce::String folder)
    { processor.instanceSettings.setFolder (Folder::preset, folder); };

    header.onSavePresetClicked = [this] { savePreset(); };
    header.onLoadPresetClicked = [this] { loadPreset(); };
    header.onPreviousPresetClicked = [this] { previousPreset(); };
    header.onNextPresetClicked = [this] { nextPreset(); };

    randomizableStateFiles.onFlagsChanged = [this] { repaint(); };
    header.onSaveRandomizableState = [this] { saveRandomizableState(); };
    header.onLoadRandomizableState = [this] { loadRandomizableState(); };
    header.onResetRandomizableState = [this] { resetRandomizableState(); };
}

void Editor::savePreset()
{
    presetNavigator.showSaveDialog();
}

void Editor::loadPreset()
{
    presetNavigator.showLoadDialog();
}

void Editor::previousPreset()
{
    presetNavigator.step (-1);
}

void Editor::nextPreset()
{
    presetNavigator.step (1);
}

void Editor::saveRandomizableState()
{
    randomizableStateFiles.showSaveDialog();
}

void Editor::loadRandomizableState()
{
    randomizableStateFiles.showLoadDialog();
}

void Editor::resetRandomizableState()
{
    randomizableStateFiles.reset();
}
