/*
 * Builds the multiband amp panel and connects it to a saturator. One control table describes the
 * switch, the split dial, the bars and the formula knobs; the constructor sets it up,
 * attachToState() binds it to the tree under "amp", and attach() registers what is bound for
 * randomisation. The drawable curve is outside that table and gets its own wiring in each step.
 * Curve jobs and strip actions go through the saturator's transition fade while it is enabled and
 * run directly when it is off. A timer updates the meters and completes fades while no audio is
 * running.
 */
#include "gui/panels/tone/MultibandSaturatorComponent.h"

#include "core/AudioActivity.h"
#include "dsp/dynamics_eq/MultibandSaturator.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/PanelTable.h"
#include "gui/panels/framework/PanelSchemeRules.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "state/SettingsManager.h"

namespace qs::gui
{
namespace
{
// Ends the tooltips of the formula mix bar, the formula knobs and the formula editor, so the three
// give the same advice.
const juce::String formulaNote =
    "A formula that uses t, beat, bar or y runs per sample and uses much more CPU. "
    "Moving a-d (by hand or by modulation) rebuilds its table and uses a little more.";

const juce::String autoGainTooltip =
    "Auto gain: keeps the amp's level the same whatever the drive (sat), asymmetry (asy), B, curve or "
    "formula. "
    "Each kind of distortion in each band is measured from its curve, on a -12 dBFS sine, and turned up or "
    "down to come out at the level that went in (by at most +12 dB or -24 dB). It follows the settings, "
    "never "
    "the signal, so it never pumps. Off: the fixed compensation by drive alone, the same for every curve.";

// The bound controls and the formula panel use mainGroups. The curve's preset uses presetGroups,
// which leaves out "effects".
const juce::StringArray mainGroups{"global", "effects", "saturator", "tone"};
const juce::StringArray presetGroups{"global", "saturator", "tone"};
} // namespace

juce::String formatCrossoverValue (double hz)
{
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 2) + " k";
    return juce::String (juce::roundToInt (hz));
}

// Computes every rectangle from its arguments alone, without touching a component. resized() looks
// the results up by name, so a name changed here has to change there too.
NamedBounds saturatorPanelLayout (float uiScale, int width, juce::Point<int> stripSize, int autoGainWidth)
{
    const Scaled s (uiScale);
    NamedBounds b;
    b.add ("enable", {s (4.0f), s (4.0f), s (22.0f), s (22.0f)});
    const int stripX = s (4.0f) + s (22.0f) + s (4.0f);
    b.add ("strip", {stripX, s (4.0f), stripSize.x, stripSize.y});
    // Follows the strip's preferred width, so a wider strip pushes the button to the right.
    b.add ("autoGain", {stripX + stripSize.x + s (4.0f), s (4.0f), autoGainWidth, s (22.0f)});
    b.add ("crossover", {s (5.0f), s (40.0f), s (100.0f), s (90.0f)});

    // Chosen so that the groups end level with the dial and the curve: at scale 1 they start at 30
    // and are 40 + 90 - 30 = 100 high, ending at 130. The bars start at 50 and are 75 high, which
    // leaves 5 below them.
    const int groupY = s (30.0f), groupHeight = s (40.0f) + s (90.0f) - s (30.0f);
    const int barY = s (30.0f) + s (20.0f), barHeight = juce::jmax (0, groupHeight - s (5.0f) - s (20.0f));
    int x = s (5.0f) + s (100.0f);
    for (const auto& [name, bars] :
         {std::pair<const char*, int>{"low", 4}, {"mid", 4}, {"high", 4}, {"mix", 3}})
    {
        // Four bars make a group of 4 * 29 + 10 = 126 at scale 1, and the three mix bars one of
        // 97.
        const int groupWidth = bars * s (29.0f) + 2 * s (5.0f);
        b.add (name, {x, groupY, groupWidth, groupHeight});
        for (int i = 0; i < bars; ++i)
            b.add (juce::String (name) + "." + juce::String (i),
                   {x + s (5.0f) + i * s (29.0f), barY, s (29.0f), barHeight});
        // At scale 1 the groups start at 105, 236, 367 and 498, which puts the curve at 600.
        x += groupWidth + s (5.0f);
    }
    const int curveX = x;
    const int curveWidth = s (90.0f) + s (120.0f);
    b.add ("curve", {curveX, s (40.0f), curveWidth, s (90.0f)});
    const int formulaX = curveX + curveWidth + s (5.0f);
    // The formula panel takes what the fixed parts leave, from 815 to 13 short of the right edge
    // at scale 1. The lower limit of 0 keeps a narrow panel from giving it a negative width.
    b.add ("formula", {formulaX, s (32.0f), juce::jmax (0, width - s (13.0f) - formulaX), s (102.0f)});
    b.add ("inputMeter", {s (5.0f), s (40.0f), s (3.0f), s (60.0f)});
    b.add ("outputMeter", {width - s (5.0f) - s (3.0f), s (40.0f), s (3.0f), s (60.0f)});
    return b;
}

