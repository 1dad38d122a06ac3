/*
 * Shows a parametric EQ as a graph with draggable band handles, and edits its bands, global knobs
 * and analyser mode. Edits travel one way: mouse, selector and randomisation code write parameters
 * in the tree through setBandParameter, while painting and hit testing read the values back from
 * the EQ object. A timer compares a hash of those values, so changes made elsewhere also redraw
 * the graph. selectedBand links the handles, the selector and the floating band editor, and
 * curveDirty asks the next paint to choose a new dB range. attachToState has to come before
 * attach, which binds randomisation only when a tree is present.
 */
#include "gui/panels/tone/ParametricEQComponent.h"

#include "BinaryData.h"
#include "dsp/dynamics_eq/ParametricEQ.h"
#include "gui/foundation/ControlProperties.h"
#include "gui/foundation/SvgCursor.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/tone/EQSelectorComponent.h"
#include "gui/panels/tone/ParametricEQBandEditorPanel.h"
#include "gui/panels/tone/ParametricEQGraph.h"
#include "modulation/ModulationRandomizer.h"
#include "modulation/ModulationUndoActions.h"
#include "modulation/qsModulationManager.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"

#include <cmath>
#include <cstring>

namespace qs::gui
{
namespace
{
using qs::dsp::ParametricEQ;
constexpr int maxBands = ParametricEQ::maxBands;
// Index of "Peak" in parametricBandTypes(); a new or reset band gets this type.
constexpr int peakType = 8;
const juce::StringArray spectrumModes{"Off", "Pre", "Post", "Both"};

// One generator per thread, seeded once from the system generator, so calls on different threads
// share no state.
juce::Random& bandRandom()
{
    thread_local juce::Random random (juce::Random::getSystemRandom().nextInt64());
    return random;
}

float draw()
{
    // Keeps the result below 1, so the ranges computed from it stay short of their upper end.
    return std::min (bandRandom().nextFloat(), 0.9999999f);
}

// Spreads the draw evenly over octaves instead of over hertz. u = 0 gives 20 Hz, and u = 0.5 gives
// about 632 Hz, the geometric middle of 20 and 20000.
float logUniformFrequency (float u)
{
    const float lo = std::log10 (20.0f), hi = std::log10 (20000.0f);
    return std::pow (10.0f, lo + u * (hi - lo));
}

// Weighted choice of type: 60 % peak, 15 % low shelf (3), 15 % high shelf (9), and in the
// remaining 10 % an even pick from all twelve, "Off" and the peak included. A draw of 0.8, for
// instance, passes the first two tests and returns 9.
int drawType()
{
    const float u = draw();
    if (u < 0.6f)
        return peakType;
    if (u < 0.75f)
        return 3;
    if (u < 0.9f)
        return 9;
    return bandRandom().nextInt (12);
}

// Copies the bit pattern through memcpy, the well-defined way to view a float as an integer. The
// hash then notices every change of bits, however small.
std::uint32_t bitsOf (float v)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &v, sizeof (bits));
    return bits;
}

// Mixes a value into the running hash. The shifted seed is part of the term, so the result depends
// on the order of the values: two bands that swap their settings give a different input sequence.
void combine (std::uint64_t& seed, std::uint32_t v)
{
    const std::uint64_t term = (std::uint64_t) (std::uint32_t) (v + 0x9E3779B9u) + (seed << 6) + (seed >> 2);
    seed ^= term;
}

// Moves one parameter's modulation to another identifier; undo moves it back.
class ModulationMoveAction : public juce::UndoableAction
{
public:
    // Holds the manager by reference, so the manager has to outlive the undo history that owns
    // this action.
    ModulationMoveAction (qs::modulation::qsModulationManager& m, juce::String fromId, juce::String toId)
        : manager (m), from (std::move (fromId)), to (std::move (toId))
    {
    }
    bool perform() override
    {
        manager.moveSettings (from, to);
        return true;
    }
    bool undo() override
    {
        manager.moveSettings (to, from);
        return true;
    }
    int getSizeInUnits() override { return (int)sizeof (*this); }

private:
    qs::modulation::qsModulationManager& manager;
    juce::String from, to;
};
} // namespace

ParametricEQComponent::ParametricEQComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : bandEditorHost (*this, lookAndFeelToUse, qs::qsExpandablePanelHost::below), laf (lookAndFeelToUse)
{
    // The group key "curveeq" is a placeholder until attachToState replaces it with the real
    // prefix.
    randomisationStrip.setCustomLookAndFeel (laf);
    randomisationStrip.groupKeys = {"curveeq"};
    randomisationStrip.refreshScope();
    addAndMakeVisible (randomisationStrip);

    auto modeRow = ControlRow::combo (fftModeBox, "FFTMode", spectrumModes,
                                      "Spectrum analyzer: Off/Pre-EQ/Post-EQ/Both");
    // Leaves the analyser mode out of the randomisation groups, as it is a display choice and no
    // part of the sound.
    modeRow.groups = RowGroups::none;
    modeBinding.setRows ({modeRow});
    modeBinding.setUp (this);
    // Combo ids start at 1, so 1 is "Off". No notification is sent, because nothing is bound yet.
    fftModeBox.setSelectedId (1, juce::dontSendNotification);
    fftModeBox.defaultValue = 1;

    addBandCursor = createSvgCursor (BinaryData::DialCursor_svg, BinaryData::DialCursor_svgSize, 38, -1, -1,
                                     juce::Colours::black, juce::Colours::black);
    // When the floating editor is dismissed the selection goes with it, so no handle stays marked
    // for an editor that has gone.
    bandEditorHost.onDismiss = [this] { selectBand (-1); };
    createControls();
}

// Teardown runs from the outside in: the timer stops first, then the analyser claim and the group
// hook go, since the hook's callbacks capture this object. The editor is closed and the bindings
// are released while the controls they refer to still exist.
ParametricEQComponent::~ParametricEQComponent()
{
    stopTimer();
    claimDisplay (nullptr);
    if (randomizationController != nullptr && groupHookId != 0)
        randomizationController->removeGroupHook (groupHookId);
    bandEditorHost.closeNow();
    binding.release();
    modeBinding.release();
}

