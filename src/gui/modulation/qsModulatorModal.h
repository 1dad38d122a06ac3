/*
 * Declares the window that edits a single parameter's modulation, with its controls, sections and
 * edit state held in one class. Controls change a local copy of the setup, commitEdit stores that
 * copy through the modulation manager, and a countdown run by the clock later turns a run of
 * changes into one undo step. Changes reported by the manager come in through
 * modulationSettingsChanged. The step-sequencer, keyed-envelope and input sections are classes of
 * their own, constructed with a reference to the window and befriended by it. attachToParameter
 * has to come before work that needs the manager or the tree, and releaseForClosing before their
 * owners go.
 */
#pragma once

#include "gui/foundation/StatusLabel.h"
#include "gui/foundation/SvgIconButton.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsFormulaEditor.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/modulation/AdsrEnvelopeEditor.h"
#include "gui/modulation/InputSection.h"
#include "gui/modulation/KeyedEnvelopeSection.h"
#include "gui/modulation/ModulatorWindowRules.h"
#include "gui/modulation/StepSequencerBarEditor.h"
#include "gui/modulation/StepSequencerSection.h"
#include "modulation/ModulationRandomizer.h"
#include "modulation/qsModulationManager.h"
#include "state/SnapshotUndoGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Declared at global scope on purpose of lookup: inside qs::gui these lines would name two
// different, undefined classes. A declaration is enough here because the header uses both types
// through pointers.
class qsCustomLookAndFeel;
class qsRandomizationManager;

