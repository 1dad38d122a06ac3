/*
 * Builds the plugin's header bar and connects its controls to the program. Button clicks go out
 * through callbacks that the owner assigns, while the global modulation sliders and the tuner
 * button are bound to parameters by attachToState. Settings such as the tooltip mode and the
 * oversampling are kept in fields, because the settings panel that shows them is created only when
 * showSettings first runs. The UI scale and tooltip mode pass through the shared SettingsManager,
 * whose tooltip listener leads back here. Layout follows the look and feel's uiScale, so
 * applyUiScale ends by laying the header out again.
 */
#include "gui/header/qsHeader.h"

#include "core/ProductAddresses.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsDesktopTooltip.h"
#include "modulation/qsModulationManager.h"
#include "state/SettingsManager.h"

#include <cmath>

using qs::core::ProductAddresses;

namespace
{
const char* const undoTip = "Undo last change";
const char* const redoTip = "Redo last undone change";

// The range is set before the value, because a slider limits a value to the range it has at that
// moment. The value is set silently, so giving a slider its default does not look like an edit by
// the user.
void setUpSlider (qsRandomizableSlider& slider, const char* name, double minimum, double maximum, double step,
                  double defaultValue)
{
    slider.setName (name);
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setRange (minimum, maximum, step);
    slider.setValue (defaultValue, juce::dontSendNotification);
    slider.defaultValue = defaultValue;
    slider.setDoubleClickReturnValue (true, defaultValue);
    slider.groups = {"global"};
}
} // namespace

