/*
 * Runs the panel for the voice detection settings and keeps its piano and learn button up to date.
 * Range and Detector reach the parameter tree through the control binding, Key and Scale through
 * the keyboard, all under one prefix. A repeating timer pulls what the piano shows from three
 * callbacks and, during a learn, polls the learner and puts its estimate into the Key and Scale
 * boxes. attachToState() has to come before attach(), since without a tree no control is
 * registered for randomisation. The factory at the end does the wiring and hands in objects that
 * the panel uses but does not own.
 */
#include "gui/panels/pitch/PitchDetectionComponent.h"

#include "dsp/voice/KeyLearner.h"
#include "dsp/voice/PitchCorrection.h"
#include "dsp/voice/ScaleTables.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/PanelTable.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/pitch/ChoiceBoxes.h"
#include "gui/panels/voice/VoicePanelRules.h"
#include "modulation/qsRandomizationController.h"

namespace qs::gui
{
PitchDetectionComponent::PitchDetectionComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : keyboard (lookAndFeelToUse), laf (lookAndFeelToUse)
{
    frame.setText ("detection");
    frame.setTextLabelPosition (juce::Justification::centred);
    frame.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (frame);

    keyBox.setName ("Key");
    scaleBox.setName ("Scale");
    keyboard.setName ("piano");
    keyBox.addItemList (qs::dsp::getKeyChoices(), 1);
    keyBox.setTooltip ("Key: with the Scale, a preset for the notes. Choosing one rewrites the piano.");
    scaleBox.addItemList (qs::dsp::getScaleNames(), 1);
    scaleBox.setTooltip ("Scale: with the Key, a preset for the notes the pitch correction corrects to\nand "
                         "the harmonizer builds its harmonies on. Choosing one rewrites the piano.");
    for (auto* box : {&keyBox, &scaleBox})
    {
        // Item ids start at 1 because a ComboBox reads id 0 as "nothing selected".
        box->setSelectedId (1, juce::dontSendNotification);
        addAndMakeVisible (*box);
    }
    binding.setRows ({
        ControlRow::combo (rangeBox, "Range", {"Wide", "Low", "High"},
                           "Range: the voice's pitch range, for every effect that tracks the voice.\nWide "
                           "50-1000 Hz, Low 40-500 Hz, High 100-1200 Hz (the fastest).\nIt also sets the "
                           "PSOLA engines' latency: two of its longest periods."),
        ControlRow::combo (detectorBox, "Detector", {"YIN", "MPM"},
                           "Detector: how the pitch is found.\nYIN - steady, copes with noise and breathy "
                           "singing; best for a voice in a room.\nMPM - quicker on fast notes and vibrato; "
                           "best for a clean, close voice."),
    });
    binding.setUp (this);
    addAndMakeVisible (keyboard);

    learnButton.setTooltip ("Learn the key: play or sing for a few seconds and the Key and Scale\nare set to "
                            "the key heard (major or minor). Click again to stop.");
    learnButton.onClick = [this] { toggleLearning(); };
    // Added without being made visible: the button appears once setKeyDetector() receives a
    // learner.
    addChildComponent (learnButton);
    updateLearnButton();

    // Setting the size runs resized(), so it follows the set-up of the children. The timer starts
    // last; its callback copes with sources and a learner that are still unset.
    const Scaled s (laf);
    setSize (s (311.0f), s (135.0f));
    start (33, false);
}

PitchDetectionComponent::~PitchDetectionComponent()
{
    // The ticks end first, so none can reach the learner or the keyboard while they are being let
    // go.
    stopTimer();
    // A learn in progress ends with the panel.
    if (keyLearner != nullptr)
        keyLearner->stopLearning();
    keyboard.detachFromState();
    binding.release();
}

void PitchDetectionComponent::attachToState (juce::AudioProcessorValueTreeState* state,
                                             const juce::String& idPrefix)
{
    tree = state;
    prefix = idPrefix;
    // Controls bound to an earlier tree are let go before the new one is looked at, so a null tree
    // leaves the panel unbound instead of tied to the old parameters.
    binding.release();
    if (tree == nullptr)
    {
        keyboard.detachFromState();
        return;
    }
    binding.bind (*tree, prefix);
    keyboard.attachToState (*tree, prefix, keyBox, scaleBox);
}

juce::StringArray PitchDetectionComponent::getRandomisationGroups() const
{
    return withOwnGroup ({"global", prefix});
}

void PitchDetectionComponent::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    RandomizableEffectComponent::attach (manager, controller);
    // The base class gets the manager and controller even when one is null; the registration below
    // needs both of them and the tree.
    if (manager == nullptr || controller == nullptr || tree == nullptr)
        return;
    const auto groups = getRandomisationGroups();
    registerChoiceBox (keyBox, *tree, prefix + "Key", *manager, *controller, groups);
    registerChoiceBox (scaleBox, *tree, prefix + "Scale", *manager, *controller, groups);
    binding.attachRandomisation (*manager, *controller, groups, groups);
}