namespace qs::gui
{
// The editor of one parameter's modulation: edits a copy of the parameter's setup and stores every
// change through the modulation manager; edits are grouped into undo steps of the tree's undo
// manager, each closed 12 clock ticks after its last change. Message thread only.
class qsModulatorModal : public juce::Component,
                         public qs::core::ClockedTimer,
                         public qs::modulation::qsModulationManager::Listener
{
public:
    explicit qsModulatorModal (qsCustomLookAndFeel* lookAndFeelToUse);
    ~qsModulatorModal() override;

    // Supplies the pointers that are null after construction. The window owns none of them, so
    // each must stay alive until releaseForClosing drops it.
    void attachToParameter (const juce::String& parameterId, const juce::String& parameterName,
                            qs::modulation::qsModulationManager* modulationManager,
                            qsRandomizationManager* randomizationManager,
                            juce::AudioProcessorValueTreeState* parameterTree);
    void setHostContextMenuCallback (std::function<void (juce::String, juce::Point<int>)> callback);
    void setKeySectionsShown (bool shown);
    bool areKeySectionsShown() const noexcept { return keySectionsShown; }
    int getPreferredWidth() const;
    // Records the pending edit group and drops every pointer to the managers, the tree and the
    // look and feel: the window is closing while their owners go.
    void releaseForClosing();
    int getPreferredHeight() const;

    // The edit and commit cycle.
    void commitEdit();
    // Storing and undo run at different rates: each change is stored, but the undo step is
    // recorded per group. A knob dragged through 40 values without a pause of 12 ticks gives 40
    // stores and one undo step.
    void pushEditGroup();
    void refreshAllControls();
    void captureRandomizeFlags();
    void applyRandomizeFlags();
    void updateUndoButtons();
    // Hands out the live member, not a copy. Writing through the reference notifies nobody, so a
    // caller has to follow its change with commitEdit for the manager to receive it.
    qs::modulation::ModulationSettings& editingCopy() noexcept { return editing; }
    bool isEditGroupPending() const noexcept { return groupPending; }

    // Header actions.
    void copySetup();
    void pasteSetup();
    void pushToAll();
    void resetRandomizeFlags();
    void initialiseWholeSetup();
    void randomiseWholeSetup (float amount);
    // The id is a juce::ComboBox item id, not a row index. JUCE reserves 0 for "nothing selected",
    // so real entries need nonzero ids.
    void linkGroupChosen (int itemId);
    void refreshLinkGroupMenu();

    // Sections.
    void initialiseSection (modulator::Section section);
    void randomiseSection (modulator::Section section, float amount);
    void updateLfoShapeControls();
    void updateRetriggerAvailability();
    void updateNoteSnapAvailability();

    // Formula.
    void applyFormulaText();
    void showRunningFormula();
    void showFormulaError (const juce::String& message);
    void refreshFormulaKnobs();
    void refreshFormulaFileButton();
    void chooseFormulaFileToLoad();
    void chooseFormulaFileToSave();
    void loadFormulaFile (const juce::File& file);
    bool writeFormulaFile (const juce::String& text, const juce::File& chosen);
    void stepFormula (int direction);
    juce::File getFormulaStartFolder() const;

    // Modulation presets.
    void choosePresetToSave();
    void choosePresetToLoad();
    // The setup is an argument instead of being read from the editing copy, so a caller waiting on
    // a file dialog decides which state is written: one kept from when the dialog opened, or the
    // one current when it is answered.
    void writePresetFile (const qs::modulation::ModulationSettings& settings, const juce::File& chosen);
    void loadPresetFile (const juce::File& chosen);
    // Static, so it can be asked without a window and cannot depend on the attached parameter,
    // unlike getFormulaStartFolder.
    static juce::File getPresetFolder();
    bool isFileDialogOpen() const noexcept { return fileDialogOpen; }

    // The undo grouping is measured in clock ticks, not milliseconds, so a change of clock rate
    // changes how long a pause ends a group: 12 ticks last 200 ms at 60 ticks a second and 400 ms
    // at 30.
    void timerCallback() override;
    // The window listens to the same manager it stores through, so a call may be the echo of its
    // own commit. The id also has to be compared with the attached one, since a notification can
    // concern another parameter.
    void modulationSettingsChanged (const juce::String& parameterId) override;

    void paint (juce::Graphics&) override;
    // JUCE calls this after the child components have painted, so what is drawn here lies on top
    // of the knobs and frames, whereas paint draws beneath them.
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // This and the provider below are empty until assigned. Calling an empty std::function throws
    // std::bad_function_call, so test each one before use.
    std::function<void()> onCloseRequested;
    std::function<juce::StringArray (const juce::String&)> pushTargetProvider;
    // With a guard the window's undo and redo take only the sounding snapshot's steps.
    qs::core::SnapshotUndoGuard* undoGuard = nullptr;

    // Header.
    juce::Label title;
    qs::qsRandomizationControlStrip headerStrip;
    juce::TextButton copyButton{"Copy"}, pasteButton{"Paste"}, undoButton{"Undo"}, redoButton{"Redo"},
        saveButton{"Save"}, loadButton{"Load"}, closeButton{"x"}, pushButton{"Push to all"},
        resetFlagsButton{"Reset rnd"};
    qsRandomizableSlider centreSlider, panelRateSlider, panelDepthSlider, rangeSlider, smoothSlider;
    juce::Label baseLabel, modLabel, reachLabel;
    // Texts of the parameter's values across its range: the readouts are as wide as the longest.
    juce::StringArray readoutTexts;
    qsRandomizableComboBox mappingBox, scaleBox;
    juce::ComboBox linkGroupBox;
    RandomizableToggleButton lfoRetriggerButton, stepRetriggerButton, lfoNoteButton, envNoteButton,
        keyEnvNoteButton;
    std::array<juce::GroupComponent, 6> frames; // LFO, signal env, step seq, key env, input, formula

    // The pattern editors of the step-sequencer and keyed-envelope sections.
    StepSequencerBarEditor stepEditor;
    AdsrEnvelopeEditor envelopeEditor;
    void buildPatternEditors();
    void refreshPatternEditors();
    // Alt + right-click on an editor: its pattern (or shape) randomised in full, as one edit.
    void randomisePattern (qs::modulation::RandomizeKind kind);
    // Built while the window itself is still under construction. Members declared further down,
    // such as the LFO controls and the private state, do not exist yet, so the section's
    // constructor may keep the reference but must not use those members. The pattern editors above
    // already exist and, as destruction runs in reverse, outlive the section.
    StepSequencerSection stepSection{*this};

    // The keyed-envelope and input sections.
    KeyedEnvelopeSection keyEnvelopeSection{*this};
    InputSection inputSection{*this};

    // LFO.
    qs::qsRandomizationControlStrip lfoStrip;
    RandomizableToggleButton lfoEnableButton;
    qsRandomizableSlider lfoRateSlider, lfoNoteSlider;
    SvgIconButton lfoSyncButton{"sync"};
    qsRandomizableSlider lfoDepthSlider;
    qsRandomizableComboBox lfoWaveformBox;
    qsRandomizableSlider lfoSmoothSlider, lfoPhaseSlider, lfoChaosSlider, lfoDetailSlider, lfoSeedSlider;
    qsRandomizableComboBox lfoCombineBox;

    // Signal envelope.
    qs::qsRandomizationControlStrip envStrip;
    RandomizableToggleButton envEnableButton;
    qsRandomizableSlider envAttackSlider, envReleaseSlider, envThresholdSlider, envAmountSlider;
    TwoValueRotarySlider envFilterSlider;
    qsRandomizableComboBox envSourceBox;
    juce::ToggleButton envInvertButton;
    qsRandomizableComboBox envCombineBox;

    // Formula.
    qs::qsRandomizationControlStrip formulaStrip;
    RandomizableToggleButton formulaEnableButton;
    qsFormulaEditor formulaEditor;
    juce::Label formulaErrorLabel;
    StatusLabel formulaStatusLabel;
    juce::TextButton formulaSaveButton{"save"};
    qsFileLabelButton formulaFileButton;
    qsTextButton formulaPreviousButton, formulaNextButton;
    qsRandomizableSlider formulaDepthSlider;
    qsRandomizableComboBox formulaCombineBox;
    RandomizableToggleButton formulaNoteButton;
    std::array<qsRandomizableSlider, 4> formulaKnobs;

    // For tests and the call-out.
    juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }
    bool hasPanelKnobs() const noexcept { return panelKnobs; }
    bool isFrequencyBased() const noexcept { return frequencyBased; }
    const juce::String& getParameterId() const noexcept { return parameterId; }
    // Holds 256 values, so an index into it must stay within 0 to 255; a running index has to go
    // from 255 back to 0.
    std::array<float, 256> outputHistory{};
    int historyIndex = 0;
    // The starting bounds lie 0.2 apart, so a scale that divides by their difference has a nonzero
    // divisor before real values have widened them.
    float lowest = -0.1f, highest = 0.1f;

private:
    // The sections need this to reach the private set-up helpers and the editing state. Renaming
    // or changing a private member can therefore break these three classes too.
    friend class StepSequencerSection;
    friend class KeyedEnvelopeSection;
    friend class InputSection;