qsHeader::qsHeader (qsCustomLookAndFeel* l)
    : vendorLink (ProductAddresses::makerName, juce::URL (ProductAddresses::makerSite)), laf (l)
{
    const std::pair<qsTextButton*, const char*> buttons[] = {
        {&previousPresetButton, "Previous preset in the folder"},
        {&loadButton, "Load preset (shows the current preset; use < > to browse the folder)"},
        {&nextPresetButton, "Next preset in the folder"},
        {&savePresetButton, "Save preset"},
        {&undoButton, undoTip},
        {&redoButton, redoTip},
        {&resetButton, "Panic reset: re-initialize all DSP state without changing parameters"},
        {&copyButton, "Copy current settings to clipboard (for pasting into another snapshot)"},
        {&pasteButton, "Paste copied settings into current snapshot"},
        {&tunerButton, "Toggle tuner (Alt+Click for DAW parameter menu)"},
        {&learnButton, "Learn input level for 3 seconds and auto-set input gain"},
        {&tooltipsButton, "Enable/disable tooltips"},
        {&settingsButton, "Plugin settings"},
        {&aboutButton, "About this plugin"}};
    for (const auto& [button, tip] : buttons)
    {
        button->setTooltip (tip);
        addAndMakeVisible (*button);
    }
    const std::pair<qsTextButton*, std::function<void()>*> clicks[] = {
        {&previousPresetButton, &onPreviousPresetClicked},
        {&loadButton, &onLoadPresetClicked},
        {&nextPresetButton, &onNextPresetClicked},
        {&savePresetButton, &onSavePresetClicked},
        {&undoButton, &onUndoClicked},
        {&redoButton, &onRedoClicked},
        {&resetButton, &onResetClicked},
        {&copyButton, &onCopyClicked},
        {&pasteButton, &onPasteClicked},
        {&tunerButton, &onTunerClicked},
        {&learnButton, &onLearnClicked}};
    // The lambda holds a pointer to the callback member, not a copy of the function. A callback
    // assigned after construction is therefore the one that a click runs. The capture is spelled
    // out because a C++17 lambda cannot capture a structured binding by its name alone.
    for (const auto& [button, callback] : clicks)
        button->onClick = [this, callback = callback] { forward (*callback); };

    tunerButton.setClickingTogglesState (true);
    tunerButton.altClickCallback = [this] (juce::Point<int> screenPosition)
    {
        // Tested at the click, since setHostContextMenuCallback supplies the function only after
        // construction.
        if (hostContextMenu)
            hostContextMenu ("tunerEnabled", screenPosition);
    };
    tooltipsButton.setClickingTogglesState (true);
    tooltipsButton.setToggleState (true, juce::dontSendNotification);
    tooltipsButton.onClick = [this]
    {
        // The button has already flipped when onClick runs, so this reads the new state. Turning
        // tooltips off also hides a tip that is on screen at that moment.
        const bool on = tooltipsButton.getToggleState();
        if (tooltipWindow != nullptr)
        {
            tooltipWindow->enabled = on;
            if (!on)
                tooltipWindow->hideTip();
        }
        if (onTooltipsToggled)
            onTooltipsToggled (on);
    };
    // A click does not flip this button: setLearnProgress lights it while learning is under way.
    learnButton.setClickingTogglesState (false);
    settingsButton.onClick = [this] { showSettings(); };
    aboutButton.onClick = [this] { showAbout(); };

    setUpSlider (rateSlider, "Rate", 0.0, 99.0, 0.01, 7.83);
    // Half of the bar's travel covers 0 to 5 and the other half 5 to 99, which gives the slow
    // rates finer control.
    rateSlider.setSkewFactorFromMidPoint (5.0);
    setUpSlider (ratioSlider, "Ratio", 0.0, 7.0, 1.0, 4.0);
    ratioSlider.textFromValueFunction = [] (double v) { return ratioText (v); };
    // The text was made before the function was assigned, so it has to be made again. The default
    // of 4 then reads "x1" instead of a number.
    ratioSlider.updateText();
    setUpSlider (smoothSlider, "Smooth", 0.0, 9.0, 0.01, 1.0);
    // A skew of 0.5 squares the position: the middle of the bar gives 9 * 0.5 * 0.5 = 2.25, so
    // small amounts of smoothing get more travel.
    smoothSlider.setSkewFactor (0.5);
    rateSlider.setTooltip ("Global modulation rate");
    ratioSlider.setTooltip ("Global modulation rate ratio");
    smoothSlider.setTooltip ("Global modulation smoothing");
    setUpSlider (inputGainSlider, "Input", -48.0, 48.0, 0.1, 0.0);
    inputGainSlider.textFromValueFunction = [] (double v) { return juce::String (v, 1) + " dB"; };
    inputGainSlider.updateText();
    inputGainSlider.setTooltip ("Input gain");
    for (auto* slider : {&inputGainSlider, &rateSlider, &ratioSlider, &smoothSlider})
        addAndMakeVisible (*slider);
    addAndMakeVisible (inputMeterBeforeGain);
    addAndMakeVisible (inputMeterAfterGain);
    randomizationStrip.setCustomLookAndFeel (laf);
    randomizationStrip.groupKeys = {"global"};
    randomizationStrip.barWidth = 81;
    addAndMakeVisible (randomizationStrip);

    vendorLink.setTooltip (ProductAddresses::makerSite);
    vendorLink.onRightGesture = [this] { forward (onThemeEditorRequested); };
    vendorLink.onLeftGesture = [this] { forward (onPerformanceMonitorRequested); };
    addAndMakeVisible (vendorLink);

    auto& store = qs::SettingsManager::getInstance();
    // A negative stored mode leaves the field's own starting value in place.
    if (store.getTooltipMode() >= 0)
        tooltipMode = store.getTooltipMode();
    // The header's address is the key of this listener, and the destructor removes it by the same
    // key. The store outlives a single header, so a listener left behind would call into a deleted
    // object.
    store.tooltipModeListeners.add (this, [this] (int mode) { setTooltipMode (mode); });
    if (laf != nullptr)
        setLookAndFeel (laf);
    start (33, false);
}

// Sources of calls go first: the timer, then the store's listener. The overlays next let go of the
// panels, which belong to the header, before they are released themselves. The look and feel is
// cleared last because it is not owned here and must not stay referenced by a component.
qsHeader::~qsHeader()
{
    stopTimer();
    qs::SettingsManager::getInstance().tooltipModeListeners.remove (this);
    if (settingsOverlay != nullptr)
        settingsOverlay->setContent (nullptr, 0, 0);
    if (aboutOverlay != nullptr)
        aboutOverlay->setContent (nullptr, 0, 0);
    settingsOverlay.reset();
    aboutOverlay.reset();
    setLookAndFeel (nullptr);
}

// The value is cut to a whole index and limited to 0 to 7, the bounds of the table: 4 gives "x1",
// 5 gives "x2", and 9 would give "x8".
juce::String qsHeader::ratioText (double value)
{
    static const char* texts[] = {"Off", "x1/8", "x1/4", "x1/2", "x1", "x2", "x4", "x8"};
    return texts[juce::jlimit (0, 7, (int)value)];
}

