/*
 * Builds and lays out the settings controls and sends each change along one of three routes.
 * Toggles, the state buttons and several boxes report to callbacks their owner may set; the
 * randomisation, renderer and smoothing controls write to the shared SettingsManager; the seed
 * goes through an attachment to a bound parameter. Values shown from code are set without
 * notification, so showing a setting does not write it back. The sections struct decides which
 * rows exist, and setSections, getPreferredSize and resized must agree on it. The renderer list
 * depends on the window, so it is filled at construction and again when the panel reaches a
 * window.
 */
#include "gui/header/qsSettingsPanel.h"

#include "core/SharedSettingsValues.h"
#include "gui/foundation/RandomSeed.h"
#include "gui/foundation/RenderingEngineFollower.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "state/SettingsManager.h"

#include <cmath>

namespace qs::gui
{
namespace
{
// Six digits, which is also the length the seed's text editor accepts and the number written out
// in the seed tooltip; the three have to change together.
constexpr int seedMaximum = 999999;
constexpr const char* uiScaleTip =
    "Scale the entire plugin UI.\nUse mouse wheel to fine-tune scale outside the plugin window";

// The renderers the framework offers the component's window; out of a window, the one every
// window of this framework has.
juce::StringArray renderersOf (const juce::Component& component)
{
    // A component has no peer until it sits in a window, as is the case while the constructor
    // runs, so the fallback list is what the box gets first.
    if (auto* peer = component.getPeer())
        return peer->getAvailableRenderingEngines();
    return {RenderingEngineFollower::softwareRendererName};
}

// Adds the items with ids counting up from 1, because a JUCE combo box uses id 0 for "nothing
// selected". The change handlers subtract 1 to get the zero-based index they report, so the order
// of the items is part of the meaning of the value.
void fill (qsComboBox& box, std::initializer_list<const char*> items)
{
    int id = 1;
    for (const auto* item : items)
        box.addItem (item, id++);
}
} // namespace

qsSettingsPanel::qsSettingsPanel (qsCustomLookAndFeel* l) : laf (l)
{
    // The look and feel may be null; the panel then uses a plain 14 point font and fixed colours,
    // and later skips the font scaling.
    const auto font = laf != nullptr ? laf->getFontWithHeight (laf->baseFontHeight) : juce::Font (14.0f);
    const auto textColour = laf != nullptr ? laf->textColour : juce::Colour (0xFFBBBBBB);

    title.setText ("Settings", juce::dontSendNotification);
    looperModeLabel.setText ("Looper Mode:", juce::dontSendNotification);
    oversamplingLabel.setText ("Oversampling:", juce::dontSendNotification);
    uiScaleLabel.setText ("UI Scale:", juce::dontSendNotification);
    tooltipsLabel.setText ("Tooltips:", juce::dontSendNotification);
    randomizeLabel.setText ("Randomize:", juce::dontSendNotification);
    rendererLabel.setText ("Renderer:", juce::dontSendNotification);
    smoothingLabel.setText ("Smoothing:", juce::dontSendNotification);
    tunerBaseLabel.setText ("Tuner Base:", juce::dontSendNotification);
    seedLabel.setText ("Seed:", juce::dontSendNotification);
    randomizableStateLabel.setText ("Randomizable State", juce::dontSendNotification);
    for (auto* label :
         {&title, &looperModeLabel, &oversamplingLabel, &uiScaleLabel, &tooltipsLabel, &randomizeLabel,
          &rendererLabel, &smoothingLabel, &tunerBaseLabel, &seedLabel, &randomizableStateLabel})
    {
        label->setFont (font);
        label->setColour (juce::Label::textColourId, textColour);
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (*label);
    }
    title.setJustificationType (juce::Justification::centred);

    const std::pair<juce::ToggleButton*, const char*> toggles[] = {
        {&parameterArtToggle, "Show animated parameter art visualization"},
        {&looperLargeIconsToggle, "Show large looper state icons overlaid on the plugin"},
        {&displaySignalLevelsToggle, "Show input/output level meters on effect components"},
        {&checkForUpdatesToggle,
         "When enabled, the plugin silently checks for a newer version when first opened in this "
         "session.\nIf "
         "an update is available, a dialog with a download link appears. Nothing happens if you're up to "
         "date."},
        {&adaaToggle, "Anti-Derivative Anti-Aliasing - reduces aliasing in saturation"}};
    for (const auto& [toggle, tip] : toggles)
    {
        toggle->setTooltip (tip);
        addAndMakeVisible (*toggle);
    }
    // Captures the callback member by reference, not by value: the owner assigns the callbacks
    // after construction, and a copy taken here would stay empty for good. The check at click time
    // covers a callback that was not set.
    const auto forward = [] (juce::ToggleButton& toggle, std::function<void (bool)>& callback)
    {
        toggle.onClick = [&toggle, &callback]
        {
            if (callback)
                callback (toggle.getToggleState());
        };
    };
    forward (parameterArtToggle, onParameterArtChanged);
    forward (looperLargeIconsToggle, onLooperLargeIconsChanged);
    forward (displaySignalLevelsToggle, onDisplaySignalLevelsChanged);
    forward (checkForUpdatesToggle, onCheckForUpdatesChanged);
    forward (adaaToggle, onAdaaChanged);

    fill (looperModeBox, {"Simple", "Advanced"});
    looperModeBox.setTooltip (
        "Simple: basic looper controls\nAdvanced: extended looper with additional features");
    // The reported index is the power of two of the factor: "Off" has id 1 and gives 0, "4x" has
    // id 3 and gives 2, "16x" has id 5 and gives 4.
    fill (oversamplingBox, {"Off", "2x", "4x", "8x", "16x"});
    oversamplingBox.setTooltip (
        "Internal oversampling - improves audio quality at high frequencies.\nHigher = "
        "better quality but more CPU");
    // Ids are the table index plus 1. The label is rounded to a whole percent in the same way as
    // in showUiScale, which looks for the entry to select.
    for (int i = 0; i < 6; ++i)
        uiScaleBox.addItem (juce::String (juce::roundToInt (uiScaleFactors[i] * 100.0f)) + "%", i + 1);
    uiScaleBox.setTooltip (uiScaleTip);
    fill (tooltipsBox, {"Near Mouse", "Tooltip Area"});
    tooltipsBox.setSelectedId (1, juce::dontSendNotification);
    tooltipsBox.setTooltip ("Near Mouse: tooltip follows cursor with delay\nTooltip Area: instant tooltip in "
                            "the window's fixed readout");
    fill (randomizeBox, {"Curated", "Uniform"});
    randomizeBox.setTooltip (
        "Uniform: every control can take any value in its range, equally often\nCurated: "
        "what the plugin has ranges for is drawn from a range chosen to sound usable,\nthe "
        "rest stays uniform");
    for (auto* box :
         {&looperModeBox, &oversamplingBox, &uiScaleBox, &tooltipsBox, &randomizeBox, &rendererBox})
        addAndMakeVisible (*box);

    looperModeBox.onChange = [this]
    {
        // Id 0 means no item is selected; without the check the callback would receive -1.
        if (looperModeBox.getSelectedId() > 0 && onLooperModeChanged)
            onLooperModeChanged (looperModeBox.getSelectedId() - 1);
    };
    oversamplingBox.onChange = [this]
    {
        if (oversamplingBox.getSelectedId() > 0 && onOversamplingChanged)
            onOversamplingChanged (oversamplingBox.getSelectedId() - 1);
    };
    uiScaleBox.onChange = [this]
    {
        const int id = uiScaleBox.getSelectedId();
        // showUiScale leaves the id at 0 when it shows a percentage outside the list, so the range
        // check also keeps that state from indexing the table at -1.
        if (id >= 1 && id <= 6 && onUiScaleChanged)
            onUiScaleChanged (uiScaleFactors[id - 1]);
    };
    tooltipsBox.onChange = [this]
    {
        if (tooltipsBox.getSelectedId() > 0 && onTooltipModeChanged)
            onTooltipModeChanged (tooltipsBox.getSelectedId() - 1);
    };
    randomizeBox.onChange = [this]
    {
        const int id = randomizeBox.getSelectedId();
        auto& store = qs::SettingsManager::getInstance();
        // Picking the distribution already in force ends here, so listeners are notified only for
        // a real change.
        if (id < 1 || id - 1 == store.getRandomizationDistribution())
            return;
        // The new value is stored before the notification runs, so whoever is notified reads the
        // new distribution.
        store.setRandomizationDistribution (id - 1);
        store.runChangeNotification();
    };
    rendererBox.onChange = [this]
    {
        const int id = rendererBox.getSelectedId();
        // Relies on showRenderers giving the items ids that are the enumerator values plus 1: the
        // system's renderer first, the software one second.
        if (id >= 1)
            qs::SettingsManager::getInstance().setRenderingEngine (
                (qs::SettingsManager::RenderingEngine) (id - 1));
    };

    const juce::String smoothingTip =
        "How long a control takes to glide to a new value when you turn it, the host\nautomates it or a MIDI "
        "controller moves it -- every control, in every\ninstance of this plugin. Not the modulation: that "
        "has "
        "its own Smooth. 0 = off.";
    // The list needs a single element type, hence the cast of the first slider to its base.
    for (auto* slider : {static_cast<juce::Slider*> (&smoothingSlider), &tunerBaseSlider})
    {
        slider->setSliderStyle (juce::Slider::LinearBar);
        addAndMakeVisible (*slider);
    }
    smoothingSlider.setRange (0.0, 200.0, 1.0);
    // Puts 30 ms at the middle of the bar: the left half covers 0 to 30 ms and the right half 30
    // to 200, which gives short times finer control.
    smoothingSlider.setSkewFactorFromMidPoint (30.0);
    smoothingSlider.setTextValueSuffix (" ms");
    smoothingSlider.setTooltip (smoothingTip);
    smoothingLabel.setTooltip (smoothingTip);
    tunerBaseSlider.setRange (400.0, 500.0, 1.0);
    tunerBaseSlider.setTooltip (
        "Reference pitch (A4), 400-500 Hz, for the tuner and the autotune. Standard = 440 Hz.");

    // The stored values are loaded without notification, since the box handlers are already
    // attached and would otherwise write back what was just read.
    const auto& store = qs::SettingsManager::getInstance();
    randomizeBox.setSelectedId (store.getRandomizationDistribution() + 1, juce::dontSendNotification);
    // Normally there is no window yet, so this shows the software renderer alone until
    // parentHierarchyChanged fills the list again.
    showRenderers (renderersOf (*this));
    smoothingSlider.setValue (store.getControlSmoothingMs(), juce::dontSendNotification);
    // A bar slider at rest shows its name: both show their values there.
    smoothingSlider.setName (smoothingSlider.getTextFromValue (smoothingSlider.getValue()));
    tunerBaseSlider.setName (tunerBaseSlider.getTextFromValue (tunerBaseSlider.getValue()));
    // The displayed name has to be refreshed by hand on each change, as it holds the value text.
    // Nothing here stores the tuner base; this handler only keeps the display current.
    tunerBaseSlider.onValueChange = [this]
    {
        tunerBaseSlider.setName (tunerBaseSlider.getTextFromValue (tunerBaseSlider.getValue()));
        tunerBaseSlider.repaint();
    };
    smoothingSlider.onValueChange = [this] { smoothingChanged(); };
    // The flag tells smoothingChanged whether to publish the value or store it. It must be cleared
    // at the end of the drag, or later changes would be published and not stored.
    smoothingSlider.onDragStart = [this] { draggingSmoothing = true; };
    smoothingSlider.onDragEnd = [this]
    {
        draggingSmoothing = false;
        // The moves during the drag were only published, so the final value is stored here, once
        // per drag.
        qs::SettingsManager::getInstance().setControlSmoothingMs ((float)smoothingSlider.getValue());
    };

    const juce::String seedTip =
        juce::String ("This instance's seed, 0-") + "999999" +
        ". Every random choice the plugin\nmakes while it plays follows it, so the same seed plays the same "
        "way "
        "every time.\nA new instance gets a seed of its own. Saved with the project, never with a\npreset: "
        "loading a preset keeps it. Click the number to type one.";
    seedLabel.setTooltip (seedTip);
    seedValue.setTooltip (seedTip);
    // A single or double click opens the editor, and the last argument makes a loss of focus keep
    // the typed text instead of discarding it.
    seedValue.setEditable (true, true, false);
    seedValue.setFont (font);
    seedValue.setJustificationType (juce::Justification::centred);
    // Colours are set for the label at rest, for the label while edited and for the text editor it
    // opens. Text and background are the same in all of them, so the field does not change its
    // fill when clicked.
    if (laf != nullptr)
    {
        seedValue.setColour (juce::Label::textColourId, laf->buttonTextColour);
        seedValue.setColour (juce::Label::backgroundColourId, laf->trackColour);
        seedValue.setColour (juce::Label::outlineColourId, laf->outlineColour);
        seedValue.setColour (juce::Label::textWhenEditingColourId, laf->buttonTextColour);
        seedValue.setColour (juce::Label::backgroundWhenEditingColourId, laf->trackColour);
        seedValue.setColour (juce::Label::outlineWhenEditingColourId, laf->randomizableColour);
        seedValue.setColour (juce::TextEditor::textColourId, laf->buttonTextColour);
        seedValue.setColour (juce::TextEditor::backgroundColourId, laf->trackColour);
        seedValue.setColour (juce::TextEditor::highlightColourId, laf->fillColour);
        seedValue.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        seedValue.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    }
    // The label creates a new text editor for each edit, so the digit filter and the length limit
    // have to be applied every time one is shown.
    seedValue.onEditorShow = [this]
    {
        if (auto* editor = seedValue.getCurrentTextEditor())
        {
            editor->setInputRestrictions (6, "0123456789");
            editor->setJustification (juce::Justification::centred);
            editor->selectAll();
        }
    };
    // Runs for text the user entered; showSeedValue and commitSeedText set the label without
    // notification, so they do not come back here.
    seedValue.onTextChange = [this] { commitSeedText (seedValue.getText()); };
    addAndMakeVisible (seedValue);
    newSeedButton.setTooltip ("A new random seed.");
    newSeedButton.onClick = [this] { drawNewSeed(); };
    addAndMakeVisible (newSeedButton);

    saveStateButton.setTooltip (
        "Save the current randomizable opt-outs to a file.\nIndependent from sound presets.");
    loadStateButton.setTooltip (
        "Load randomizable opt-outs from a file.\nReplaces the current randomizable state.");
    resetStateButton.setTooltip (
        "Reset every parameter's randomizable state to the plugin's default.\nUse this if "
        "you've right-clicked too many parameters to undo individually.");
    saveStateButton.onClick = [this]
    {
        if (onSaveRandomizableState)
            onSaveRandomizableState();
    };
    loadStateButton.onClick = [this]
    {
        if (onLoadRandomizableState)
            onLoadRandomizableState();
    };
    resetStateButton.onClick = [this]
    {
        if (onResetRandomizableState)
            onResetRandomizableState();
    };
    for (auto* button : {&saveStateButton, &loadStateButton, &resetStateButton})
        addAndMakeVisible (*button);

    // Applies the default sections once all children exist, since addAndMakeVisible has made every
    // one of them visible.
    setSections (sections);
}

qsSettingsPanel::~qsSettingsPanel() = default;

// Called on every change of the smoothing slider. During a drag the value is published so that it
// takes effect while the control moves, and the store is left alone until release; a change
// outside a drag goes to the store at once.
void qsSettingsPanel::smoothingChanged()
{
    smoothingSlider.setName (smoothingSlider.getTextFromValue (smoothingSlider.getValue()));
    smoothingSlider.repaint();
    const auto value = (float)smoothingSlider.getValue();
    if (draggingSmoothing)
    {
        qs::publishControlSmoothingMs (juce::jlimit (0.0f, 200.0f, value));
        return;
    }
    qs::SettingsManager::getInstance().setControlSmoothingMs (value);
}

// Shows or hides whole rows, label and control together. The preferred height changes with the
// sections, so the owner has to ask getPreferredSize again and resize the panel.
void qsSettingsPanel::setSections (const Sections& s)
{
    sections = s;
    const auto show = [] (bool visible, std::initializer_list<juce::Component*> components)
    {
        for (auto* c : components)
            c->setVisible (visible);
    };
    show (s.parameterArt, {&parameterArtToggle});
    show (s.looperLargeIcons, {&looperLargeIconsToggle});
    show (s.displaySignalLevels, {&displaySignalLevelsToggle});
    show (s.checkForUpdates, {&checkForUpdatesToggle});
    show (s.looperMode, {&looperModeLabel, &looperModeBox});
    show (s.adaa, {&adaaToggle});
    show (s.oversampling, {&oversamplingLabel, &oversamplingBox});
    show (s.uiScale, {&uiScaleLabel, &uiScaleBox});
    show (s.tooltips, {&tooltipsLabel, &tooltipsBox});
    show (s.randomize, {&randomizeLabel, &randomizeBox});
    show (s.renderer, {&rendererLabel, &rendererBox});
    show (s.smoothing, {&smoothingLabel, &smoothingSlider});
    show (s.tunerBase, {&tunerBaseLabel, &tunerBaseSlider});
    show (s.seed, {&seedLabel, &seedValue, &newSeedButton});
    show (s.randomizableState,
          {&randomizableStateLabel, &saveStateButton, &loadStateButton, &resetStateButton});
    // Called directly because the bounds may be unchanged, in which case JUCE would not lay the
    // rows out again.
    resized();
}

// Appends a toggle below the built-in rows. The panel owns it and the returned pointer is valid as
// long as the panel; the caller can use it to set the initial state. Each one adds 35 units to the
// preferred height.
juce::ToggleButton* qsSettingsPanel::addToggle (const juce::String& text, const juce::String& tooltip,
                                                std::function<void (bool)> onToggle)
{
    auto toggle = std::make_unique<ExtraToggle>();
    toggle->setButtonText (text);
    toggle->setTooltip (tooltip);
    toggle->onToggle = std::move (onToggle);
    // Taken before the unique_ptr is moved into the vector. The toggle itself stays at the same
    // heap address when the vector grows, so the click handler can hold this pointer.
    auto* raw = toggle.get();
    raw->onClick = [raw]
    {
        if (raw->onToggle)
            raw->onToggle (raw->getToggleState());
    };
    addAndMakeVisible (*raw);
    extraToggles.push_back (std::move (toggle));
    resized();
    return raw;
}

// Connects the seed field to a parameter, or disconnects it when given null. Without a parameter
// the field keeps its last text and setSeed has no effect. The parameter must outlive the binding.
void qsSettingsPanel::bindSeedParameter (juce::RangedAudioParameter* parameter)
{
    // The old attachment is dropped first, so it stops listening to its parameter before another
    // one takes its place.
    seedAttachment.reset();
    seedParameter = parameter;
    if (parameter == nullptr)
        return;
    seedAttachment = std::make_unique<juce::ParameterAttachment> (
        *parameter, [this] (float value) { showSeedValue (value); }, nullptr);
    // The attachment reports later changes but not the present value, so that is shown here.
    // getValue is normalised to 0..1 and has to be converted to the seed's own range.
    showSeedValue (parameter->convertFrom0to1 (parameter->getValue()));
}

// Shows a seed that came from the parameter, whether set by this panel, the host or a loaded
// project. While the user is typing, the field is left alone so the text is not replaced under the
// cursor.
void qsSettingsPanel::showSeedValue (float value)
{
    if (!seedValue.isBeingEdited())
        seedValue.setText (juce::String (juce::roundToInt (value)), juce::dontSendNotification);
}

// Clamps to 0..999999 and sends the value as one complete gesture, so the host sees a single edit.
// The field is not touched here; its text follows through the attachment's callback.
void qsSettingsPanel::setSeed (int seed)
{
    if (seedAttachment == nullptr)
        return;
    seedAttachment->setValueAsCompleteGesture ((float)juce::jlimit (0, seedMaximum, seed));
}

// Accepts only a non-empty run of digits, then rewrites the field from the parameter. "0042" sets
// 42 and is shown as "42"; an empty text changes nothing and the current seed reappears.
void qsSettingsPanel::commitSeedText (const juce::String& text)
{
    // Read as 64 bits and limited before the cast to int, so 5000000000 becomes 999999 instead of
    // wrapping.
    if (seedAttachment != nullptr && text.isNotEmpty() && text.containsOnly ("0123456789"))
        setSeed ((int)juce::jmin ((juce::int64)seedMaximum, text.getLargeIntValue()));
    // Needed even after a successful set: if the number equals the current seed, the parameter
    // does not change and no callback would tidy the text.
    if (seedParameter != nullptr)
        seedValue.setText (
            juce::String (juce::roundToInt (seedParameter->convertFrom0to1 (seedParameter->getValue()))),
            juce::dontSendNotification);
}

void qsSettingsPanel::drawNewSeed()
{
    setSeed (juce::jlimit (0, seedMaximum, qs::core::makeRandomSeed()));
}

// Returns the size at scale 1, so the caller has to apply the UI scale. The terms mirror resized:
// a 10 unit gap plus a 25 unit row makes 35, a 5 unit gap makes 30, and the state block is 15 + 20
// + 5 + 28 = 68. With only the looper mode and seed rows the height is 82 + 35 + 35 = 152.
juce::Point<int> qsSettingsPanel::getPreferredSize() const
{
    int height = 82;
    const auto& s = sections;
    height += s.parameterArt ? 35 : 0;
    height += (s.looperLargeIcons ? 30 : 0) + (s.displaySignalLevels ? 30 : 0) + (s.checkForUpdates ? 30 : 0);
    for (bool row : {s.looperMode, s.adaa, s.oversampling, s.uiScale, s.tooltips, s.randomize, s.renderer,
                     s.smoothing, s.tunerBase, s.seed})
        height += row ? 35 : 0;
    height += 35 * (int)extraToggles.size();
    height += s.randomizableState ? 68 : 0;
    return {300, height};
}

// Cuts one row off the top of the area, which is passed by reference so that the next row starts
// below it. At scale 1.5 that is a gap of 15 and a row of 37 pixels, with 150 for the label and
// the rest for the control.
void qsSettingsPanel::layoutLabelledRow (juce::Rectangle<int>& area, juce::Label& label,
                                         juce::Component& control)
{
    const float s = laf != nullptr ? laf->uiScale : 1.0f;
    area.removeFromTop ((int)(10 * s));
    auto row = area.removeFromTop ((int)(25 * s));
    label.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), (int)(100 * s))));
    if (laf != nullptr)
        label.setFont (laf->getScaledFont());
    control.setBounds (row);
}