MultibandSaturatorComponent::MultibandSaturatorComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : low (lookAndFeelToUse), mid (lookAndFeelToUse), high (lookAndFeelToUse), satMix (lookAndFeelToUse),
      wsMix (lookAndFeelToUse), formulaMix (lookAndFeelToUse), formulaPanel (lookAndFeelToUse),
      laf (lookAndFeelToUse)
{
    frame.setText ("amp");
    frame.setTextLabelPosition (juce::Justification::centred);
    // The frame covers the whole panel, so it must not take mouse clicks. Being added first, it
    // also lies behind the other children.
    frame.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (frame);

    strip.setCustomLookAndFeel (laf);
    strip.groupKeys = {"saturator"};
    strip.refreshScope();
    // The drawable curve has no row in the control table, so the strip's two actions reach it
    // through these callbacks.
    strip.setOnRandomised ([this] (float) { onStripRandomised(); });
    strip.setOnInitialised ([this] { onStripInitialised(); });

    crossover.suffix = " Hz";
    crossover.decimals = 0;
    crossover.setValueFormatter (formatCrossoverValue);

    for (auto* band : {&low, &mid, &high})
    {
        band->group.setName ("minimal");
        band->group.setInterceptsMouseClicks (false, false);
    }
    low.group.setText ("low ");
    mid.group.setText ("mid ");
    high.group.setText ("high ");
    mixGroup.setText ("mix");
    mixGroup.setName ("minimal");
    mixGroup.setInterceptsMouseClicks (false, false);

    formulaPanel.setSideLayout (true);
    curveEditor = std::make_unique<WaveshaperCurveEditor> (laf);

    // The rows refer to this object's own controls, including the formula panel's knobs.
    binding.setRows (controlTable());
    // The formula knobs stay children of the formula panel.
    binding.setUp (nullptr);
    enableButton.setToggleState (false, juce::dontSendNotification);
    // The veil follows the switch at once.
    enableButton.onClick = [this] { repaint(); };

    addAndMakeVisible (enableButton);
    // Hidden until attachToState() finds that the state has the auto gain parameter.
    addChildComponent (autoGainButton);
    addAndMakeVisible (strip);
    addAndMakeVisible (crossover);
    // Each group is added before its bars so that the bars lie in front of it.
    for (auto* band : {&low, &mid, &high})
    {
        addAndMakeVisible (band->group);
        for (auto* bar : {&band->asymmetry, &band->drive, &band->wet, &band->dry})
            addAndMakeVisible (bar);
    }
    addAndMakeVisible (mixGroup);
    for (auto* bar : {&satMix, &wsMix, &formulaMix})
        addAndMakeVisible (bar);
    addAndMakeVisible (*curveEditor);
    addAndMakeVisible (formulaPanel);
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);

    const Scaled scaled (laf);
    // Setting the size runs resized(), so it waits until the curve editor exists and the children
    // are added.
    setSize (scaled ((float)widthUnits), scaled ((float)heightUnits));
    start (33, false);
}

MultibandSaturatorComponent::~MultibandSaturatorComponent()
{
    // The timer stops first so that no tick meets a half-destroyed panel; then the binding lets go
    // of the controls while they still exist.
    stopTimer();
    binding.release();
}