void qsHeader::attachRandomisation (qsRandomizationController* controller, qsRandomizationManager* manager)
{
    randomizationStrip.setController (controller);
    for (auto* slider : {&inputGainSlider, &rateSlider, &ratioSlider, &smoothSlider})
    {
        slider->randomizationManager = manager;
        slider->updateProperties();
    }
}

void qsHeader::refreshInputMeter()
{
    const auto show = [] (qs::qsLevelMeter& meter, const std::function<float()>& source)
    {
        // Without a source the meter keeps its last level.
        if (!source)
            return;
        const float linear = source();
        // Converts a linear level to decibels: 0.5 gives about -6 dB. Zero and negative levels
        // skip the logarithm, which has no finite result for them, and -100 dB is the floor for
        // very small ones.
        meter.setLevelDb (linear > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (linear)) : -100.0f);
    };
    show (inputMeterBeforeGain, getInputLevelBeforeGain);
    show (inputMeterAfterGain, getInputLevelAfterGain);
}

void qsHeader::attachToState (juce::AudioProcessorValueTreeState& tree)
{
    state = &tree;
    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    rateAttachment = std::make_unique<Attachment> (tree, "globalModRate", rateSlider);
    ratioAttachment = std::make_unique<Attachment> (tree, "globalModRatio", ratioSlider);
    // The attachment replaces the slider's text function with one from the parameter, so the ratio
    // names have to be put back after it is made, and the text refreshed.
    ratioSlider.textFromValueFunction = [] (double v) { return ratioText (v); };
    ratioSlider.updateText();
    smoothAttachment.reset();
    smoothAttachment = std::make_unique<Attachment> (tree, "globalModSmoothing", smoothSlider);
    rateSlider.setParameterId ("globalModRate");
    ratioSlider.setParameterId ("globalModRatio");
    smoothSlider.setParameterId ("globalModSmoothing");
    // The input gain slider gets only its parameter id here, with no attachment, and only when the
    // tree has that parameter.
    if (tree.getParameter ("inputGain") != nullptr)
        inputGainSlider.setParameterId ("inputGain");
    // The old attachment goes first, so a tree without this parameter leaves the button unbound
    // instead of tied to the previous tree.
    tunerAttachment.reset();
    if (tree.getParameter ("tunerEnabled") != nullptr)
        tunerAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            tree, "tunerEnabled", tunerButton);
}

// Copies the engine's current values into the sliders without notification, so showing them does
// not write them back. A null manager is stored, and the sliders keep what they show. Each value
// is loaded on its own with relaxed order, so the three need not come from the same moment.
void qsHeader::setGlobalModulationSource (qs::modulation::qsModulationManager* manager)
{
    modulationSource = manager;
    if (manager == nullptr)
        return;
    const auto& engine = manager->getEngine();
    rateSlider.setValue (engine.globalRate.load (std::memory_order_relaxed), juce::dontSendNotification);
    smoothSlider.setValue (engine.globalSmoothing.load (std::memory_order_relaxed),
                           juce::dontSendNotification);
    ratioSlider.setValue (engine.globalRatioIndex.load (std::memory_order_relaxed),
                          juce::dontSendNotification);
}

void qsHeader::setHostContextMenuCallback (std::function<void (juce::String, juce::Point<int>)> callback)
{
    // The header keeps its own copy for the tuner button; the four sliders are handed the same
    // callback.
    hostContextMenu = callback;
    for (auto* slider : {&inputGainSlider, &rateSlider, &ratioSlider, &smoothSlider})
        slider->setHostContextMenuCallback (callback);
}

// This setter and the similar ones below work in two steps. The field remembers the value for a
// panel that does not exist yet, and showSettings reads it when it builds one. An existing panel
// is updated directly, without notification, so the change is not reported back as if the user had
// made it.
void qsHeader::setParameterArtEnabled (bool on)
{
    parameterArtEnabled = on;
    if (settingsPanel != nullptr)
        settingsPanel->parameterArtToggle.setToggleState (on, juce::dontSendNotification);
}

void qsHeader::setAdaaEnabled (bool on)
{
    adaaEnabled = on;
    if (settingsPanel != nullptr)
        settingsPanel->adaaToggle.setToggleState (on, juce::dontSendNotification);
}