    void buildHeader();
    void buildLfoSection();
    void buildEnvelopeFollowerSection();
    void buildFormulaSection();
    // The two callbacks have the shapes of initialiseSection and randomiseSection once the section
    // is fixed, so a lambda that captures the section fits either one.
    void setUpStrip (qs::qsRandomizationControlStrip& strip, const juce::String& key,
                     std::function<void()> onInitialise, std::function<void (float)> onRandomise);
    void setUpKnob (qsRandomizableSlider& knob, const juce::String& id, const juce::String& name,
                    const juce::String& tooltip, double minimum, double maximum, double step,
                    double defaultValue, std::function<void (double)> write, double skew = 1.0);
    // A tempo-sync icon button that swaps a source's rate knob for its note-value knob.
    void setUpTempoSync (SvgIconButton& button, const juce::String& tooltip, qsRandomizableSlider& rateKnob,
                         qsRandomizableSlider& noteKnob, bool qs::modulation::ModulationSettings::*field);
    void setUpChoice (qsRandomizableComboBox& box, const juce::String& id, const juce::String& tooltip,
                      const juce::StringArray& items, std::function<void (int)> write);
    // The field is a pointer to member, not an address inside one setup. The same value can be
    // applied to whichever copy is at hand, as in editing.*field or before.*field.
    void setUpEnable (RandomizableToggleButton& button, const juce::String& id, const juce::String& tooltip,
                      bool qs::modulation::ModulationSettings::*field);
    void addNoteSwitch (RandomizableToggleButton& button, const juce::String& id,
                        bool qs::modulation::ModulationSettings::*field, const juce::String& word);
    void addRetriggerSwitch (RandomizableToggleButton& button, const juce::String& id,
                             bool qs::modulation::ModulationSettings::*field);
    void refreshRandomizableProperties();
    void layoutSections (const modulator::Layout& layout);
    // The flags are those of juce::FileBrowserComponent, where open mode and save mode exclude
    // each other. The answer arrives through the callback, so code that depends on the chosen file
    // belongs there and not after the call.
    void launchFileDialog (const juce::String& title, const juce::File& start, const juce::String& patterns,
                           int browserFlags, std::function<void (const juce::File&)> done);
    void alert (const juce::String& title, const juce::String& message);
    modulator::Metrics metrics() const;
    std::vector<qs::qsRandomizationControlStrip*> sectionStrips();
    // juce::UndoManager takes ownership of an action given to its perform method and deletes it.
    // Pass a newly allocated object and keep no pointer to it.
    void performUndoable (const juce::String& name, juce::UndoableAction* action,
                          const qs::modulation::ModulationSettings& after);