// The names are completed by the prefix at binding: "AutoGain" becomes "ampAutoGain", and the low
// band's "Wet" becomes "ampLowWet".
std::vector<ControlRow> MultibandSaturatorComponent::controlTable()
{
    std::vector<ControlRow> rows{
        ControlRow::enableSwitch (enableButton, "Enable/disable multiband saturator"),
        ControlRow::toggle (autoGainButton, "AutoGain", "auto gain", autoGainTooltip),
        ControlRow::rangeKnob (crossover, "LowMidSplit", "MidHighSplit", "Crossover",
                               "Crossover frequencies - low/mid and mid/high splits.\nGreen=low, Orange=mid, "
                               "Blue=high"),
    };
    // Relies on the enable switch being the first row; a row put before it would get these groups
    // instead.
    rows.front().groups = RowGroups::switchOnly;
    for (const auto& [band, name] :
         {std::pair<BandGroup*, const char*>{&low, "Low"}, {&mid, "Mid"}, {&high, "High"}})
    {
        const juce::String b (name);
        rows.push_back (ControlRow::bar (band->asymmetry, b + "PreAsymmetry", "Asy",
                                         "Asymmetry - scales waveform halves before saturation.\n-1=negative "
                                         "bias, 0=symmetric, +1=positive bias. DC removal always on."));
        rows.push_back (ControlRow::bar (
            band->drive, b + "Saturation", "Drv",
            "Saturation drive amount in dB - amplification before tanh clipping (-12 to +48 dB)"));
        rows.push_back (ControlRow::bar (band->wet, b + "Wet", "Wet",
                                         "Processed signal mix level - blend of saturated signal (0 to 1)"));
        rows.push_back (ControlRow::bar (band->dry, b + "Dry", "Dry",
                                         "Dry signal mix level - blend of clean signal (0 to 1)"));
    }
    rows.push_back (
        ControlRow::bar (satMix, "SatMix", "Sat", "Algebraic saturation mix (soft symmetric clipping)"));
    rows.push_back (
        ControlRow::bar (wsMix, "WsMix", "WS", "Waveshaper curve mix - blend of drawable waveshaper curve"));
    rows.push_back (
        ControlRow::bar (formulaMix, "Formula", "f(x)",
                         "Formula mix - the formula typed beside the curve, y = f(x).\n" + formulaNote));
    const char* letters[] = {"A", "B", "C", "D"};
    // The loop runs over the formula panel's knobs, so letters needs an entry for each of them.
    // The identifier takes the capital, as in "FormulaA", and the label takes the small letter
    // used in formulas.
    for (size_t i = 0; i < formulaPanel.knobs.size(); ++i)
    {
        const auto letter = juce::String (letters[i]).toLowerCase();
        rows.push_back (ControlRow::rotary (formulaPanel.knobs[i], juce::String ("Formula") + letters[i],
                                            letter, "Formula knob " + letter + ", 0 to 1.\n" + formulaNote));
    }
    return rows;
}

// The prefix argument is ignored, as this panel always binds under "amp". With a null tree nothing
// is bound and the returned list is empty.
juce::StringArray MultibandSaturatorComponent::attachToState (qs::dsp::MultibandSaturator* saturatorToShow,
                                                              juce::AudioProcessorValueTreeState* state,
                                                              const juce::String&)
{
    // The old binding goes before the tree is replaced, so the panel can be attached more than
    // once.
    binding.release();
    saturator = saturatorToShow;
    tree = state;
    strip.setActionRunner ([this] (std::function<void()> action) { runStripAction (std::move (action)); });

    juce::StringArray missing;
    if (tree != nullptr)
    {
        missing = binding.bind (*tree, "amp");
        autoGainButton.setVisible (tree->getParameter ("ampAutoGain") != nullptr);
        FormulaEditorPanel::Setup setup;
        setup.allowHostVariables = true;
        setup.undoName = "Amp formula";
        setup.fileNoun = "Amp Formula";
        setup.editorTooltip =
            "y = f(x): x is the band after Asy and Drv, -1 to 1; the knobs a, b, c, d; t "
            "(seconds), beat and bar (the host's position) and y (its own previous output). "
            "Enter applies, Shift+Enter breaks the line.\n" +
            formulaNote;
        formulaPanel.attachToState (tree, "amp", setup);
    }
    if (curveEditor != nullptr && saturator != nullptr)
    {
        // The editor gets a pointer into the saturator itself, so the saturator has to outlive the
        // editor's use of it.
        curveEditor->setCurve (&saturator->getCurve());
        // Capturing this is sound because the panel owns the editor. Jobs from the editor then
        // take the fade when there is one to take.
        curveEditor->jobRunner = [this] (std::function<void()> job) { runCurveJob (std::move (job)); };
    }
    resized();
    return missing;
}