void qsHeader::setLooperLargeIcons (bool on)
{
    looperLargeIcons = on;
    if (settingsPanel != nullptr)
        settingsPanel->looperLargeIconsToggle.setToggleState (on, juce::dontSendNotification);
}

void qsHeader::setOversamplingFactor (int index)
{
    oversamplingFactor = index;
    // Combo box ids start at 1, because 0 stands for no selection: index 2 selects id 3. The
    // looper and tooltip modes are shifted in the same way.
    if (settingsPanel != nullptr)
        settingsPanel->oversamplingBox.setSelectedId (index + 1, juce::dontSendNotification);
}

void qsHeader::setDisplaySignalLevels (bool on)
{
    displaySignalLevels = on;
    if (settingsPanel != nullptr)
        settingsPanel->displaySignalLevelsToggle.setToggleState (on, juce::dontSendNotification);
}

void qsHeader::setCheckForUpdatesOnStartup (bool on)
{
    checkForUpdatesOnStartup = on;
    if (settingsPanel != nullptr)
        settingsPanel->checkForUpdatesToggle.setToggleState (on, juce::dontSendNotification);
}

void qsHeader::setLooperMode (int mode)
{
    looperMode = mode;
    if (settingsPanel != nullptr)
        settingsPanel->looperModeBox.setSelectedId (mode + 1, juce::dontSendNotification);
}

// Reached from the store's listener, so a mode picked in the panel goes to the store first and
// comes back here. Unlike the setters above, this one also calls the owner's callback.
void qsHeader::setTooltipMode (int mode)
{
    tooltipMode = mode;
    if (tooltipWindow != nullptr)
        tooltipWindow->setMode (mode);
    if (settingsPanel != nullptr)
        settingsPanel->tooltipsBox.setSelectedId (mode + 1, juce::dontSendNotification);
    if (onTooltipModeChanged)
        onTooltipModeChanged (mode);
}

void qsHeader::showUndoAvailability (bool canUndo, bool canRedo)
{
    const std::tuple<qsTextButton*, bool, const char*, const char*> buttons[] = {
        {&undoButton, canUndo, undoTip, "Nothing to undo in this snapshot"},
        {&redoButton, canRedo, redoTip, "Nothing to redo in this snapshot"}};
    for (const auto& [button, can, tip, nothing] : buttons)
    {
        // An unchanged state is skipped, so repeated calls do not touch the button or its tooltip.
        // The constructor's tips fit this, since a button starts out enabled.
        if (button->isEnabled() == can)
            continue;
        button->setEnabled (can);
        button->setTooltip (can ? tip : nothing);
    }
}

// Holds one extra toggle, and a second call replaces it. Call it before the settings are first
// shown: its button is added only while showSettings builds the panel.
void qsHeader::addSettingsToggle (const juce::String& text, const juce::String& tooltip,
                                  std::function<bool()> getter, std::function<void (bool)> setter)
{
    extraToggle =
        std::make_unique<ExtraToggle> (ExtraToggle{text, tooltip, std::move (getter), std::move (setter)});
}

void qsHeader::setPresetName (const juce::String& name)
{
    loadButton.setButtonText (name.isEmpty() ? juce::String ("load") : name);
    loadButton.setTooltip (
        name.isEmpty()
            ? juce::String ("Load preset (shows the current preset; use < > to browse the folder)")
            : "Current preset: " + name + "  (click to load another; use < > to browse the folder)");
}

void qsHeader::setLearnProgress (bool learning, float progress)
{
    // Progress runs from 0 to 1 and is shown as a whole percentage: 0.42 reads "42%". When
    // learning ends, the label returns and the light goes out.
    learnButton.setButtonText (learning ? juce::String (juce::roundToInt (progress * 100.0f)) + "%"
                                        : juce::String ("learn"));
    learnButton.setToggleState (learning, juce::dontSendNotification);
}

// Picks the widest component an overlay can cover: the plugin editor if there is one, else the
// top-level component. A header that is itself the top level falls through to its parent, which is
// then null.
juce::Component* qsHeader::overlayParent()
{
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor;
    if (auto* top = getTopLevelComponent(); top != this)
        return top;
    return getParentComponent();
}