void ParametricEQComponent::createControls()
{
    const TextBox box{40, 14};
    binding.setRows ({
        ControlRow::rotary (strengthSlider, "GlobalGain", "Strength",
                            "Global gain range (max effect of per-node gain)", box),
        ControlRow::rotary (globalQSlider, "GlobalQ", "Q", "Global Q multiplier (affects all bands)", box),
        ControlRow::rotary (outputSlider, "Output", "Output", "Output gain", box),
    });
    binding.setUp (this);
    outputSlider.setNumDecimalPlacesToDisplay (1);
    strengthSlider.setRange (0.0, 48.0, 0.1);
    strengthSlider.setNumDecimalPlacesToDisplay (1);
    globalQSlider.setRange (0.1, 18.0, 0.01);
    globalQSlider.setSkewFactorFromMidPoint (1.0);
    globalQSlider.setNumDecimalPlacesToDisplay (2);
    // Both knobs scale the bands as a whole, so they can change how far the curve reaches. Marking
    // it dirty lets the next paint choose a new dB range.
    for (auto* knob : {&strengthSlider, &globalQSlider})
        knob->onValueChange = [this]
        {
            curveDirty = true;
            repaintGraph();
        };

    bandSelector.setTooltip ("Select a band to edit (double-click graph to add, select + delete to remove)");
    bandSelector.onChange = [this]
    {
        const int id = bandSelector.getSelectedId();
        // Ids 1 to 999 stand for bands 0 to 998. The "--" entry has id 1000 and an empty selection
        // id 0, and both end up as -1, no band.
        selectBand (id >= 1 && id <= 999 ? id - 1 : -1);
    };
    addAndMakeVisible (bandSelector);
    deleteBandButton.setButtonText ("x");
    deleteBandButton.setTooltip ("Delete selected band");
    deleteBandButton.onClick = [this] { deleteSelectedBand(); };
    addAndMakeVisible (deleteBandButton);
}

// Connects the panel to an EQ and its parameters. Either pointer may be null: the methods that
// need them return early, and without an EQ the graph shows only its grid.
void ParametricEQComponent::attachToState (ParametricEQ* eqToShow, juce::AudioProcessorValueTreeState* state,
                                           const juce::String& newPrefix, const juce::String& fftPrefix)
{
    eq = eqToShow;
    tree = state;
    prefix = newPrefix;
    // A hidden panel does not claim the analyser here; visibilityChanged does so once the panel is
    // shown.
    if (isVisible())
        claimDisplay (eq);
    // A strip action jumps the values: the EQ fades out and back in around it.
    randomisationStrip.setActionRunner (
        [this] (qs::qsRandomizationControlStrip::Action action)
        {
            if (eq != nullptr)
                eq->enableFade.restartRequested.store (true);
            if (action)
                action();
        });
    // The strip's scope follows the instance's own prefix from here on, so its actions address
    // this EQ's parameters.
    randomisationStrip.groupKeys = {prefix};
    randomisationStrip.refreshScope();
    rebuildBandSelector();
    if (tree != nullptr)
    {
        binding.bind (*tree, prefix);
        // The analyser mode can live under a different prefix from the bands. An empty fftPrefix
        // means that both share the same one.
        modeBinding.bind (*tree, fftPrefix.isNotEmpty() ? fftPrefix : prefix);
    }
}

// Keeps displayCount balanced: each claim adds one to the EQ's analyser, and leaving it takes the
// same one away. The early return stops a repeated call for the same EQ from counting twice. The
// previously claimed EQ is still accessed here, so it must be alive until the claim is released,
// at the latest in the destructor.
void ParametricEQComponent::claimDisplay (ParametricEQ* newEq)
{
    if (displayedEq == newEq)
        return;
    if (displayedEq != nullptr)
        displayedEq->analyser.displayCount.fetch_sub (1);
    displayedEq = newEq;
    if (displayedEq != nullptr)
        displayedEq->analyser.displayCount.fetch_add (1);
}

// Connects the panel to the randomisation system. With either pointer null only the base class is
// told, and no strip callbacks or group hook are installed.
void ParametricEQComponent::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    RandomizableEffectComponent::attach (manager, controller);
    if (manager == nullptr || controller == nullptr)
        return;
    randomisationStrip.setController (controller);
    randomisationStrip.refreshScope();
    randomisationStrip.setOnRandomised ([this] (float amount) { randomiseBands (amount); });
    randomisationStrip.setOnInitialised ([this] { initialiseBands(); });
    if (tree != nullptr)
    {
        const auto groups = getRandomisationGroups();
        binding.attachRandomisation (*manager, *controller, groups, groups);
    }
    // The global and the Tone page's actions reach the bands while the slot shows this EQ.
    if (groupHookId != 0)
        controller->removeGroupHook (groupHookId);
    // The bands are not rows of the panel's binding, so this hook is what lets a "global" or
    // "tone" action reach them. The id is kept to remove the hook on a second attach and in the
    // destructor; 0 means that none is registered. The condition skips the bands while the panel
    // is hidden or not connected.
    groupHookId = controller->addGroupHook (
        {"global", "tone"}, [this] { return isVisible() && tree != nullptr && eq != nullptr; },
        [this] (float amount) { randomiseBands (amount); },
        [this]
        {
            if (isVisible())
                initialiseBands();
        });
}

void ParametricEQComponent::setModulationManager (qs::modulation::qsModulationManager* manager)
{
    RandomizableEffectComponent::setModulationManager (manager);
    randomisationStrip.modulationManager = manager;
    if (manager != nullptr)
        for (auto* knob : {&outputSlider, &globalQSlider, &strengthSlider})
            manager->registerSlider (knob);
}

// Before attachToState has set a prefix the group falls back to "curveeq", the same key the
// constructor gives the strip.
juce::StringArray ParametricEQComponent::getRandomisationGroups() const
{
    return {"global", prefix.isEmpty() ? juce::String ("curveeq") : prefix, "tone"};
}

void ParametricEQComponent::applyTextBoxStyle()
{
    binding.applyTextBoxStyle (laf != nullptr ? laf->uiScale : 1.0f);
}

// Decides whether an action may change a parameter. Without a manager there are no flags to ask,
// so the answer is yes.
bool ParametricEQComponent::isRandomizable (const juce::String& id) const
{
    return randomizationManager == nullptr || randomizationManager->getFlags (id).randomizable;
}

// Builds a band's parameter identifier from a zero-based index: suffix "Gain" and band 2 give
// prefix + "Gain2".
juce::String ParametricEQComponent::bandId (const juce::String& suffix, int band) const
{
    return prefix + suffix + juce::String (band);
}

// The controller's modulation manager in its concrete type. Null without a controller, or when the
// manager is of another type; callers take null to mean that there is no modulation to change.
qs::modulation::qsModulationManager* ParametricEQComponent::controllerModulation() const
{
    if (randomizationController == nullptr)
        return nullptr;
    return dynamic_cast<qs::modulation::qsModulationManager*> (
        randomizationController->getModulationManager());
}

//==============================================================================
void ParametricEQComponent::randomise()
{
    if (tree == nullptr || eq == nullptr)
        return;
    // Groups all the writes below under one named transaction, including those of the controller's
    // own randomize call.
    qsRandomizationController::ScopedTransaction transaction (randomizationController,
                                                              "Randomize Parametric EQ");
    // Closes the band editor first, so its controls are not bound to a band while that band's
    // values jump.
    selectBand (-1);
    if (randomizationController != nullptr)
        randomizationController->randomize ({prefix}, 1.0f);
    // Read after the controller has run, and capped at maxBands, because band parameters are
    // addressed by index.
    const int count = std::min (eq->getNumBands(), maxBands);
    for (int n = 0; n < count; ++n)
    {
        if (isRandomizable (bandId ("Freq", n)))
            setBandParameter (n, "Freq", logUniformFrequency (draw()));
        // Q and gain are stored as multipliers of the global knobs: Q runs from 0.1 up to 1, gain
        // from -1 up to 1. A draw of 0.5 gives Q 0.55 and gain 0.
        if (isRandomizable (bandId ("Q", n)))
            setBandParameter (n, "Q", 0.1f + 0.9f * draw());
        if (isRandomizable (bandId ("Gain", n)))
            setBandParameter (n, "Gain", 2.0f * draw() - 1.0f);
        if (isRandomizable (bandId ("Type", n)))
            setBandParameter (n, "Type", (float)drawType());
    }
    repaintGraph();
}