// Called by JUCE when the panel or a parent is added or removed. Only with a peer can the window's
// real renderers be read; without one the list stays as it was.
void qsSettingsPanel::parentHierarchyChanged()
{
    if (getPeer() != nullptr)
        showRenderers (renderersOf (*this));
}

// Fills the box with at most two choices, the first renderer that is not the software one and the
// software one, however many the window offers.
void qsSettingsPanel::showRenderers (const juce::StringArray& renderers)
{
    const juce::String softwareName (RenderingEngineFollower::softwareRendererName);
    const auto software = RenderingEngineFollower::itemNameOf (softwareName);
    // The default choice gives the first renderer besides the software one (as the follower picks it).
    juce::String other;
    for (const auto& name : renderers)
        if (name != softwareName)
        {
            other = name;
            break;
        }
    rendererBox.clear (juce::dontSendNotification);
    if (other.isEmpty())
    {
        // The software renderer paints whatever the stored choice says: nothing to choose.
        rendererBox.addItem (software, 1);
        rendererBox.setSelectedId (1, juce::dontSendNotification);
        // Id 1 stands for the software renderer here but for the other one in the two-item list,
        // so a choice made from this list would store the wrong enumerator; disabling the box
        // prevents it.
        rendererBox.setEnabled (false);
        rendererBox.setTooltip ("What paints the plugin's window: " + software +
                                ", JUCE's own renderer, the only one this system offers");
        return;
    }
    rendererBox.addItem (other, 1);
    rendererBox.addItem (software, 2);
    rendererBox.setEnabled (true);
    // The inverse of the change handler's id - 1, set without notification so that refilling the
    // list does not write the setting.
    rendererBox.setSelectedId ((int)qs::SettingsManager::getInstance().getRenderingEngine() + 1,
                               juce::dontSendNotification);
    rendererBox.setTooltip ("What paints the plugin's window, in every open instance.\n" + other +
                            ": the system's own graphics, the default\n" + software +
                            ": JUCE's own renderer. Try it if the window stutters or uses a lot of CPU");
}