void qsHeader::connectSettingsPanel()
{
    auto& p = *settingsPanel;
    const auto pass = [] (std::function<void (bool)>& target)
    {
        // Captures the header's callback member by reference, so the panel calls whatever is
        // assigned when the toggle is clicked, even if it was set after the panel was built.
        return [&target] (bool b)
        {
            if (target)
                target (b);
        };
    };
    p.onParameterArtChanged = pass (onParameterArtChanged);
    p.onAdaaChanged = pass (onAdaaChanged);
    p.onLooperLargeIconsChanged = pass (onLooperLargeIconsChanged);
    p.onDisplaySignalLevelsChanged = pass (onDisplaySignalLevelsChanged);
    p.onCheckForUpdatesChanged = [this] (bool b)
    {
        checkForUpdatesOnStartup = b;
        if (onCheckForUpdatesChanged)
            onCheckForUpdatesChanged (b);
    };
    p.onOversamplingChanged = [this] (int i)
    {
        if (onOversamplingChanged)
            onOversamplingChanged (i);
    };
    p.onLooperModeChanged = [this] (int i)
    {
        if (onLooperModeChanged)
            onLooperModeChanged (i);
    };
    p.onUiScaleChanged = [this] (float f) { applyUiScale (f); };
    p.onTooltipModeChanged = [] (int i) { qs::SettingsManager::getInstance().setTooltipMode (i); };
    p.onSaveRandomizableState = [this] { forward (onSaveRandomizableState); };
    p.onLoadRandomizableState = [this] { forward (onLoadRandomizableState); };
    p.onResetRandomizableState = [this] { forward (onResetRandomizableState); };
}

// The first call builds the panel and its overlay, and later calls reuse them. What may have
// changed since, the scale and the extra toggle's state, is refreshed at each opening.
void qsHeader::showSettings()
{
    if (settingsPanel == nullptr)
    {
        settingsPanel = std::make_unique<qs::gui::qsSettingsPanel> (laf);
        connectSettingsPanel();
        settingsOverlay = qsModalOverlay::create();
        settingsOverlay->scaleProvider = [this] { return laf != nullptr ? laf->uiScale : 1.0f; };
        settingsOverlay->onOutsideClick = [this] { settingsOverlay->dismiss(); };
        if (extraToggle != nullptr)
            extraToggle->button =
                settingsPanel->addToggle (extraToggle->text, extraToggle->tooltip, extraToggle->setter);

        auto shown = sections;
        // These sections depend on parameters of the attached state, so attachToState has to run
        // before the first opening for them to appear.
        shown.tunerBase = state != nullptr && state->getParameter ("tunerBaseFrequency") != nullptr;
        shown.renderer = true;
        shown.seed = state != nullptr && state->getParameter ("randomSeed") != nullptr;
        settingsPanel->setSections (shown);
        if (shown.tunerBase)
            tunerBaseAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                *state, "tunerBaseFrequency", settingsPanel->tunerBaseSlider);
        auto& tunerBase = settingsPanel->tunerBaseSlider;
        // Runs after the attachment, which has by then set the slider to the parameter's value, so
        // the name carries that value as text.
        tunerBase.setName (tunerBase.getTextFromValue (tunerBase.getValue()));
        settingsPanel->bindSeedParameter (state != nullptr ? state->getParameter ("randomSeed") : nullptr);
        const auto natural = settingsPanel->getPreferredSize();
        settingsOverlay->setContent (settingsPanel.get(), natural.x, natural.y);

        // Brings in the values that the setters stored while there was no panel. None of these
        // calls notifies, so opening the settings changes nothing.
        auto& p = *settingsPanel;
        p.parameterArtToggle.setToggleState (parameterArtEnabled, juce::dontSendNotification);
        p.adaaToggle.setToggleState (adaaEnabled, juce::dontSendNotification);
        p.looperLargeIconsToggle.setToggleState (looperLargeIcons, juce::dontSendNotification);
        p.displaySignalLevelsToggle.setToggleState (displaySignalLevels, juce::dontSendNotification);
        p.checkForUpdatesToggle.setToggleState (checkForUpdatesOnStartup, juce::dontSendNotification);
        p.looperModeBox.setSelectedId (looperMode + 1, juce::dontSendNotification);
        p.oversamplingBox.setSelectedId (oversamplingFactor + 1, juce::dontSendNotification);
        p.tooltipsBox.setSelectedId (tooltipMode + 1, juce::dontSendNotification);
    }

    const float scale = laf != nullptr ? laf->uiScale : 1.0f;
    settingsPanel->showUiScale (
        scale, qs::gui::scaleFactorForChoice ((int)qs::SettingsManager::getInstance().getUIScaleFactor()));
    // The getter is asked at each opening, since the setting behind it may change elsewhere. The
    // button is null if the toggle was added after the panel was built.
    if (extraToggle != nullptr && extraToggle->button != nullptr && extraToggle->getter)
        extraToggle->button->setToggleState (extraToggle->getter(), juce::dontSendNotification);
    settingsOverlay->scale = scale;
    settingsOverlay->show (overlayParent());
}