// Resets values rather than reading them: the controller initialises the prefix's group, then each
// band within the current count gets 1000 Hz, Q 0.5, gain 0 and the peak type. Parameters flagged
// as not randomisable keep their values in the band loop.
void ParametricEQComponent::refreshFromParameters()
{
    if (tree == nullptr || eq == nullptr)
        return;
    qsRandomizationController::ScopedTransaction transaction (randomizationController, "Init Parametric EQ");
    selectBand (-1);
    if (randomizationController != nullptr)
        randomizationController->initialize ({prefix});
    const int count = std::min (eq->getNumBands(), maxBands);
    for (int n = 0; n < count; ++n)
        for (const auto& [suffix, value] : {std::pair<const char*, float>{"Freq", 1000.0f},
                                            {"Q", 0.5f},
                                            {"Gain", 0.0f},
                                            {"Type", (float)peakType}})
            if (isRandomizable (bandId (suffix, n)))
                setBandParameter (n, suffix, value);
    repaintGraph();
}

// Clears the whole set of bands. Unlike refreshFromParameters it goes through all maxBands slots,
// so slots beyond the current count are reset too, and then sets the band count to 0.
void ParametricEQComponent::initialiseBands()
{
    if (tree == nullptr || eq == nullptr)
        return;
    auto* controller = randomizationController;
    // An enclosing transaction that leaves modulation out is respected; in every other case
    // modulation is removed along with the values. The question is put before this method opens
    // its own transaction, so that it concerns the caller's.
    const bool withModulation = !(controller != nullptr && controller->getTransactionDepth() > 0 &&
                                  !controller->transactionIncludesModulation());
    qsRandomizationController::ScopedTransaction transaction (controller, "Init EQ Bands", true);
    selectBand (-1);
    if (withModulation)
        for (int n = 0; n < maxBands; ++n)
            removeBandModulationUndoable (n);
    for (int n = 0; n < maxBands; ++n)
        for (const auto& [suffix, value] : {std::pair<const char*, float>{"Freq", 1000.0f},
                                            {"Q", 0.5f},
                                            {"Gain", 0.0f},
                                            {"Type", (float)peakType}})
            if (isRandomizable (bandId (suffix, n)))
                setBandParameter (n, suffix, value);
    // convertTo0to1 is needed because setValueNotifyingHost takes a normalised value, not a number
    // of bands.
    if (auto* count = tree->getParameter (prefix + "NumBands"))
        count->setValueNotifyingHost (count->convertTo0to1 (0.0f));
    syncBandSelector();
    // The sync above does nothing when the item count already matches, so the explicit rebuild
    // makes the list and its "--" entry current in either case.
    rebuildBandSelector();
    repaintGraph();
}

void ParametricEQComponent::randomiseBands (float amount)
{
    if (tree == nullptr || eq == nullptr)
        return;
    auto* controller = randomizationController;
    // Inside an enclosing transaction, that transaction decides whether modulation is included;
    // otherwise the strip's own scope does. A global action is therefore not overruled by the
    // setting of this panel's strip.
    const bool withModulation =
        controller != nullptr && controller->getTransactionDepth() > 0
            ? controller->transactionIncludesModulation()
            : randomisationStrip.getScope() != (int)qs::RandomizeScope::ParameterValues;
    qsRandomizationController::ScopedTransaction transaction (controller, "Randomize EQ Bands", true);
    selectBand (-1);
    // Null when modulation is out of scope, which turns the randomiseParameterModulation calls
    // below into no-ops without a test at each one.
    auto* modulation = withModulation ? controllerModulation() : nullptr;
    const int count = std::min (eq->getNumBands(), maxBands);
    for (int n = 0; n < count; ++n)
    {
        if (isRandomizable (bandId ("Freq", n)))
            setBandParameter (n, "Freq", logUniformFrequency (draw()));
        randomiseParameterModulation (modulation, bandId ("Freq", n), amount);
        if (isRandomizable (bandId ("Q", n)))
            setBandParameter (n, "Q", draw() * 0.9f + 0.1f);
        randomiseParameterModulation (modulation, bandId ("Q", n), amount);
        if (isRandomizable (bandId ("Gain", n)))
            setBandParameter (n, "Gain", draw() * 2.0f - 1.0f);
        randomiseParameterModulation (modulation, bandId ("Gain", n), amount);
        // The type is a choice, so it takes part in the value draw but has no modulation
        // counterpart here.
        if (isRandomizable (bandId ("Type", n)))
            setBandParameter (n, "Type", (float)drawType());
    }
    repaintGraph();
}

//==============================================================================
void ParametricEQComponent::selectBand (int index)
{
    if (eq == nullptr)
    {
        selectedBand = -1;
        showBandEditor();
        rebuildBandSelector();
        return;
    }
    if (index < 0 || index >= eq->getNumBands())
        index = -1;
    selectedBand = index;
    showBandEditor();
    // Sent without notification, because onChange calls this method and would otherwise come back
    // in.
    bandSelector.setSelectedId (index >= 0 ? index + 1 : 0, juce::dontSendNotification);
    repaintGraph();
}

// Fills the list with "--" and the numbers 1 to count, where item id n stands for band n - 1. "--"
// gets id 1000, out of the way of the band ids, and is chosen when no valid band is selected.
void ParametricEQComponent::rebuildBandSelector()
{
    bandSelector.clear (juce::dontSendNotification);
    if (eq == nullptr)
        return;
    const int count = eq->getNumBands();
    bandSelector.addItem ("--", 1000);
    for (int n = 1; n <= count; ++n)
        bandSelector.addItem (juce::String (n), n);
    bandSelector.setSelectedId (selectedBand >= 0 && selectedBand < count ? selectedBand + 1 : 1000,
                                juce::dontSendNotification);
}

void ParametricEQComponent::syncBandSelector()
{
    if (eq == nullptr)
        return;
    const int count = eq->getNumBands();
    // The list holds one entry more than there are bands, "--": with 5 bands it has 6 items. The
    // timer calls this on each tick, so the usual case has to be cheap.
    if (bandSelector.getNumItems() == count + 1)
        return;
    // Drops a selection that points past the end before the list is rebuilt, so the editor does
    // not stay bound to a band that has gone.
    if (selectedBand >= count)
        selectBand (-1);
    rebuildBandSelector();
}

ParametricEQBandEditorPanel* ParametricEQComponent::getBandEditor() const
{
    return dynamic_cast<ParametricEQBandEditorPanel*> (bandEditorHost.getContent());
}