// Stacks the visible rows from the top. The order here is the order on screen, and any change to a
// gap or height needs the same change in getPreferredSize, or the last rows run out of space.
void qsSettingsPanel::resized()
{
    const float s = laf != nullptr ? laf->uiScale : 1.0f;
    // Each length is truncated to whole pixels on its own: 25 units at scale 1.25 give 31.
    const auto len = [s] (int units) { return (int)(units * s); };
    auto area = getLocalBounds().reduced (len (10));

    title.setBounds (area.removeFromTop (len (30)));
    if (laf != nullptr)
        title.setFont (laf->getScaledFont());

    // A hidden row returns before its gap is taken, so the rows below close up.
    const auto toggleRow = [&] (bool visible, int gap, juce::Component& toggle)
    {
        if (!visible)
            return;
        area.removeFromTop (len (gap));
        toggle.setBounds (area.removeFromTop (len (25)));
    };
    const auto labelled = [&] (bool visible, juce::Label& label, juce::Component& control)
    {
        if (visible)
            layoutLabelledRow (area, label, control);
    };

    toggleRow (sections.parameterArt, 10, parameterArtToggle);
    toggleRow (sections.looperLargeIcons, 5, looperLargeIconsToggle);
    toggleRow (sections.displaySignalLevels, 5, displaySignalLevelsToggle);
    toggleRow (sections.checkForUpdates, 5, checkForUpdatesToggle);
    labelled (sections.looperMode, looperModeLabel, looperModeBox);
    toggleRow (sections.adaa, 10, adaaToggle);
    labelled (sections.oversampling, oversamplingLabel, oversamplingBox);
    labelled (sections.uiScale, uiScaleLabel, uiScaleBox);
    labelled (sections.tooltips, tooltipsLabel, tooltipsBox);
    labelled (sections.randomize, randomizeLabel, randomizeBox);
    labelled (sections.renderer, rendererLabel, rendererBox);
    labelled (sections.smoothing, smoothingLabel, smoothingSlider);
    labelled (sections.tunerBase, tunerBaseLabel, tunerBaseSlider);
    for (auto& toggle : extraToggles)
        toggleRow (true, 10, *toggle);

    // Set on every layout and not once in the constructor, because the text box size follows the
    // UI scale.
    for (auto* slider : {static_cast<juce::Slider*> (&smoothingSlider), &tunerBaseSlider})
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, len (56), len (22));

    // The label is cut from the left and the button from the right, and the number field gets what
    // is left. At scale 1 and a width of 300 the row is 280 wide, which leaves 280 - 100 - 72 - 6
    // = 102 for the field.
    if (sections.seed)
    {
        area.removeFromTop (len (10));
        auto row = area.removeFromTop (len (25));
        seedLabel.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), len (100))));
        newSeedButton.setBounds (row.removeFromRight (juce::jmin (row.getWidth(), len (72))));
        row.removeFromRight (juce::jmin (row.getWidth(), len (6)));
        seedValue.setBounds (row);
        if (laf != nullptr)
        {
            seedLabel.setFont (laf->getScaledFont());
            seedValue.setFont (laf->getScaledFont());
        }
    }

    if (sections.randomizableState)
    {
        area.removeFromTop (len (15));
        randomizableStateLabel.setBounds (area.removeFromTop (len (20)));
        if (laf != nullptr)
            randomizableStateLabel.setFont (laf->getScaledFont());
        area.removeFromTop (len (5));
        auto row = area.removeFromTop (len (28));
        const int g = len (6);
        // The division drops a remainder, which the last button absorbs: a row of 280 with gaps of
        // 6 gives 89, 89 and 90.
        const int w = (row.getWidth() - 2 * g) / 3;
        saveStateButton.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), w)));
        row.removeFromLeft (juce::jmin (row.getWidth(), g));
        loadStateButton.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), w)));
        row.removeFromLeft (juce::jmin (row.getWidth(), g));
        resetStateButton.setBounds (row);
    }
}