void MultibandSaturatorComponent::attach (qsRandomizationManager* manager,
                                          qsRandomizationController* controller)
{
    RandomizableEffectComponent::attach (manager, controller);
    if (manager == nullptr || controller == nullptr)
        return;
    strip.setController (controller);
    // Bound rows are needed here, so attachToState() has to come before attach() for the controls
    // to be registered.
    if (tree != nullptr)
        binding.attachRandomisation (*manager, *controller, mainGroups, {"global", "tone"});
    formulaPanel.attachRandomisation (manager, controller, mainGroups);
    if (curveEditor != nullptr)
    {
        // The preset is registered under its own identifier, whose flag onStripRandomised() can
        // then look up.
        curveEditor->setRandomizationManager (manager, "wsPreset", presetGroups, 2);
        controller->registerComboBox (&curveEditor->presetBox);
    }
    strip.refreshScope();
}

void MultibandSaturatorComponent::applyTextBoxStyle()
{
    formulaPanel.applyKnobTextBoxStyle();
}

void MultibandSaturatorComponent::randomise()
{
    if (randomizationController != nullptr)
        randomizationController->randomize ({"saturator"}, 1.0f);
}

// What runs is a reset to defaults through the binding, not a re-reading of the current values. It
// needs both a saturator and a tree.
void MultibandSaturatorComponent::refreshFromParameters()
{
    if (saturator == nullptr || tree == nullptr)
        return;
    binding.resetToDefaults();
}

double MultibandSaturatorComponent::getParameterDefault (const juce::String& id) const
{
    auto* parameter = tree != nullptr ? tree->getParameter (id) : nullptr;
    if (parameter == nullptr)
        return 0.0;
    // getDefaultValue() is normalised, so it is mapped back to the parameter's units: on a linear
    // range of -12 to 48, a default of 0.2 gives -12 + 0.2 * 60 = 0. Snapping then gives a value
    // the parameter can really take. An unknown identifier gives 0.
    const auto& range = parameter->getNormalisableRange();
    return range.snapToLegalValue (
        range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue())));
}

// Tells whether the saturator is attached and switched on, not whether audio is being processed;
// finishFadeWithoutAudio() deals with that case.
bool MultibandSaturatorComponent::saturatorRunning() const
{
    return saturator != nullptr && saturator->isEnabled();
}

// False means that the fade did not accept the job or that there is no saturator, so the caller
// has to decide what becomes of the job.
bool MultibandSaturatorComponent::postToDsp (std::function<void()> job)
{
    if (saturator == nullptr)
        return false;
    return saturator->getTransitionFade().tryStart (std::move (job));
}

void MultibandSaturatorComponent::runCurveJob (std::function<void()> job)
{
    // A switched-off saturator processes nothing, so its fade would never run the job.
    if (saturatorRunning() && postToDsp (job))
        return;
    // Reached when the saturator is off or the fade refused. postToDsp() was passed a copy and not
    // a moved job, so the job can still be called here.
    job();
}

void MultibandSaturatorComponent::runStripAction (std::function<void()> action)
{
    // Calling an empty std::function would throw.
    if (!action)
        return;
    if (saturatorRunning())
        postToDsp (std::move (action));
    else
        action();
}

void MultibandSaturatorComponent::onStripRandomised()
{
    if (curveEditor == nullptr)
        return;
    auto& box = curveEditor->presetBox;
    const auto id = box.getParameterId();
    // The preset changes unless the manager marks it as not randomizable. Without a manager or an
    // identifier there is no flag to respect, so it changes too; the order of the tests keeps a
    // null manager from being used.
    if (randomizationManager == nullptr || id.isEmpty() || randomizationManager->getFlags (id).randomizable)
        box.randomize();
}

void MultibandSaturatorComponent::onStripInitialised()
{
    if (saturator == nullptr)
        return;
    saturator->getCurve().setPreset (1);
    // Comes after the preset is set, because the editor takes its display from the curve.
    if (curveEditor != nullptr)
        curveEditor->refreshFromCurve();
}