// Makes the editor match selectedBand. Without a usable band it collapses the host; with an open
// editor it binds that one to the new band; otherwise it builds a new one. An editor that is
// already closing counts as gone and is replaced.
void ParametricEQComponent::showBandEditor()
{
    if (selectedBand < 0 || eq == nullptr || selectedBand >= eq->getNumBands() || tree == nullptr)
    {
        bandEditorHost.collapse();
        return;
    }
    const auto wireChanges = [this] (ParametricEQBandEditorPanel& editor)
    {
        editor.onFrequencyChanged = [this] { repaintGraph(); };
        editor.onQChanged = [this] { repaintGraph(); };
        editor.onGainChanged = [this]
        {
            curveDirty = true;
            repaintGraph();
        };
        // Copies the callback just assigned above, so this line has to come after it. A change of
        // type can alter the curve's extent as much as a change of gain.
        editor.onTypeChanged = editor.onGainChanged;
        editor.connectControlCallbacks();
    };

    if (bandEditorHost.getContent() == nullptr || bandEditorHost.isClosing())
    {
        // Reads the current state at once instead of waiting for the next timer tick, so the new
        // editor opens with the right appearance.
        effectDisabled = EQSelectorComponent::isMarkedOff (*this);
        auto editor = std::make_unique<ParametricEQBandEditorPanel> (laf);
        editor->bindToBand (selectedBand, tree, prefix);
        editor->randomizationManager = randomizationManager;
        editor->randomizationController = randomizationController;
        if (randomizationController != nullptr)
        {
            editor->randomisationStrip.setController (randomizationController);
            editor->randomisationStrip.refreshScope();
        }
        if (randomizationManager != nullptr)
        {
            // The knobs were bound before they had a manager, so their randomisation properties
            // are refreshed once it is set.
            for (auto* knob : {&editor->frequencySlider, &editor->qSlider, &editor->gainSlider})
            {
                knob->randomizationManager = randomizationManager;
                knob->updateProperties();
            }
            editor->typeBox.randomizationManager = randomizationManager;
            editor->typeBox.updateRandomizableProperty();
        }
        if (auto* modulation = controllerModulation())
            for (auto* knob : {&editor->frequencySlider, &editor->qSlider, &editor->gainSlider})
                modulation->registerSlider (knob);
        editor->onRandomiseBand = [this] (float amount, bool withModulation)
        { randomiseSelectedBand (amount, withModulation); };
        editor->onInitialiseBand = [this] (bool withModulation) { initialiseSelectedBand (withModulation); };
        // The strip's callbacks need the editor after the unique_ptr has been moved into the host.
        // They are stored in a strip that is a member of that same editor, so they go when it
        // goes.
        auto* raw = editor.get();
        raw->randomisationStrip.setOnRandomised (
            [raw] (float amount)
            {
                if (raw->onRandomiseBand)
                    raw->onRandomiseBand (amount, raw->randomisationStrip.getScope() !=
                                                      (int)qs::RandomizeScope::ParameterValues);
            });
        raw->randomisationStrip.setOnInitialised (
            [raw]
            {
                if (raw->onInitialiseBand)
                    raw->onInitialiseBand (raw->randomisationStrip.getScope() !=
                                           (int)qs::RandomizeScope::ParameterValues);
            });
        wireChanges (*raw);
        bandEditorHost.toggle (std::move (editor));
        // setEffectDisabled acts only when the state changes, so a new editor has to be given the
        // present state here.
        bandEditorHost.setConnectionHighlighted (effectDisabled);
        return;
    }
    if (auto* editor = getBandEditor())
    {
        editor->bindToBand (selectedBand, tree, prefix);
        wireChanges (*editor);
    }
}

// Resets only the band being edited. The editor stays open and the selection is kept, in contrast
// to the actions on all bands.
void ParametricEQComponent::initialiseSelectedBand (bool withModulation)
{
    if (selectedBand < 0 || eq == nullptr || tree == nullptr)
        return;
    qsRandomizationController::ScopedTransaction transaction (randomizationController, "Init EQ Band");
    if (withModulation)
        removeBandModulationUndoable (selectedBand);
    for (const auto& [suffix, value] : {std::pair<const char*, float>{"Freq", 1000.0f},
                                        {"Q", 0.5f},
                                        {"Gain", 0.0f},
                                        {"Type", (float)peakType}})
        if (isRandomizable (bandId (suffix, selectedBand)))
            setBandParameter (selectedBand, suffix, value);
    repaintGraph();
}

void ParametricEQComponent::randomiseSelectedBand (float amount, bool withModulation)
{
    if (selectedBand < 0 || eq == nullptr || tree == nullptr)
        return;
    qsRandomizationController::ScopedTransaction transaction (randomizationController, "Randomize EQ Band");
    // As in randomiseBands, a null manager means values only.
    auto* modulation = withModulation ? controllerModulation() : nullptr;
    const int n = selectedBand;
    if (isRandomizable (bandId ("Freq", n)))
        setBandParameter (n, "Freq", logUniformFrequency (draw()));
    randomiseParameterModulation (modulation, bandId ("Freq", n), amount);
    if (isRandomizable (bandId ("Q", n)))
        setBandParameter (n, "Q", 0.1f + 0.9f * draw());
    randomiseParameterModulation (modulation, bandId ("Q", n), amount);
    if (isRandomizable (bandId ("Gain", n)))
        setBandParameter (n, "Gain", 2.0f * draw() - 1.0f);
    randomiseParameterModulation (modulation, bandId ("Gain", n), amount);
    if (isRandomizable (bandId ("Type", n)))
        setBandParameter (n, "Type", (float)drawType());
    repaintGraph();
}

//==============================================================================
void ParametricEQComponent::setBandParameter (int band, const juce::String& suffix, float value)
{
    if (tree == nullptr || band < 0)
        return;
    auto* parameter = tree->getParameter (bandId (suffix, band));
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
}

// Opens a named undo step for a mouse or button action. Without a tree or an undo manager the
// action still works, only without grouping.
void ParametricEQComponent::beginGesture (const juce::String& name)
{
    if (tree == nullptr || tree->undoManager == nullptr)
        return;
    // Values still pending belong to the step before.
    juce::ignoreUnused (tree->copyState());
    tree->undoManager->beginNewTransaction (name);
}

void ParametricEQComponent::endGesture()
{
    if (tree == nullptr || tree->undoManager == nullptr)
        return;
    // copyState makes the tree take over parameter values still waiting to be written. Doing so
    // before the new transaction begins keeps the last values of the gesture in the gesture's own
    // undo step.
    juce::ignoreUnused (tree->copyState());
    tree->undoManager->beginNewTransaction();
}

// Position of a band's handle: frequency across, gain up, in the dB range now on display. Hit
// testing uses the same mapping as drawBandHandles, so the target lies where the handle is drawn.
juce::Point<float> ParametricEQComponent::handleCentre (int band)
{
    if (eq == nullptr)
        return {};
    return {eqgraph::xForFrequency (eq->getBandFreq (band), graphArea),
            eqgraph::yForDb (eq->getBandGain (band), graphArea, displayRangeDb)};
}

