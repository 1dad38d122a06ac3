#pragma once

#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/panels/framework/MeteredEffectPanel.h"

namespace qs::dsp
{
class IRLoader;
}

namespace qs::gui
{
// The impulse-response loader's panel: the loaded file's name (a click opens a file chooser, a
// right click toggles whether randomisation may change the file), previous and next through the
// files of its folder, "d" to move the file into a "forDeletion" subfolder and load the next one,
// "u" to move it back (one step), mix and output knobs, the switch, the strip and two meters.
// Its identifiers are fixed: "irEnabled", "irMix", "irOutputGain".
class IRLoaderComponent : public MeteredEffectPanel
{
public:
    explicit IRLoaderComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~IRLoaderComponent() override;

    // Returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::dsp::IRLoader* loaderToShow,
                                     juce::AudioProcessorValueTreeState* state,
                                     const juce::String& idPrefix = "ir");

    void randomise() override;
    juce::StringArray getRandomisationGroups() const override;
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;

    // The panel's actions, as its buttons and the randomisation hook run them.
    void chooseIrFile();
    // Fails when there is no loader, the path names no file, or the loader refuses it (with its
    // message).
    juce::Result loadIr (const juce::File& file);
    void refreshFolderList();
    void updateFileLabel();
    void stepIr (int direction);
    void randomiseIrFile (float amount);
    void toggleIrFileRandomizable();
    void deleteCurrentIr();
    void undoDeleteIr();

    const juce::Array<juce::File>& getFolderFiles() const noexcept { return folderFiles; }
    int getCurrentIndex() const noexcept { return currentIndex; }
    const juce::File& getBrowseFolder() const noexcept { return browseFolder; }
    bool canUndoDelete() const noexcept { return undoDeleteAvailable; }

    // The files an impulse response may come from.
    static constexpr const char* filePatterns = "*.wav;*.aiff;*.aif";
    static bool isIrFile (const juce::File& file);
    // The panel's controls below the scheme's at a UI scale, for a panel of the given width.
    static NamedBounds layout (Scaled scaled, int width);

    static constexpr const char* randomisationId = "irFile";
    // The panel's size is its slot's on the Tone page: the label, the two knobs and the meters
    // side by side, the taller of the label with its buttons and a knob, and a margin under them.
    static juce::Point<int> slotSize (Scaled scaled);

    qsFileLabelButton fileLabel;
    qsTextButton previousButton, deleteButton{"d"}, undoDeleteButton{"u"}, nextButton;
    qsRandomizableSlider mixSlider, outputSlider;

protected:
    std::vector<ControlRow> getControlTable() override;
    void layoutControls (Scaled scaled) override;
    void effectTicked() override;

private:
    static juce::StringArray hookGroups();
    void removeHook();

    qs::dsp::IRLoader* irLoader = nullptr;
    juce::File browseFolder;
    juce::String shownIrPath;
    juce::Array<juce::File> folderFiles;
    int currentIndex = -1;
    juce::File deletedFrom, deletedTo;
    bool undoDeleteAvailable = false;
    juce::Random random;
    int groupHookId = 0;
};
} // namespace qs::gui