void PitchDetectionComponent::randomise()
{
    // The prefix is also one of the groups that attach() registers the controls under, so the two
    // have to stay the same.
    if (randomizationController != nullptr)
        randomizationController->randomize ({prefix}, 1.0f);
}

void PitchDetectionComponent::refreshFromParameters()
{
    if (tree == nullptr)
        return;
    selectDefaultItem (keyBox, *tree, prefix + "Key");
    selectDefaultItem (scaleBox, *tree, prefix + "Scale");
    binding.resetToDefaults();
    // Comes after Key and Scale, because choosing either one rewrites the piano's notes.
    keyboard.resetNoteOverrides();
}

void PitchDetectionComponent::setKeyDetector (qs::dsp::KeyLearner* learner,
                                              std::function<float()> referencePitch)
{
    // The learner is not owned and has to outlive the panel, whose destructor still calls it. The
    // layout is run again at the end for the button's new state.
    keyLearner = learner;
    referenceSource = std::move (referencePitch);
    learnButton.setVisible (keyLearner != nullptr);
    updateLearnButton();
    resized();
}

void PitchDetectionComponent::setKeyboardSources (std::function<int()> shownMask,
                                                  std::function<int()> ringedNote,
                                                  std::function<int()> polyMask)
{
    shownMaskSource = std::move (shownMask);
    ringedNoteSource = std::move (ringedNote);
    polyMaskSource = std::move (polyMask);
}

void PitchDetectionComponent::updateLearnButton()
{
    const bool learning = keyLearner != nullptr && keyLearner->isLearning();
    const auto text =
        learning ? voice::learnProgressText (keyLearner->getLearnProgress()) : juce::String ("learn");
    // The timer comes through here on every tick of a learn, so the text is set only when it
    // differs from the last one shown.
    if (text != lastLearnText)
    {
        lastLearnText = text;
        learnButton.setButtonText (text);
    }
    learnButton.setToggleState (learning, juce::dontSendNotification);
}

void PitchDetectionComponent::toggleLearning()
{
    if (keyLearner == nullptr)
        return;
    // Read before stopLearning(), which would otherwise hide whether this click is meant to stop
    // or to start. An idle learner is stopped too, just before it starts.
    const bool wasLearning = keyLearner->isLearning();
    keyLearner->stopLearning();
    if (!wasLearning)
        keyLearner->startLearning();
    updateLearnButton();
}

void PitchDetectionComponent::timerCallback()
{
    // Sources not set fall back to -1 (no mask of their own, no ringed note) and to 0 (no Poly
    // notes).
    keyboard.setDisplayState (shownMaskSource ? shownMaskSource() : -1,
                              ringedNoteSource ? ringedNoteSource() : -1,
                              polyMaskSource ? polyMaskSource() : 0);
    // The button's toggle state remembers that a learn was running. When the learner has stopped
    // by itself, the else branch sees the button still on and resets it once; later ticks skip it.
    if (keyLearner != nullptr && keyLearner->isLearning())
    {
        // The estimate counts from 0 and the boxes from 1, so key 0 selects id 1, the first item.
        // A ComboBox sends nothing when its id stays the same, so a repeated estimate does not
        // reset the notes again.
        const auto estimate = keyLearner->estimateKey (referenceSource ? referenceSource() : 440.0f);
        if (estimate.valid)
        {
            // With notification, so that the keyboard writes Key and Scale and resets the notes.
            keyBox.setSelectedId (estimate.key + 1, juce::sendNotificationSync);
            scaleBox.setSelectedId (estimate.scale + 1, juce::sendNotificationSync);
        }
        updateLearnButton();
    }
    else if (learnButton.getToggleState())
        updateLearnButton();
}

int PitchDetectionComponent::learnButtonWidth() const
{
    if (laf == nullptr)
        return 40;
    const Scaled s (laf);
    // Takes the wider of the two texts, so that the row does not shift when "learn" gives way to a
    // percentage.
    return std::max (
        {laf->getWidthForTextPadded ("100%", s (22.0f)), laf->getWidthForTextPadded ("learn", s (22.0f))});
}