// Index of the active band under the pointer, or -1. The reach is twice the handle radius, 16
// pixels at scale 1, which makes small handles easier to catch. If several are within reach the
// lowest index wins.
int ParametricEQComponent::bandAt (juce::Point<int> position)
{
    if (eq == nullptr)
        return -1;
    const int r = (int)(8.0f * (laf != nullptr ? laf->uiScale : 1.0f));
    // The area is widened by the same reach, so a handle on the edge of the graph can still be
    // caught from just outside it.
    if (!graphArea.expanded (2 * r).contains (position))
        return -1;
    const int count = std::min (eq->getNumBands(), maxBands);
    for (int i = 0; i < count; ++i)
    {
        if (!eq->isBandActive (i))
            continue;
        if (handleCentre (i).getDistanceFrom (position.toFloat()) <= (float)(2 * r))
            return i;
    }
    return -1;
}

// Turns a height in the graph into the band's gain multiplier. The bottom is -range dB and the top
// +range dB, and the result is divided by the global gain. With range 24 and global gain 12, a
// point three quarters of the way up is 12 dB and gives 1.0; anything higher is clamped to 1.0.
float ParametricEQComponent::gainAtY (float y, float range)
{
    const float globalGain = eq != nullptr ? eq->getGlobalGain() : 0.0f;
    // With the global gain near zero, no multiplier could reach the pointer and the division would
    // blow up, so the gain is taken as 0.
    if (globalGain <= 0.01f || graphArea.getHeight() <= 0)
        return 0.0f;
    const float db = 2.0f * range * ((float)graphArea.getBottom() - y) / (float)graphArea.getHeight() - range;
    return juce::jlimit (-1.0f, 1.0f, db / globalGain);
}

void ParametricEQComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    const int h = bandAt (position);
    if (h != hoveredBand)
    {
        hoveredBand = h;
        repaintGraph();
    }
    // 2 is over a handle, 1 over free graph space where a double-click adds a band, 0 elsewhere.
    // The cursor is replaced only when this state changes, not on each mouse move.
    const std::uint8_t state = hoveredBand >= 0 ? 2 : graphArea.contains (position) ? 1 : 0;
    if (state != cursorState)
    {
        cursorState = state;
        setMouseCursor (state == 2   ? juce::MouseCursor (juce::MouseCursor::PointingHandCursor)
                        : state == 1 ? addBandCursor
                                     : juce::MouseCursor (juce::MouseCursor::NormalCursor));
    }
}

void ParametricEQComponent::mouseExit (const juce::MouseEvent&)
{
    if (hoveredBand >= 0)
    {
        hoveredBand = -1;
        repaintGraph();
    }
    if (cursorState != 0)
    {
        cursorState = 0;
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

// A press on a handle selects the band and starts a drag; a press elsewhere leaves draggedBand at
// -1 and opens no undo step.
void ParametricEQComponent::mouseDown (const juce::MouseEvent& event)
{
    const int b = bandAt (event.getPosition());
    draggedBand = b;
    if (b < 0)
        return;
    selectBand (b);
    beginGesture ("Drag EQ Band");
    // Freezes the dB range for the length of the drag. If the axis rescaled while the gain
    // changed, the same pointer position would mean a different gain from one moment to the next.
    dragRangeDb = displayRangeDb;
    dragging = true;
}

void ParametricEQComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (!dragging || draggedBand < 0 || eq == nullptr)
        return;
    const auto p = event.position;
    const float range = dragRangeDb > 0.0f ? dragRangeDb : displayRangeDb;
    const float frequency = eqgraph::frequencyAtX (p.x, graphArea);
    const float gain = gainAtY (p.y, range);
    setBandParameter (draggedBand, "Freq", frequency);
    setBandParameter (draggedBand, "Gain", gain);
    // Paints during the drag leave this flag alone, so the range is worked out afresh by the first
    // paint after the release.
    curveDirty = true;
    repaintGraph();
}

void ParametricEQComponent::mouseUp (const juce::MouseEvent&)
{
    const bool wasDragging = dragging;
    dragging = false;
    draggedBand = -1;
    dragRangeDb = 0.0f;
    // Only a press that began a drag has opened an undo step, so only that one is closed. A
    // double-click that removed the band has cleared the flag already.
    if (wasDragging)
        endGesture();
}

void ParametricEQComponent::mouseWheelMove (const juce::MouseEvent& event,
                                            const juce::MouseWheelDetails& wheel)
{
    if (eq == nullptr)
        return;
    const int b = bandAt (event.getPosition());
    if (b < 0)
        return;
    beginGesture ("Adjust EQ Band Q");
    // Each wheel event is an undo step of its own. A deltaY of 0.2 moves Q by 0.01, for example
    // from 0.50 to 0.51, and the limits are those of the multiplier, 0.1 to 1.
    setBandParameter (b, "Q", juce::jlimit (0.1f, 1.0f, eq->getBandQ (b) + 0.05f * wheel.deltaY));
    endGesture();
    repaintGraph();
}

// On free graph space this adds a peak band at the pointer; on a handle it removes that band.
void ParametricEQComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (eq == nullptr || tree == nullptr)
        return;
    const auto position = event.getPosition();
    const int b = bandAt (position);
    if (b < 0 && graphArea.contains (position))
    {
        beginGesture ("Add EQ Band");
        const int n = eq->getNumBands();
        // With all the slots in use nothing is added.
        if (n < maxBands)
        {
            // The new band's slot is filled before the count is raised, so the band does not come
            // into use with settings left over from an earlier one.
            setBandParameter (n, "Freq", eqgraph::frequencyAtX ((float)position.x, graphArea));
            setBandParameter (n, "Gain", gainAtY ((float)position.y, displayRangeDb));
            setBandParameter (n, "Q", 0.5f);
            setBandParameter (n, "Type", (float)peakType);
            if (auto* count = tree->getParameter (prefix + "NumBands"))
                count->setValueNotifyingHost (count->convertTo0to1 ((float)(n + 1)));
            rebuildBandSelector();
            selectBand (n);
        }
        endGesture();
    }
    else if (b >= 0)
    {
        // The press of this double-click began a drag of the band; its index now names the next
        // band, which must not follow the mouse until the release.
        dragging = false;
        draggedBand = -1;
        dragRangeDb = 0.0f;
        beginGesture ("Remove EQ Band");
        removeBand (b);
        endGesture();
    }
    repaintGraph();
}

// Used by the "x" button; without a selection it does nothing. The caller-side gesture matters
// because removeBand opens no undo step itself.
void ParametricEQComponent::deleteSelectedBand()
{
    if (selectedBand < 0 || eq == nullptr || tree == nullptr)
        return;
    beginGesture ("Delete EQ Band");
    removeBand (selectedBand);
    endGesture();
    repaintGraph();
}