void qsHeader::showAbout()
{
    if (about == nullptr)
    {
        about = std::make_unique<qsAbout> (laf);
        aboutOverlay = qsModalOverlay::create();
        aboutOverlay->scaleProvider = [this] { return laf != nullptr ? laf->uiScale : 1.0f; };
        aboutOverlay->onOutsideClick = [this] { aboutOverlay->dismiss(); };
        aboutOverlay->setContent (about.get(), qsAbout::naturalWidth, qsAbout::naturalHeight);
    }
    aboutOverlay->scale = laf != nullptr ? laf->uiScale : 1.0f;
    aboutOverlay->show (overlayParent());
    aboutOverlay->layoutContent();
}

void qsHeader::applyUiScale (float factor)
{
    if (laf != nullptr)
    {
        // The scale is kept at 0.5 or more, and the fonts are invalidated so that text follows the
        // new scale.
        laf->uiScale = juce::jmax (factor, 0.5f);
        laf->invalidateFonts();
    }
    // The choice goes to the settings store; every open editor listens to it and takes the scale
    // at its own design size. A choice picked again is announced again, so an editor resized by
    // hand since returns to it.
    int choice = 0;
    // Choices count from 1, so a match at index 2 gives choice 3. Floats are compared with a
    // tolerance of 0.001. A factor outside the table leaves 0, and the store is then not touched.
    for (int i = 0; i < 6; ++i)
        if (std::abs (qs::gui::qsSettingsPanel::uiScaleFactors[i] - factor) < 0.001f)
            choice = i + 1;
    if (choice > 0)
    {
        auto& store = qs::SettingsManager::getInstance();
        const auto wanted = (qs::SettingsManager::UIScaleFactor)choice;
        if (store.getUIScaleFactor() == wanted)
            store.uiScaleListeners.notify (wanted);
        else
            store.setUIScaleFactor (wanted);
    }
    if (settingsOverlay != nullptr)
    {
        // The scale the editor took: a window that cannot grow to the choice gives a smaller one.
        settingsOverlay->scale = laf != nullptr ? laf->uiScale : factor;
        if (settingsPanel != nullptr)
            settingsPanel->showUiScale (settingsOverlay->scale, factor);
        if (settingsOverlay->isShowing() || settingsOverlay->isVisible())
        {
            // The parent may have changed size when the store told its listeners, so the overlay
            // is fitted to it again before its content is laid out.
            if (auto* parent = settingsOverlay->getParentComponent())
                settingsOverlay->setBounds (parent->getLocalBounds());
            settingsOverlay->layoutContent();
        }
    }
    // Called directly because the header's own bounds may be unchanged, and JUCE calls resized by
    // itself only when the size changes.
    resized();
}

void qsHeader::paint (juce::Graphics& g)
{
    g.fillAll (laf != nullptr ? laf->tabBackgroundColour : juce::Colour (0xFF333333));
    if (laf != nullptr)
    {
        g.setColour (laf->outlineColour);
        // The line along the bottom edge is the whole part of the scale, and at least one pixel:
        // scale 0.5 would give 0 and draws 1, scale 2 draws 2.
        g.fillRect (0, getHeight() - juce::jmax (1, (int)laf->uiScale), getWidth(),
                    juce::jmax (1, (int)laf->uiScale));
    }
}

