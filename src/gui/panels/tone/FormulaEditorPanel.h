#pragma once

#include "gui/foundation/StatusLabel.h"
#include "gui/foundation/qsFormulaEditor.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/panels/framework/PanelLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class qsCustomLookAndFeel;
class qsRandomizationController;
class qsRandomizationManager;

namespace qs::gui
{
// "<" and ">" drawn as bare glyphs.
class NavArrowButton : public qsTextButton
{
public:
    NavArrowButton (qsCustomLookAndFeel* lookAndFeelToUse, const juce::String& glyph);
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    qsCustomLookAndFeel* const laf;
};

// The side-by-side layout for a panel of the given width: "holder", "previous", "load", "next",
// "save", "a" to "d".
NamedBounds formulaEditorPanelLayout (float uiScale, int width);
// Inside the holder: "editor", "status", "error".
NamedBounds formulaEditorAreaLayout (float uiScale, int width, int height);

// The text a formula file holds for a formula: one line break at the end, CR LF line ends.
juce::String formulaFileText (const juce::String& formula);
// The file a save writes for the chosen one: its own name for ".qsFormula" and ".txt", else the
// name with ".qsFormula".
juce::File formulaSaveTarget (const juce::File& chosen);

// The editor of a formula y = f(x) kept in the parameter tree's "MathFormula" node of a prefix:
// the text, its compile status, the file it came from with load, save, previous and next, and the
// four knobs a to d, veiled while the formula does not read them. The panel keeps no copy; every
// change goes through the tree's undo manager and comes back through its listener.
class FormulaEditorPanel : public juce::Component,
                           private juce::ValueTree::Listener,
                           private juce::AsyncUpdater
{
public:
    struct Setup
    {
        bool allowHostVariables = false;
        juce::String undoName = "Formula";
        juce::String fileNoun = "Formula";
        juce::String editorTooltip;
    };

    // Stacks the editor and its two labels.
    class Holder : public juce::Component
    {
    public:
        void resized() override
        {
            if (onResized)
                onResized();
        }
        std::function<void()> onResized;
    };

    explicit FormulaEditorPanel (qsCustomLookAndFeel* lookAndFeelToUse);
    ~FormulaEditorPanel() override;

    void setSideLayout (bool shouldUseSideLayout);
    void attachToState (juce::AudioProcessorValueTreeState* tree, const juce::String& idPrefix,
                        const Setup& newSetup);
    void applyKnobTextBoxStyle();
    void attachRandomisation (qsRandomizationManager* manager, qsRandomizationController* controller,
                              const juce::StringArray& groups);

    void refreshFromState();
    void applyEditorText();
    void loadFormulaFile (const juce::File& file);
    void chooseFileToLoad();
    void chooseFileToSave();
    void stepFile (int step);
    juce::File getBrowseFolder() const;

    // What the randomisation hook runs; exposed for its owner's tests.
    bool randomisationHookActive() const;
    void randomiseFormulaFile();

    bool isKnobVeiled (int knob) const noexcept { return knobVeiled[(size_t)knob]; }
    const Setup& getSetup() const noexcept { return setup; }

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;
    void lookAndFeelChanged() override { applyThemeColours(); }

    NavArrowButton previousButton, nextButton;
    qsFileLabelButton loadButton;
    qsTextButton saveButton{"save"};
    Holder editorHolder;
    qsFormulaEditor editor;
    StatusLabel statusLabel;
    juce::Label errorLabel;
    std::array<qsRandomizableSlider, 4> knobs;

private:
    void handleAsyncUpdate() override { refreshFromState(); }
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree&) override { triggerAsyncUpdate(); }

    juce::String storedText() const;
    juce::String storedFile() const;
    void storeFormula (const juce::String& text, const juce::String& file);
    void showCompileResult (bool ok, const juce::String& message, int position, const juce::String& compiled);
    void updateFileButton();
    void applyThemeColours();
    void updateFonts();
    void layoutEditorArea();
    juce::String fileRandomisationId() const;

    qsCustomLookAndFeel* const laf;
    bool sideLayout = false;
    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::String prefix;
    Setup setup;
    qsRandomizationManager* randomisationManager = nullptr;
    qsRandomizationController* randomisationController = nullptr;
    int groupHookId = -1;
    bool updating = false;
    // What the field held when it last agreed with the stored formula: while it still holds that,
    // nothing typed is pending, a change from outside (an undo) shows in it, focused or not, and
    // losing the focus stores nothing.
    juce::String agreedText;
    std::array<bool, 4> knobVeiled{true, true, true, true};

    JUCE_DECLARE_WEAK_REFERENCEABLE (FormulaEditorPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FormulaEditorPanel)
};
} // namespace qs::gui