// Removes a band and closes the gap, since bands are identified by index alone. With 4 bands and a
// = 1, band 2 moves to slot 1 and band 3 to slot 2, slot 3 gets default values, and the count
// becomes 3. The caller must have checked that eq and tree are not null.
void ParametricEQComponent::removeBand (int a)
{
    // Taken once before anything changes, so that all the loops below work with the old count.
    const int n = std::min (eq->getNumBands(), maxBands);
    if (n == 0 || a < 0 || a >= n)
        return;
    auto* undo = tree->undoManager;
    // The removal and the moves of the later bands' modulation share the gesture's undo step, so
    // one undo puts the values and the modulation back together.
    removeBandModulationUndoable (a);
    if (auto* modulation = controllerModulation())
        for (int c = a; c < n - 1; ++c)
            for (const auto* suffix : {"Freq", "Q", "Gain"})
            {
                const auto from = bandId (suffix, c + 1), to = bandId (suffix, c);
                if (!modulation->hasSettings (from))
                    continue;
                // The undo manager takes ownership of the action and performs it at once. Without
                // one the move is made directly.
                if (undo != nullptr)
                    undo->perform (new ModulationMoveAction (*modulation, from, to));
                else
                    modulation->moveSettings (from, to);
            }
    eq->removeBand (a);
    // Reads a parameter in its own units, the form setBandParameter expects; a missing parameter
    // reads as 0.
    const auto valueOf = [this] (const juce::String& id)
    {
        auto* parameter = tree->getParameter (id);
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
    };
    // Also in ascending order, so band j + 1 is read before it is overwritten in the next round.
    // "Active" moves along with the four edited values.
    for (int j = a; j < n - 1; ++j)
        for (const auto* suffix : {"Type", "Freq", "Gain", "Q", "Active"})
            setBandParameter (j, suffix, valueOf (bandId (suffix, j + 1)));
    // The slot that falls free gets the default values, so it holds no copy of the last band.
    for (const auto& [suffix, value] : {std::pair<const char*, float>{"Type", (float)peakType},
                                        {"Freq", 1000.0f},
                                        {"Gain", 0.0f},
                                        {"Q", 0.5f},
                                        {"Active", 1.0f}})
        setBandParameter (n - 1, suffix, value);
    if (auto* count = tree->getParameter (prefix + "NumBands"))
        count->setValueNotifyingHost (count->convertTo0to1 ((float)(n - 1)));
    // The indices have shifted, so the old selection could now name another band; it is cleared
    // instead.
    selectBand (-1);
    rebuildBandSelector();
}

// Removes the settings directly and leaves no undo action; removeBandModulationUndoable is the
// counterpart that does.
void ParametricEQComponent::removeBandModulation (int band)
{
    auto* modulation = controllerModulation();
    if (band >= maxBands || modulation == nullptr)
        return;
    for (const auto* suffix : {"Freq", "Q", "Gain"})
        modulation->removeSettings (bandId (suffix, band));
}

void ParametricEQComponent::removeBandModulationUndoable (int band)
{
    auto* modulation = controllerModulation();
    if (band >= maxBands || modulation == nullptr)
        return;
    auto* undo = tree != nullptr ? tree->undoManager : nullptr;
    for (const auto* suffix : {"Freq", "Q", "Gain"})
    {
        const auto id = bandId (suffix, band);
        // Skips parameters without modulation, so the undo step holds no actions that change
        // nothing.
        if (!modulation->hasSettings (id))
            continue;
        if (undo != nullptr)
            undo->perform (new qs::modulation::ModulationRemoveAction (modulation, id));
        else
            modulation->removeSettings (id);
    }
}

// Randomises the modulation of one parameter and records the settings before and after it, so undo
// can restore the earlier ones. A null manager means that modulation is not wanted, and the call
// does nothing.
void ParametricEQComponent::randomiseParameterModulation (qs::modulation::qsModulationManager* manager,
                                                          const juce::String& id, float amount)
{
    if (manager == nullptr)
        return;
    const auto before = manager->getSettings (id);
    auto after = before;
    qs::modulation::randomizeModulationSettings (after, bandRandom(), amount, 0, true);
    if (tree != nullptr && tree->undoManager != nullptr)
        tree->undoManager->perform (
            new qs::modulation::ModulationSettingsAction (manager, id, before, after));
    else
        manager->setSettings (id, after);
}

//==============================================================================
void ParametricEQComponent::setEffectDisabled (bool disabled)
{
    if (effectDisabled == disabled)
        return;
    effectDisabled = disabled;
    bandEditorHost.setConnectionHighlighted (disabled);
}

// Ties the timer and the analyser claim to visibility, so a hidden panel neither polls the EQ nor
// counts as one of its displays.
void ParametricEQComponent::visibilityChanged()
{
    if (isVisible())
    {
        start (33, false);
        claimDisplay (eq);
    }
    else
    {
        stopTimer();
        claimDisplay (nullptr);
    }
}

// Condenses everything that shapes the curve and the handles into one number: global gain and Q,
// the band count, and the four values of each active band. Inactive bands are left out, so
// changing their values causes no redraw. Without an EQ the result is 0.
std::uint64_t ParametricEQComponent::computeStateHash()
{
    if (eq == nullptr)
        return 0;
    std::uint64_t seed = (std::uint64_t) (std::uint32_t) (bitsOf (eq->getGlobalGain()) + 0x9E3779B9u);
    combine (seed, bitsOf (eq->getGlobalQ()));
    const int count = eq->getNumBands();
    combine (seed, bitsOf ((float)count));
    for (int n = 0; n < std::min (count, maxBands); ++n)
    {
        if (!eq->isBandActive (n))
            continue;
        combine (seed, bitsOf (eq->getBandFreq (n)));
        combine (seed, bitsOf (eq->getBandGain (n)));
        combine (seed, bitsOf (eq->getBandQ (n)));
        combine (seed, bitsOf ((float)eq->getBandType (n)));
    }
    return seed;
}

// Polls the EQ for whatever may have changed without passing through this panel's controls, such
// as host automation or undo, and repaints the graph at most once per tick.
void ParametricEQComponent::timerCallback()
{
    setEffectDisabled (EQSelectorComponent::isMarkedOff (*this));
    bool repaintNeeded = false;
    if (eq != nullptr && eq->isAnalyserOn())
    {
        if (eq->isEnabled())
        {
            // New data is copied only when the analyser reports it ready; until then the previous
            // spectrum stays on display.
            if (eq->analyser.takeInputReady())
                eq->analyser.copyInputSpectrum (preSpectrumDb.data());
            if (eq->analyser.takeOutputReady())
                eq->analyser.copyOutputSpectrum (postSpectrumDb.data());
        }
        else
        {
            // A switched-off EQ delivers no new spectra to this panel, so the last ones fade a
            // little with each tick instead of standing still.
            for (auto* spectrum : {&preSpectrumDb, &postSpectrumDb})
                for (auto& v : *spectrum)
                    v = eqgraph::decayedDb (v);
        }
        spectrumActive = true;
        repaintNeeded = true;
    }
    else if (spectrumActive)
    {
        preSpectrumDb.fill (0.0f);
        postSpectrumDb.fill (0.0f);
        spectrumActive = false;
        repaintNeeded = true;
    }
    // Runs on each tick, as the band count can also change through undo or the host.
    syncBandSelector();
    const auto h = computeStateHash();
    if (h != lastStateHash)
    {
        lastStateHash = h;
        curveDirty = true;
        repaintNeeded = true;
    }
    if (repaintNeeded)
        repaintGraph();
}