void PitchDetectionComponent::resized()
{
    // At scale 1 with a 60 pixel knob, b is 105: Detector spans 105 to 127, Range 78 to 100, and
    // the piano 40 to 100, level with Range's lower edge.
    const Scaled s (laf);
    frame.setBounds (getLocalBounds());
    const int knob = laf != nullptr ? (int)(laf->knobSize * laf->uiScale) : s (60.0f);
    const int b = knob + s (40.0f) + s (5.0f);
    detectorBox.setBounds (s (10.0f), b, s (70.0f), s (22.0f));
    rangeBox.setBounds (s (10.0f), b - s (5.0f) - s (22.0f), s (70.0f), s (22.0f));
    // The Key and Scale boxes take the width their longest item needs ("G#", "Mixolydian"); the
    // piano starts 6 units right of the Detector box so that the row still fits the panel.
    const int learnWidth = learnButtonWidth();
    const int x = s (86.0f);
    const int keyWidth = std::max (s (55.0f), comboWidthFor (qs::dsp::getKeyChoices()));
    const int scaleX = x + learnWidth + s (5.0f) + keyWidth + s (5.0f);
    // Above its minimum of 95 units the box grows to its longest name, but stops 5 units before
    // the panel's edge. With a learn width of 40 and a key width of 55, scaleX is 191, which
    // leaves 311 - 5 - 191 = 115.
    const int scaleWidth = std::max (
        s (95.0f), std::min (comboWidthFor (qs::dsp::getScaleNames()), getWidth() - s (5.0f) - scaleX));
    learnButton.setBounds (x, b, learnWidth, s (22.0f));
    keyBox.setBounds (x + learnWidth + s (5.0f), b, keyWidth, s (22.0f));
    scaleBox.setBounds (scaleX, b, scaleWidth, s (22.0f));
    // The piano is exactly as wide as the row under it.
    keyboard.setBounds (x, s (40.0f), scaleBox.getRight() - x, knob);
}

int PitchDetectionComponent::comboWidthFor (const juce::StringArray& items) const
{
    // Zero makes the callers' minimum widths win.
    if (laf == nullptr)
        return 0;
    const auto font = laf->getScaledFont();
    float widest = 0.0f;
    // The font is scaled already, so only the 38 units still need scaling. At scale 1 a widest
    // text of 50.3 gives 51 + 38 + 1 = 90.
    for (const auto& item : items)
        widest = std::max (widest, font.getStringWidthFloat (item));
    // The box's arrow and the label's borders take 38 units.
    return (int)std::ceil (widest) + Scaled (laf) (38.0f) + 1;
}

int CorrectionDisplay::shownMask (const qs::dsp::PitchCorrection& effect)
{
    // The atomics are read one by one, not as a set; a mixed reading affects only the display and
    // is replaced on a later tick. The mask keeps twelve bits, one per pitch class, so 0 means no
    // notes and stays distinct from -1.
    const bool mono = effect.voiceMode.load (std::memory_order_relaxed) == qs::dsp::PitchCorrection::mono;
    const bool midiScale = effect.midiMode.load (std::memory_order_relaxed) == 1;
    return mono && midiScale && effect.isEnabled()
               ? effect.activeScaleMask.load (std::memory_order_relaxed) & 0xFFF
               : -1;
}

int CorrectionDisplay::ringedNote (const qs::dsp::PitchCorrection& effect)
{
    return effect.isEnabled() ? effect.targetNoteDisplay.load (std::memory_order_relaxed) : -1;
}

int CorrectionDisplay::polyMask (const qs::dsp::PitchCorrection& effect)
{
    if (!effect.isEnabled())
        return 0;
    qs::dsp::PolyNoteSnapshot snapshot;
    if (!effect.readPolyNotes (snapshot))
        return -1;
    int mask = 0;
    // The count is clamped to the array, so the loop cannot read past its end. Pitches are rounded
    // to the nearest note first, 60.4 to 60 for example, and notes an octave apart share one bit.
    for (int i = 0; i < std::clamp (snapshot.count, 0, (int)snapshot.notes.size()); ++i)
        mask |= 1 << qs::dsp::pitchClassOf ((int)std::nearbyint (snapshot.notes[(size_t)i].pitch));
    return mask;
}

std::unique_ptr<RandomizableEffectComponent> makePitchDetectionPanel (const PanelContext& context,
                                                                      const PanelRow& row)
{
    auto panel = std::make_unique<PitchDetectionComponent> (context.lookAndFeel);
    panel->setGroupName (row.group);
    const auto& services = context.services;
    auto* tree = services.parameters;
    panel->attachToState (tree, juce::String (row.prefix));
    // An empty effectAt, a null result or another type of effect all give null here; the keyboard
    // sources then stay unset and the timer uses its fallbacks. The lambdas keep the bare pointer,
    // so the effect must outlive the panel.
    if (auto* correction = services.effectAt ? dynamic_cast<qs::dsp::PitchCorrection*> (
                                                   services.effectAt ("pitchCorrection"))
                                             : nullptr)
        panel->setKeyboardSources ([correction] { return CorrectionDisplay::shownMask (*correction); },
                                   [correction] { return CorrectionDisplay::ringedNote (*correction); },
                                   [correction] { return CorrectionDisplay::polyMask (*correction); });
    // The parameter is looked up once and its atomic read at each call, so a changed reference
    // pitch reaches the next estimate. The atomic belongs to the tree, which therefore has to
    // outlive the panel.
    const auto* reference = tree != nullptr ? tree->getRawParameterValue ("tunerBaseFrequency") : nullptr;
    panel->setKeyDetector (services.keyLearner,
                           [reference] { return reference != nullptr ? reference->load() : 440.0f; });
    panel->applyTextBoxStyle();
    return panel;
}
} // namespace qs::gui