// Shows the scale in use (taken) and, in the tooltip, the one asked for (chosen) if it was larger.
// With 1.1 taken and 1.5 chosen the box shows 110% and the tooltip names 150% as the choice that
// did not fit. A chosen value of 0 or less counts as no choice.
void qsSettingsPanel::showUiScale (float taken, float chosen)
{
    const int percent = juce::roundToInt (taken * 100.0f);
    int matching = 0;
    // Compares whole percents with a tolerance of 1, so a scale that is slightly off through
    // rounding still selects its list entry: 124 or 126 would match an entry of 125.
    for (int i = 0; i < 6; ++i)
        if (std::abs (juce::roundToInt (uiScaleFactors[i] * 100.0f) - percent) <= 1)
            matching = i + 1;
    if (matching > 0)
        uiScaleBox.setSelectedId (matching, juce::dontSendNotification);
    else
    {
        // The selection is cleared before the free text is set, so picking any list entry
        // afterwards counts as a change and reaches the handler.
        uiScaleBox.setSelectedId (0, juce::dontSendNotification);
        uiScaleBox.setText (juce::String (percent) + "%", juce::dontSendNotification);
    }
    const bool refused = chosen > 0.0f && juce::roundToInt (chosen * 100.0f) > percent;
    uiScaleBox.setTooltip (
        refused ? juce::String (percent) + "% is the largest scale that fits the display (" +
                      juce::String (juce::roundToInt (chosen * 100.0f)) + "% chosen).\n" + uiScaleTip
                : juce::String (uiScaleTip));
}

void qsSettingsPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // The corner radius is limited to half the shorter side, so a very small panel cannot get
    // corners larger than itself, and a negative radius becomes 0 and draws a plain rectangle.
    const float radius = laf != nullptr
                             ? juce::jmax (0.0f, juce::jmin (bounds.getWidth() / 2, bounds.getHeight() / 2,
                                                             laf->getCornerRadius()))
                             : 0.0f;
    g.setColour (laf != nullptr ? laf->backgroundColour : juce::Colour (0xFF444444));
    if (radius > 0.0f)
        g.fillRoundedRectangle (bounds, radius);
    else
        g.fillRect (bounds);
    if (laf != nullptr)
    {
        g.setColour (laf->outlineColour);
        // The outline grows with the UI scale but stays at least one pixel wide, so it does not
        // fade out at small scales.
        laf->drawPanelWithOutline (g, bounds, juce::jmax (1.0f, laf->uiScale * laf->outlineWidth));
    }
}
} // namespace qs::gui