//==============================================================================
juce::Rectangle<int> ParametricEQComponent::getGraphRepaintArea() const
{
    return eqgraph::repaintArea (graphArea, Scaled (laf));
}

// Chooses the vertical range that fits both the curve and the handles. It collects the highest and
// lowest dB values and passes on the larger distance from zero: a high of 9 and a low of -14 give
// 14. Without an EQ or bands the range is 48 dB.
float ParametricEQComponent::computeDisplayRange()
{
    if (eq == nullptr)
        return 48.0f;
    const int count = std::min (eq->getNumBands(), maxBands);
    if (count <= 0)
        return 48.0f;
    const double rate = eq->getSampleRate();
    float hi = 0.0f, lo = 0.0f;
    const auto take = [&] (float d)
    {
        hi = std::max (hi, d);
        lo = std::min (lo, d);
    };
    std::vector<juce::dsp::IIR::Coefficients<float>::Ptr> filters;
    // The coefficients are fetched once and reused below for each band's frequency. Type 0, "Off",
    // has no effect on the curve and is left out.
    for (int j = 0; j < count; ++j)
        if (eq->isBandActive (j) && eq->getBandType (j) != 0)
            filters.push_back (eq->getBandCoefficients (j));
    // Measures the combined response exactly at each band's frequency, because a narrow peak can
    // fall between the fixed points sampled further down. The magnitudes are multiplied, as the
    // filters run one after another.
    for (int i = 0; i < count; ++i)
    {
        if (!eq->isBandActive (i))
            continue;
        const double f = eq->getBandFreq (i);
        double m = 1.0;
        for (const auto& filter : filters)
            if (filter != nullptr)
                m *= filter->getMagnitudeForFrequency (f, rate);
        take (eqgraph::magnitudeDb (m));
        // The handle sits at the band's own gain, which can lie outside the combined curve when
        // bands cancel each other, so it counts as well.
        take (juce::jlimit (-1024.0f, 1024.0f, eq->getBandGain (i)));
    }
    const auto& frequencies = eqgraph::responseFrequencies();
    std::array<double, eqgraph::responsePoints> magnitudes{};
    eq->computeMagnitudeResponse (frequencies.data(), magnitudes.data(), eqgraph::responsePoints);
    for (const auto m : magnitudes)
        take (eqgraph::magnitudeDb (m));
    return eqgraph::rangeForExcursion (std::max (std::abs (hi), std::abs (lo)));
}

// Draws the graph from back to front: background, grid, spectra, curve, handles. The range has to
// be settled before the first of these, since they share displayRangeDb for their dB positions.
void ParametricEQComponent::paintOverChildren (juce::Graphics& g)
{
    const auto a = graphArea;
    if (a.getWidth() < 1 || a.getHeight() < 1)
        return;
    g.setColour (laf != nullptr ? laf->groupBkgColour : juce::Colour (0xFF444444));
    g.fillRect (a);
    // The range is computed only when something has marked it dirty, because it takes a full
    // response calculation, and not during a drag, when the frozen range applies.
    if (eq != nullptr && !dragging && curveDirty)
    {
        displayRangeDb = computeDisplayRange();
        curveDirty = false;
    }
    if (dragging && dragRangeDb > 0.0f)
        displayRangeDb = dragRangeDb;
    drawGrid (g, a);
    if (eq != nullptr && fftModeBox.getSelectedId() > 1)
        drawSpectrum (g, a);
    if (eq != nullptr && eq->getNumBands() > 0)
        drawResponseCurve (g, a);
    if (eq != nullptr)
        drawBandHandles (g, a);
}

void ParametricEQComponent::drawGrid (juce::Graphics& g, juce::Rectangle<int> a)
{
    const auto gridBase = laf != nullptr ? laf->graphGridColour : juce::Colour (0xFFBBBBBB);
    const auto grid = gridBase.withAlpha (alphaByte (laf != nullptr ? laf->graphGridAlpha : 0.1f));
    const float R = displayRangeDb;
    g.setColour (grid);
    const float lines[] = {100.0f, 500.0f, 1000.0f, 5000.0f, 10000.0f};
    if (a.getHeight() > 0)
        for (const float f : lines)
            g.fillRect ((int)eqgraph::xForFrequency (f, a), a.getY(), 1, a.getHeight());
    if (a.getWidth() > 0)
    {
        const float step = eqgraph::gridStep (R);
        // R is the range on display, so the lines run from the bottom edge to the top edge of the
        // graph.
        for (float t = -R; t <= R; t += step)
        {
            const int y = (int)eqgraph::yForDb (t, a, R);
            // Adding up float steps may miss zero by a little, so anything within 0.1 dB counts as
            // the zero line, which is drawn in the full grid colour.
            if (std::abs (t) < 0.1f)
            {
                g.setColour (gridBase);
                g.fillRect (a.getX(), y, a.getWidth(), 1);
                g.setColour (grid);
            }
            else
            {
                g.fillRect (a.getX(), y, a.getWidth(), 1);
            }
        }
    }
    // The labels grow with the UI scale, so that they read the same at every size.
    const Scaled u (laf);
    const float s = u.scale();
    g.setColour (laf != nullptr ? laf->textColour : juce::Colour (0xFFBBBBBB));
    g.setFont (10.0f * s);
    const char* texts[] = {"100", "500", "1k", "5k", "10k"};
    const int bottom = a.getBottom();
    // Each label is centred on its line: the box is 36 units wide and starts 18 to the left of it.
    // The texts and the frequencies in lines[] pair up by index.
    for (int i = 0; i < 5; ++i)
        g.drawText (texts[i], (int)eqgraph::xForFrequency (lines[i], a) - u (18.0f), bottom, u (36.0f),
                    u (12.0f), juce::Justification::centred, false);
    g.setFont (11.0f * s);
    const auto whole = juce::String (juce::roundToInt (R));
    const int labelX = a.getX() - u (28.0f);
    g.drawText ("+" + whole, labelX, a.getY(), u (26.0f), u (14.0f), juce::Justification::centredRight,
                false);
    g.drawText ("-" + whole, labelX, bottom - u (14.0f), u (26.0f), u (14.0f),
                juce::Justification::centredRight, false);
    g.setFont (10.0f * s);
    g.drawText ("0", labelX, (int)eqgraph::yForDb (0.0f, a, R) - u (6.0f), u (26.0f), u (12.0f),
                juce::Justification::centredRight, false);
}