void qsHeader::resized()
{
    // Two rows: the preset, edit and switch buttons above; the input gain with its meter, the global
    // modulation sliders and the randomisation strip below. The maker link takes the gap in the
    // upper row.
    const float s = laf != nullptr ? laf->uiScale : 1.0f;
    const auto len = [s] (int units) { return (int)(units * s); };
    const int margin = len (6), rowHeight = len (26);
    // At scale 1 the upper row spans y 6 to 32 and the lower one y 38 to 64.
    auto top = juce::Rectangle<int> (margin, margin, juce::jmax (0, getWidth() - 2 * margin), rowHeight);
    auto bottom = top.withY (margin + rowHeight + len (6));
    // Cuts a component's width off one end of the row, then a gap of 4 units. The row shrinks with
    // each call, so the order of the calls is the order on screen, and the calls from the right
    // begin with the outermost button.
    const auto place = [&] (juce::Rectangle<int>& row, juce::Component& c, int width, bool fromRight = false)
    {
        c.setBounds (fromRight ? row.removeFromRight (len (width)) : row.removeFromLeft (len (width)));
        if (fromRight)
            row.removeFromRight (len (4));
        else
            row.removeFromLeft (len (4));
    };
    place (top, previousPresetButton, 24);
    place (top, loadButton, 170);
    place (top, nextPresetButton, 24);
    place (top, savePresetButton, 48);
    top.removeFromLeft (len (12));
    place (top, undoButton, 48);
    place (top, redoButton, 48);
    place (top, resetButton, 52);
    place (top, copyButton, 26);
    place (top, pasteButton, 26);
    place (top, aboutButton, 56, true);
    place (top, settingsButton, 72, true);
    place (top, tooltipsButton, 72, true);
    place (top, learnButton, 56, true);
    place (top, tunerButton, 56, true);
    top.removeFromLeft (len (8));
    top.removeFromRight (len (8));
    // The link gets what is left between the two groups. At scale 1 they take 862 pixels with
    // their gaps, so a header 1200 wide, with 1188 inside the margins, leaves 326.
    vendorLink.setBounds (top);

    place (bottom, inputGainSlider, 230);
    // The meters are cut off by hand, since place would put its gap of 4 after each and they stand
    // only 2 apart.
    inputMeterBeforeGain.setBounds (bottom.removeFromLeft (len (4)));
    bottom.removeFromLeft (len (2));
    inputMeterAfterGain.setBounds (bottom.removeFromLeft (len (4)));
    bottom.removeFromLeft (len (20));
    place (bottom, rateSlider, 210);
    place (bottom, ratioSlider, 180);
    place (bottom, smoothSlider, 190);
    // The strip is held to the right end and never gets wider than the space that the sliders
    // leave.
    const int stripWidth = juce::jmin (randomizationStrip.getPreferredWidth(), bottom.getWidth());
    const int stripHeight = juce::jmin (randomizationStrip.getPreferredHeight(), rowHeight);
    randomizationStrip.setBounds (bottom.getRight() - stripWidth, bottom.getCentreY() - stripHeight / 2,
                                  stripWidth, stripHeight);

    // The text box shows the name, or the value while hovered: it gets the width the wider of them
    // needs, and the bar takes the rest.
    const auto font = laf != nullptr ? laf->getScaledFont() : juce::Font (14.0f * s);
    for (auto* slider : {&inputGainSlider, &rateSlider, &ratioSlider, &smoothSlider})
    {
        float widest = font.getStringWidthFloat (slider->getName());
        for (const double v : {slider->getMinimum(), slider->getMaximum(), slider->defaultValue})
            widest = juce::jmax (widest, font.getStringWidthFloat (slider->getTextFromValue (v)));
        // The text box takes at most half of the slider, so the bar keeps the rest. With a widest
        // text of 62.3 pixels at scale 1 it needs 63 + 8 = 71, below the limit of 105 for a slider
        // 210 wide.
        const int nameWidth = juce::jmin (slider->getWidth() / 2, (int)std::ceil (widest) + len (8));
        // Setting the style makes the slider rebuild its text box, so it is done only when the
        // position or size really differs.
        if (slider->getTextBoxPosition() != juce::Slider::TextBoxLeft ||
            slider->getTextBoxWidth() != nameWidth || slider->getTextBoxHeight() != rowHeight)
            slider->setTextBoxStyle (juce::Slider::TextBoxLeft, true, nameWidth, rowHeight);
    }

    if (laf != nullptr)
    {
        // The link measures its own text, so it needs the scaled font handed over. The buttons are
        // repainted because one whose bounds stay the same would not redraw by itself after a
        // change of look.
        vendorLink.setLinkFont (laf->getScaledFont());
        for (auto* b : {&previousPresetButton, &loadButton, &nextPresetButton, &savePresetButton, &undoButton,
                        &redoButton, &resetButton, &copyButton, &pasteButton, &tunerButton, &learnButton,
                        &tooltipsButton, &settingsButton, &aboutButton})
            b->repaint();
    }
}