    // This pointer and those to the managers and the tree are null again after releaseForClosing,
    // so code that can still run then, such as a late tick or dialog answer, has to test them
    // first.
    qsCustomLookAndFeel* laf = nullptr;
    juce::String parameterId, parameterName;
    qs::modulation::qsModulationManager* manager = nullptr;
    qsRandomizationManager* randomization = nullptr;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    // Two complete values, so changing one leaves the other as it was until it is assigned.
    qs::modulation::ModulationSettings editing, before;
    bool groupPending = false;
    // Each further change restarts the wait. With changes at ticks 100 and 105 the group closes at
    // 117, not 112, and both land in one undo step.
    int groupCountdown = 0;
    bool undoTracking = false;
    bool committing = false;
    bool panelKnobs = false;
    bool frequencyBased = false;
    bool keySectionsShown = true;
    bool listening = false;
    bool plotActive = false, plotWasActive = false;
    bool fileDialogOpen = false;
    // Empty is a third state besides true and false. An empty optional compares unequal to both,
    // so a check for "differs from what is shown" succeeds the first time. Testing the optional
    // itself asks whether it holds a value, not whether that value is true.
    std::optional<bool> lfoRetriggerShown, stepRetriggerShown;
    juce::Rectangle<int> plotArea;
    // juce::ComponentDragger needs startDraggingComponent on the mouse press before dragComponent
    // during the drag, because it moves the window relative to the point where it was grabbed.
    juce::ComponentDragger dragger;
    bool dragging = false;
    // These tie sliders straight to parameters of the tree, bypassing the editing copy. An
    // attachment refers to its slider and detaches from it when destroyed, so it has to go first;
    // being declared after the sliders ensures that. They must also be reset before the tree goes.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> centreAttachment, rateAttachment,
        depthAttachment;

    // Lets a callback that runs later hold a juce::WeakReference, which turns null once the window
    // is deleted; a captured this would be left dangling.
    JUCE_DECLARE_WEAK_REFERENCEABLE (qsModulatorModal)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qsModulatorModal)
};
} // namespace qs::gui