// Draws one or both analyser spectra as filled outlines. The caller has made sure that eq is not
// null and the mode is not "Off".
void ParametricEQComponent::drawSpectrum (juce::Graphics& g, juce::Rectangle<int> a)
{
    const int mode = fftModeBox.getSelectedId();
    const double rate = eq->getSampleRate();
    const auto trace = [&] (const std::array<float, 1024>& values, juce::Colour colour)
    {
        juce::Path path;
        const float bottom = (float)a.getBottom(), h = (float)a.getHeight();
        path.startNewSubPath ((float)a.getX(), bottom);
        for (int i = 1; i < 1024; ++i)
        {
            // Bin i of a 2048-point transform lies at i * rate / 2048, about 23.4 Hz per bin at 48
            // kHz. Bin 0 is skipped, as 0 Hz has no place on a logarithmic axis.
            const double f = i * rate / 2048.0;
            if (f < 20.0 || f > 20000.0)
                continue;
            // The spectrum has a fixed scale of its own, -80 to 0 dB over the full height,
            // independent of the curve's range: -20 dB reaches three quarters of the way up.
            const float v = juce::jlimit (-80.0f, 0.0f, values[(size_t)i]);
            path.lineTo (eqgraph::xForFrequency ((float)f, a), bottom - h * (v + 80.0f) / 80.0f);
        }
        // Brings the outline back down to the bottom edge, so that closing the path gives an area
        // that can be filled.
        path.lineTo ((float)(a.getX() + a.getWidth()), bottom);
        path.closeSubPath();
        g.setColour (colour.withAlpha ((juce::uint8)0x26));
        g.fillPath (path);
        g.setColour (colour.withAlpha ((juce::uint8)0x80));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    };
    const auto left = laf != nullptr ? laf->visualizerLeftColour : juce::Colour (0xFF007DC0);
    const auto right = laf != nullptr ? laf->visualizerRightColour : juce::Colour (0xFFE76942);
    // The mode ids follow spectrumModes plus one: 2 is "Pre", 3 "Post", 4 "Both".
    if (mode == 2 || mode == 4)
        trace (preSpectrumDb, left);
    if (mode == 3 || mode == 4)
        trace (postSpectrumDb, right);
}

// Draws the EQ's total response, one point for each entry of responseFrequencies(). The
// frequencies and magnitudes share the index k, so both arrays must have responsePoints entries.
void ParametricEQComponent::drawResponseCurve (juce::Graphics& g, juce::Rectangle<int> a)
{
    const auto& frequencies = eqgraph::responseFrequencies();
    std::array<double, eqgraph::responsePoints> magnitudes{};
    eq->computeMagnitudeResponse (frequencies.data(), magnitudes.data(), eqgraph::responsePoints);
    juce::Path path;
    for (int k = 0; k < eqgraph::responsePoints; ++k)
    {
        const juce::Point<float> p (
            eqgraph::xForFrequency ((float)frequencies[(size_t)k], a),
            eqgraph::yForDb (eqgraph::magnitudeDb (magnitudes[(size_t)k]), a, displayRangeDb));
        if (k == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    g.setColour (laf != nullptr ? laf->graphLineColour : juce::Colour (0xFF007DC0));
    g.strokePath (path, juce::PathStrokeType (2.0f));
}

// Draws a numbered disc for each active band, with a wider translucent halo around the one that is
// hovered or dragged. The numbers count from 1, like those in the band selector.
void ParametricEQComponent::drawBandHandles (juce::Graphics& g, juce::Rectangle<int> a)
{
    const float s = laf != nullptr ? laf->uiScale : 1.0f;
    const int r = (int)(8.0f * s);
    const float rf = (float)r;
    const auto selectedColour = laf != nullptr ? laf->fillColour : juce::Colour (0xFFE76942);
    const auto otherColour = laf != nullptr ? laf->randomizableColour : juce::Colour (0xFF007DC0);
    const int count = std::min (eq->getNumBands(), maxBands);
    g.setFont (10.0f * s);
    for (int i = 0; i < count; ++i)
    {
        if (!eq->isBandActive (i))
            continue;
        const float x = eqgraph::xForFrequency (eq->getBandFreq (i), a);
        const float y = eqgraph::yForDb (eq->getBandGain (i), a, displayRangeDb);
        const auto c = i == selectedBand ? selectedColour : otherColour;
        if (i == draggedBand || i == hoveredBand)
        {
            g.setColour (c.withAlpha ((juce::uint8)0x4C));
            g.fillEllipse (x - 1.5f * rf, y - 1.5f * rf, 3.0f * rf, 3.0f * rf);
        }
        g.setColour (c);
        g.fillEllipse (x - rf, y - rf, 2.0f * rf, 2.0f * rf);
        // Moves a colour channel towards white by keeping about 77 % of its distance from 255: 0
        // becomes 58 and 255 stays as it is. The outline thus stands out from the fill in
        // whichever colour is used.
        const auto lighten = [] (juce::uint8 v)
        { return (juce::uint8) (int)(255.0f - (255.0f - v) * 0.7692308f); };
        g.setColour (
            juce::Colour (lighten (c.getRed()), lighten (c.getGreen()), lighten (c.getBlue()), c.getAlpha()));
        g.drawEllipse (x - rf, y - rf, 2.0f * rf, 2.0f * rf, 1.5f);
        g.setColour (juce::Colours::white);
        g.drawText (juce::String (i + 1), (int)x - r, (int)y - r, 2 * r, 2 * r, juce::Justification::centred,
                    true);
    }
}

void ParametricEQComponent::resized()
{
    const Scaled u (laf);
    const auto b = eqgraph::layoutPanel (
        u, getWidth(), {randomisationStrip.getPreferredWidth(), randomisationStrip.getPreferredHeight()},
        laf != nullptr ? laf->knobSize : 60.0f, laf != nullptr ? laf->rowHeight : 22.0f);
    randomisationStrip.setBounds (b["strip"]);
    strengthSlider.setBounds (b["Strength"]);
    globalQSlider.setBounds (b["Q"]);
    bandSelector.setBounds (b["bandSelector"]);
    deleteBandButton.setBounds (b["delete"]);
    outputSlider.setBounds (b["Output"]);
    fftModeBox.setBounds (b["fftMode"]);
    // The painting and mouse code map coordinates through this stored rectangle, so it has to be
    // renewed with each layout.
    graphArea = b["graph"];
    // The band editor floats next to the panel and is not placed by this layout, so its host is
    // told to follow; moved() does the same when only the position changes.
    bandEditorHost.updatePosition();
}

void ParametricEQComponent::moved()
{
    bandEditorHost.updatePosition();
}

// Builds the panel for an effect slot. If the effect is not a ParametricEQ the cast gives null,
// and the panel is still created but shows an empty graph. slotPrefix serves as the prefix of the
// analyser mode.
std::unique_ptr<RandomizableEffectComponent> makeParametricEQPanel (qsCustomLookAndFeel* lookAndFeel,
                                                                    juce::AudioProcessorValueTreeState* tree,
                                                                    const juce::String& prefix,
                                                                    const juce::String& slotPrefix,
                                                                    qs::dsp::EffectBase* effect)
{
    auto panel = std::make_unique<ParametricEQComponent> (lookAndFeel);
    panel->attachToState (dynamic_cast<ParametricEQ*> (effect), tree, prefix, slotPrefix);
    return panel;
}
} // namespace qs::gui