void MultibandSaturatorComponent::resized()
{
    // The switch's text follows its tick box, which is as wide as the switch is high.
    const Scaled scaled (laf);
    // The padded text plus 22 scaled units for the tick box.
    const int autoGainWidth =
        laf != nullptr
            ? laf->getWidthForTextPadded (autoGainButton.getButtonText(), scaled (22.0f)) + scaled (22.0f)
            : 44;
    const auto b =
        saturatorPanelLayout (laf != nullptr ? laf->uiScale : 1.0f, getWidth(),
                              {strip.getPreferredWidth(), strip.getPreferredHeight()}, autoGainWidth);
    frame.setBounds (getLocalBounds());
    enableButton.setBounds (b["enable"]);
    strip.setBounds (b["strip"]);
    autoGainButton.setBounds (b["autoGain"]);
    crossover.setBounds (b["crossover"]);
    const std::pair<BandGroup*, const char*> bands[] = {{&low, "low"}, {&mid, "mid"}, {&high, "high"}};
    // Bar order is part of the contract with saturatorPanelLayout(): "low.0" is asymmetry, "low.1"
    // drive, "low.2" wet and "low.3" dry. The mix bars below follow the same scheme with three
    // entries.
    for (const auto& [band, name] : bands)
    {
        band->group.setBounds (b[name]);
        VerticalBar* bars[] = {&band->asymmetry, &band->drive, &band->wet, &band->dry};
        for (int i = 0; i < 4; ++i)
            bars[i]->setBounds (b[juce::String (name) + "." + juce::String (i)]);
    }
    mixGroup.setBounds (b["mix"]);
    VerticalBar* mixBars[] = {&satMix, &wsMix, &formulaMix};
    for (int i = 0; i < 3; ++i)
        mixBars[i]->setBounds (b["mix." + juce::String (i)]);
    if (curveEditor != nullptr)
        curveEditor->setBounds (b["curve"]);
    formulaPanel.setBounds (b["formula"]);
    inputMeter.setBounds (b["inputMeter"]);
    outputMeter.setBounds (b["outputMeter"]);
}

void MultibandSaturatorComponent::paintOverChildren (juce::Graphics& g)
{
    // Uses the button's state and not the saturator's, so the veil changes on the click itself,
    // which asks for the repaint.
    if (laf != nullptr && !enableButton.getToggleState())
        laf->drawDisabledOverlay (g, getLocalBounds());
}

// The caller has to make sure that saturator is not null, as timerCallback() does.
void MultibandSaturatorComponent::finishFadeWithoutAudio()
{
    auto& fade = saturator->getTransitionFade();
    // Running audio moves the fade along by itself, so this steps in only for an active fade with
    // the audio stopped.
    if (audioActivity == nullptr || !fade.isActive() || audioActivity->isRunning())
        return;
    bool changePending = false;
    audioActivity->runWithAudioKeptOut ([&] { changePending = fade.silenceNow(); });
    // The pending change runs between the two guarded steps, outside runWithAudioKeptOut(). It
    // must come after silenceNow() has reported it and before finishNow() ends the fade.
    if (changePending)
        fade.handleAsyncUpdate();
    audioActivity->runWithAudioKeptOut ([&] { fade.finishNow(); });
}

void MultibandSaturatorComponent::timerCallback()
{
    if (saturator == nullptr)
        return;
    // Placed before the display check so that fades are still completed when the meters are
    // hidden.
    finishFadeWithoutAudio();
    const bool shown = qs::SettingsManager::getInstance().getDisplaySignalLevels();
    saturator->meteringEnabled.exchange (shown);
    inputMeter.setVisible (shown);
    outputMeter.setVisible (shown);
    if (!shown)
        return;
    // Read once so that both meters show the same state within a tick.
    const bool on = saturator->isEnabled();
    inputMeter.setLevelDb (scheme::meterLevelDb (saturator->inputPeak, on));
    outputMeter.setLevelDb (scheme::meterLevelDb (saturator->outputPeak, on));
}

std::unique_ptr<RandomizableEffectComponent> makeSaturatorPanel (const PanelContext& context,
                                                                 const PanelRow& row)
{
    auto panel = makeEffectPanel<MultibandSaturatorComponent, qs::dsp::MultibandSaturator> (context, row);
    // The cast is valid because makeEffectPanel() was asked for this very type. Without the audio
    // activity, finishFadeWithoutAudio() returns early and a fade begun with the audio stopped is
    // not completed by the timer.
    static_cast<MultibandSaturatorComponent&> (*panel).setAudioActivity (context.services.audioActivity);
    return panel;
}
} // namespace qs::gui
