/*
 * Shows and drives a six-slot looper: transport buttons, slot strip, gain dials, file commands,
 * time, level and waveform. Commands leave in two ways: transport and slot stepping buttons pulse
 * trigger parameters, while the strip, loop markers and return button call the looper directly.
 * Nothing is reported back by the looper; a timer reads its state and refreshes lights, text,
 * waveform and meter, repainting the strip only on a visible change. The cached slot, state and
 * speed let the timer skip unchanged transport buttons and tell it when the slot gain dial needs
 * another parameter. The looper and the tree may both be null until attachToState supplies them.
 */
#include "gui/panels/looper/AdvancedLooperComponent.h"

#include "dsp/modulation_space/AdvancedLooper.h"
#include "gui/foundation/ConfirmReplaceFiles.h"
#include "gui/foundation/DialogSeam.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/framework/TriggerPulse.h"
#include "state/SettingsManager.h"

#include <cmath>

namespace qs::gui
{
namespace looper
{
// Fractions are dropped and hours are not split off: 75.9 gives "1:15" and 3661 gives "61:01".
// Zero, negative and non-finite input give "0:00".
juce::String formatTime (double seconds)
{
    // Kept within what the integer holds; no loop comes near 30 years.
    const auto n = std::isfinite (seconds) && seconds > 0.0 ? (long long)std::min (seconds, 1.0e9) : 0LL;
    return juce::String (n / 60) + ":" + juce::String (n % 60).paddedLeft ('0', 2);
}

// A sample rate of zero or below gives 0 instead of a division by zero, and a non-finite quotient
// gives 0 too.
double secondsOf (double samples, double sampleRate) noexcept
{
    const auto t = sampleRate > 0.0 ? samples / sampleRate : 0.0;
    return std::isfinite (t) ? t : 0.0;
}

// While recording, only the recorded length is shown, as the loop has no final length yet: 240000
// samples at 48000 Hz give "REC 0:05". Otherwise it is position and length, such as "0:02 / 0:08".
juce::String timeText (bool recording, double recordSamples, double playSamples, double lengthSamples,
                       double sampleRate)
{
    if (recording)
        return "REC " + formatTime (secondsOf (recordSamples, sampleRate));
    return formatTime (secondsOf (playSamples, sampleRate)) + " / " +
           formatTime (secondsOf (lengthSamples, sampleRate));
}

// Reduces the slots to one state by rank: 1 wins over 2, 2 over 3, and 3 over 0. So {3, 0, 2, 0,
// 0, 0} gives 2 whatever the order, because 2 overwrites 3 while 3 is taken only over 0; a 1 ends
// the search at once.
int combinedSlotState (const std::array<int, 6>& states) noexcept
{
    int result = 0;
    for (const auto state : states)
    {
        if (state == 1)
            return 1;
        if (state == 2)
            result = 2;
        else if (state == 3 && result == 0)
            result = 3;
    }
    return result;
}

// Each row holds the half button's text and fill, then the double button's. Step 2 is the neutral
// middle with both unlit; step 0 reads "/4" fully lit and "/2" unlit. A step outside 0 to 4
// returns false and leaves look untouched, so callers must test the result.
bool speedLook (int step, SpeedLook& look) noexcept
{
    static constexpr SpeedLook looks[] = {
        {"/4", 2, "/2", 0}, {"/2", 1, "x1", 0}, {"/2", 0, "x2", 0}, {"x1", 0, "x2", 1}, {"x2", 0, "x4", 2}};
    if (step < 0 || step > 4)
        return false;
    look = looks[step];
    return true;
}

int slotAt (int x, int stripX, float scale) noexcept
{
    // The two parts are cut to whole pixels separately, as in paintOverChildren; scaling the sum
    // of 19 could differ by a pixel and shift the hit areas from the rings. At scale 1.5 this
    // gives 24 + 4 = 28, where 19 * 1.5 is 28.5.
    const int pitch = (int)(16.0f * scale) + (int)(3.0f * scale);
    if (pitch <= 0)
        return -1;
    // At scale 1 the pitch is 19, so 40 pixels into the strip is slot 2 and 114 is past the last
    // slot, giving -1. The gap after a ring counts as that ring's slot.
    const int slot = (x - stripX) / pitch; // truncates toward zero: the left margin gives slot 0
    return slot >= 0 && slot < 6 ? slot : -1;
}
// The interface font has no transport glyphs: both looper panels draw these.
const char* const recordIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512"><circle cx="256" cy="256" r="180"/></svg>)";
const char* const playIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512"><path d="M120 64 L440 256 L120 448 Z"/></svg>)";
const char* const reverseIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512"><path d="M392 64 L72 256 L392 448 Z"/></svg>)";
} // namespace looper

namespace
{
const char* const nextIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512"><path d="M96 80 L352 256 L96 432 Z M368 80 H432 V432 H368 Z"/></svg>)";
const char* const previousIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512"><path d="M416 80 L160 256 L416 432 Z M80 80 H144 V432 H80 Z"/></svg>)";
// The "↩" of the re-processing button, drawn: the interface font has no such glyph.
const char* const returnIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512"><path fill="none" stroke="#000" stroke-width="64" d="M424 64 V248 A88 88 0 0 1 336 336 H176"/><path d="M40 336 L200 192 V480 Z"/></svg>)";
const char* const linkIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512"><path fill="none" stroke="#000" stroke-width="48" d="M216 296 L296 216 M180 250 L120 310 A60 60 0 0 0 202 392 L262 332 M250 180 L310 120 A60 60 0 0 1 392 202 L332 262"/></svg>)";

// The slot helpers above work with a fixed six, and getCombinedSlotState fills an array of six by
// this count, so the count must not exceed it.
constexpr int slotCount = qs::dsp::AdvancedLooper::numSlots;
constexpr float saveBoxWidth = 130.0f;
} // namespace

// The look and feel must not be null here, because the waveform takes it by reference.
AdvancedLooperComponent::AdvancedLooperComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : waveform (*lookAndFeelToUse), laf (lookAndFeelToUse)
{
    frame.setText ("looper");
    frame.setTextLabelPosition (juce::Justification::centredLeft);
    // The frame spans the whole panel, and the slot strip is painted rather than being a
    // component; the frame must let clicks through for them to reach this panel's mouse handlers.
    frame.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (frame);

    // Wires a button that acts on click but keeps no toggle state of its own: the click pulses its
    // parameter, and updateTransportButtons colours the lights from the looper's state. Right
    // click and alt click both open the host's menu for that same parameter.
    const auto command = [this] (qsTextButton& button, const juce::String& id, const juce::String& tooltip)
    {
        addAndMakeVisible (button);
        button.setClickingTogglesState (false);
        button.onClick = [this, id] { triggerCommand (id); };
        button.rightClickAtCallback = [this, id] (juce::Point<int> at) { showHostMenuForParameter (id, at); };
        button.altClickCallback = button.rightClickAtCallback;
        button.setTooltip (tooltip);
    };
    recordButton.setIcon (looper::recordIcon);
    playButton.setIcon (looper::playIcon);
    reverseButton.setIcon (looper::reverseIcon);
    command (recordButton, "advLoopRecord", "Record on active slot");
    command (playButton, "advLoopPlay", "Play active slot");
    command (reverseButton, "advLoopReverse", "Reverse playback on active slot");
    halfSpeedButton.setButtonText ("/2");
    doubleSpeedButton.setButtonText ("x2");
    command (halfSpeedButton, "advLoopHalfSpeed", "Half speed playback");
    command (doubleSpeedButton, "advLoopDoubleSpeed", "Double speed playback");

    addAndMakeVisible (clearButton);
    clearButton.setButtonText ("i");
    clearButton.onClick = [this] { confirmClearAll(); };
    clearButton.setTooltip ("Clear all slots");

    previousButton.setIcon (previousIcon);
    nextButton.setIcon (nextIcon);
    previousButton.iconUsesTextColour = nextButton.iconUsesTextColour = true;
    command (previousButton, "advLoopSlotPrev", "Previous slot");
    command (nextButton, "advLoopSlotNext", "Next slot");

    addAndMakeVisible (loadButton);
    loadButton.setButtonText ("load");
    loadButton.onClick = [this] { loadAudioFile(); };
    loadButton.setTooltip ("Load audio file into active slot");

    addAndMakeVisible (saveOptions);
    saveOptions.addItem ("save current", 1);
    saveOptions.addItem ("save all", 2);
    saveOptions.addItem ("save all mixed", 3);
    // The box works as a menu of commands whose onChange saves at once, so the initial choice is
    // set without notification.
    saveOptions.setSelectedId (1, juce::dontSendNotification);
    saveOptions.reannounceSamePick = true;
    saveOptions.setTooltip ("Save options");
    saveOptions.onChange = [this]
    {
        switch (saveOptions.getSelectedId())
        {
        case 1:
            saveCurrentSlot();
            break;
        case 2:
            saveAllSlots();
            break;
        case 3:
            saveAllMixed();
            break;
        default:
            break;
        }
    };

    addAndMakeVisible (returnButton);
    returnButton.setButtonText (juce::String::fromUTF8 ("\xe2\x86\xa9"));
    returnButton.setIcon (returnIcon);
    returnButton.iconScale = 0.6f;
    returnButton.setClickingTogglesState (false);
    returnButton.setTooltip ("Send active slot output to plugin input for re-processing");
    // Flips the flag in the looper itself, without a parameter. The button keeps no state; its
    // colour follows on the next timer tick. An out-of-range current slot is ignored.
    returnButton.onClick = [this]
    {
        if (looper == nullptr)
            return;
        const int a = looper->getCurrentSlot();
        if (a >= 0 && a < slotCount)
            looper->setSlotReturn (a, !looper->getSlotReturn (a));
    };

    addAndMakeVisible (linkButton);
    // Unlike the command buttons, this one keeps its toggle state, which the attachment exchanges
    // with the parameter.
    linkButton.setClickingTogglesState (true);
    linkButton.setSvg (linkIcon);
    linkButton.setTooltip ("Link: sync all slots to slot 1's length and transport");

    addAndMakeVisible (timeLabel);
    timeLabel.setText ("0:00 / 0:00", juce::dontSendNotification);
    // Keeps long times at full glyph width instead of squeezing them to fit.
    timeLabel.setMinimumHorizontalScale (1.0f);
    timeLabel.setJustificationType (juce::Justification::centredRight);

    for (auto* dial : {&mainGainSlider, &slotGainSlider})
    {
        addAndMakeVisible (*dial);
        dial->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        dial->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 18);
    }
    mainGainSlider.setName ("Main");
    mainGainSlider.setTooltip ("Main output gain for all loop slots");
    mainGainSlider.setParameterId ("advLoopMainGain");
    slotGainSlider.setName ("Slot");
    slotGainSlider.setTooltip ("Gain for active slot");

    for (auto* button : {&previousButton, &nextButton})
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    }

    // The main gain and the link switch are the looper's settings, never randomised.
    auto mainRow = ControlRow::rotary (mainGainSlider, "MainGain", "Main", mainGainSlider.getTooltip());
    mainRow.groups = RowGroups::none;
    // The suffix "MainGain" joins the prefix "advLoop" at binding and gives "advLoopMainGain", the
    // identifier set on the dial above. The slot dial is not a row, because its parameter changes
    // with the slot.
    binding.setRows ({mainRow});

    applyThemeColours();
    addAndMakeVisible (levelMeter);
    addAndMakeVisible (waveform);
    // The waveform asks for peaks at the column count it needs, and the looper builds them for the
    // slot that is current at that moment.
    waveform.onPeaksRequest = [this] (int columns)
    {
        if (looper != nullptr)
            looper->buildSlotOverview (looper->getCurrentSlot(), columns);
    };
    waveform.onStartMarkerMoved = [this] (float fraction) { moveLoopPoint (true, fraction); };
    waveform.onEndMarkerMoved = [this] (float fraction) { moveLoopPoint (false, fraction); };
    const Scaled scaled (laf);
    // Setting the size runs resized, so it comes after the controls are set up, and the timer
    // starts last.
    setSize (scaled ((float)designWidth), scaled ((float)designHeight));
    start (33, false);
}

// The timer stops first so that no tick can attach anything during teardown. The attachments refer
// to the dials and the link button and are released while those still exist.
AdvancedLooperComponent::~AdvancedLooperComponent()
{
    stopTimer();
    binding.release();
    slotGainAttachment.reset();
    linkAttachment.reset();
}

// The returned list covers the bound rows only. A tree without the link or slot gain parameter
// simply leaves that control unattached.
juce::StringArray AdvancedLooperComponent::attachToState (qs::dsp::AdvancedLooper* looperToShow,
                                                          juce::AudioProcessorValueTreeState* state,
                                                          const juce::String&)
{
    looper = looperToShow;
    tree = state;
    juce::StringArray missing;
    if (tree == nullptr)
    {
        // Nothing may stay attached to a tree the panel no longer knows.
        binding.release();
        slotGainAttachment.reset();
        linkAttachment.reset();
        return missing;
    }
    missing = binding.bind (*tree, "advLoop");
    // Reset before the new one is built: assigning directly would construct the new attachment
    // while the old one still listened to the button.
    linkAttachment.reset();
    if (tree->getParameter ("advLoopTiedBuffers") != nullptr)
        linkAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            *tree, "advLoopTiedBuffers", linkButton);
    attachSlotGains();
    return missing;
}

// Points the one slot dial at the current slot's parameter; slot 2 uses "advLoopGain2". The old
// attachment must go first: the new one moves the dial to its own parameter's value, and an old
// one still listening would write that value into the previous slot's gain.
void AdvancedLooperComponent::attachSlotGains()
{
    if (tree == nullptr || looper == nullptr)
        return;
    slotGainAttachment.reset();
    const auto id = "advLoopGain" + juce::String (looper->getCurrentSlot());
    if (tree->getParameter (id) != nullptr)
        slotGainAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            *tree, id, slotGainSlider);
}

void AdvancedLooperComponent::refreshFromParameters()
{
    if (tree != nullptr)
        binding.resetToDefaults();
}

void AdvancedLooperComponent::applyThemeColours()
{
    if (laf == nullptr)
        return;
    // The on colour equals the unlit track colour, so the lights depend on the normal button
    // colour alone, which updateTransportButtons sets.
    for (auto* button : {&recordButton, &playButton, &reverseButton, &halfSpeedButton, &doubleSpeedButton})
        button->setColour (juce::TextButton::buttonOnColourId, laf->trackColour);
    returnButton.setColour (juce::TextButton::buttonColourId, laf->trackColour);
    for (auto* button : {&previousButton, &nextButton})
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
        button->clearHighlight();
        button->repaint();
    }
    timeLabel.setColour (juce::Label::textColourId, laf->textColour);
    // The value -2 lies outside the slot indices, so the comparison in updateTransportButtons
    // fails and all colours are set again from the new theme. Before a looper is attached that
    // call returns early, and the -2 remains, which makes the first tick attach the slot gain.
    lastState = 0;
    lastSpeed = 2;
    lastSlot = -2; // recolour at once
    updateTransportButtons();
}

int AdvancedLooperComponent::getCombinedSlotState() const
{
    if (looper == nullptr)
        return 0;
    std::array<int, 6> states{};
    for (int i = 0; i < slotCount; ++i)
        states[(size_t)i] = looper->getSlotState (i);
    return looper::combinedSlotState (states);
}

// The tree member itself must be passed, not a local copy: the helper keeps the address of the
// pointer and reads it again in the deferred reset, when a local would be gone.
void AdvancedLooperComponent::triggerCommand (const juce::String& parameterId)
{
    // The editor (and the processor) may be gone when the reset runs: it looks both up again.
    pulseTriggerParameter (*this, tree, parameterId);
}

// Does nothing without a host callback, a tree or a parameter of that name, so the caller need not
// check.
void AdvancedLooperComponent::showHostMenuForParameter (const juce::String& parameterId,
                                                        juce::Point<int> screenPosition)
{
    if (!hostCallback || tree == nullptr)
        return;
    if (auto* parameter = tree->getParameter (parameterId))
        hostCallback (parameter, screenPosition);
}

// Called on each tick, so it returns early unless slot, state or speed changed; that avoids
// needless colour changes and repaints. An index outside the slots gives speed -1, for which
// speedLook returns false and the two speed buttons keep their last look.
void AdvancedLooperComponent::updateTransportButtons()
{
    if (looper == nullptr || laf == nullptr)
        return;
    const int a = looper->getCurrentSlot();
    const int b = looper->getSlotState (a);
    const int c = a >= 0 && a < slotCount ? looper->getSlot (a).loop.speedIndex.load() : -1;
    if (a == lastSlot && b == lastState && c == lastSpeed)
        return;
    lastSlot = a;
    lastState = b;
    lastSpeed = c;
    const std::pair<qsTextButton*, juce::Colour> lights[] = {{&recordButton, juce::Colour (0xffff0000)},
                                                             {&playButton, juce::Colour (0xff008000)},
                                                             {&reverseButton, juce::Colour (0xff0000ff)}};
    for (int i = 0; i < 3; ++i)
    {
        // The order of the table carries meaning: entry i lights for state i + 1, so record is 1,
        // play 2 and reverse 3. In state 0 none of them matches and all take the track colour.
        auto& [button, colour] = lights[i];
        button->setColour (juce::TextButton::buttonColourId, b == i + 1 ? colour : laf->trackColour);
        button->repaint();
    }
    looper::SpeedLook look{};
    if (looper::speedLook (c, look))
    {
        // Translates the fill numbers of the speedLook table: 2 is the full fill colour, 1 the
        // same at about half opacity, and anything else the unlit track colour.
        const auto fill = [this] (int kind)
        {
            return kind == 2   ? laf->fillColour
                   : kind == 1 ? laf->fillColour.withAlpha ((juce::uint8)0x80)
                               : laf->trackColour;
        };
        halfSpeedButton.setButtonText (look.halfText);
        halfSpeedButton.setColour (juce::TextButton::buttonColourId, fill (look.halfFill));
        doubleSpeedButton.setButtonText (look.doubleText);
        doubleSpeedButton.setColour (juce::TextButton::buttonColourId, fill (look.doubleFill));
    }
}

// Only the dragged marker moves, and it stops short of the other. With a loop from 0.2 to 0.5,
// dragging the start to 0.6 gives 0.49, and dragging the end to 0.1 gives 0.21. A non-finite
// fraction is refused, since it would pass through min and max unpredictably.
void AdvancedLooperComponent::moveLoopPoint (bool start, float fraction)
{
    if (looper == nullptr)
        return;
    const int a = looper->getCurrentSlot();
    if (a < 0 || a >= slotCount || !std::isfinite (fraction))
        return;
    // The markers stay 0.01 apart; the looper marks the slot's peaks stale.
    const auto& loop = looper->getSlot (a).loop;
    const float loopStart = loop.regionStart.load(), loopEnd = loop.regionEnd.load();
    if (start)
        looper->setSlotRegion (a, std::min (fraction, loopEnd - 0.01f), loopEnd);
    else
        looper->setSlotRegion (a, loopStart, std::max (fraction, loopStart + 0.01f));
}

// Copies one slot's state into the waveform and lets it decide whether to repaint. The looper must
// not be null; timerCallback has checked that.
void AdvancedLooperComponent::feedWaveform (int a, double sampleRate)
{
    auto& w = waveform;
    if (a < 0 || a >= slotCount)
    {
        // Without a valid slot the pointers and the width are cleared together, so the waveform
        // keeps no reference to a former slot's peaks. The region becomes the full 0 to 1, and
        // progress 1 means nothing is shown as loading.
        w.minPeaks = w.maxPeaks = nullptr;
        w.peaksWidth = 0;
        w.peaksDirty = false;
        w.loopStart = 0.0f;
        w.loopEnd = 1.0f;
        w.playFraction = w.recordFraction = 0.0f;
        w.isPlaying = w.isRecording = w.isReversed = w.hasAudio = false;
        w.lengthSeconds = 0.0;
        w.loadProgress = 1.0f;
        w.repaintIfChanged();
        return;
    }
    const auto& loop = looper->getSlot (a).loop;
    const int state = loop.state.load (std::memory_order_relaxed);
    const int length = loop.loopLength.load (std::memory_order_relaxed);
    // These are pointers into the looper's own slot data, not copies, so they are valid only as
    // long as that data is.
    w.minPeaks = &loop.overviewMin;
    w.maxPeaks = &loop.overviewMax;
    w.peaksWidth = loop.overviewColumns;
    w.peaksDirty = loop.overviewOutdated.load();
    w.loopStart = loop.regionStart.load();
    w.loopEnd = loop.regionEnd.load();
    // Both fractions come from the same position; the flags below tell which applies. State 3 sets
    // only the reversed flag, not the playing one.
    w.playFraction = w.recordFraction = looper->getSlotPlayPosition (a);
    w.isPlaying = state == 2;
    w.isRecording = state == 1;
    w.isReversed = state == 3;
    w.hasAudio = length > 0;
    w.lengthSeconds = looper::secondsOf ((double)length, sampleRate);
    w.loadProgress = looper->getSlotAvailableFraction (a);
    w.repaintIfChanged();
}

// Polls the looper and brings the display up to date; without a looper, nothing is touched.
void AdvancedLooperComponent::timerCallback()
{
    if (looper == nullptr)
        return;
    const int a = looper->getCurrentSlot();
    const bool valid = a >= 0 && a < slotCount;
    // Must come before updateTransportButtons, which stores the new slot in lastSlot and would
    // hide the change from this test.
    if (a != lastSlot)
    {
        attachSlotGains();
    }
    updateTransportButtons();
    if (laf != nullptr)
        returnButton.setColour (juce::TextButton::buttonColourId,
                                valid && looper->getSlotReturn (a) ? laf->fillColour : laf->trackColour);

    const double rate = looper->getSampleRate();
    if (valid)
    {
        // The fields are separate atomics read one by one, so a tick may mix values from
        // neighbouring moments; the next tick replaces them.
        const auto& loop = looper->getSlot (a).loop;
        timeLabel.setText (looper::timeText (loop.state.load (std::memory_order_relaxed) == 1,
                                             (double)loop.recordCount.load (std::memory_order_relaxed),
                                             loop.playPosition.load (std::memory_order_relaxed),
                                             (double)loop.loopLength.load (std::memory_order_relaxed), rate),
                           juce::dontSendNotification);
    }
    else
        timeLabel.setText (looper::timeText (false, 0.0, 0.0, 0.0, rate), juce::dontSendNotification);
    feedWaveform (a, rate);

    // Polled on each tick, so a changed setting takes effect here without any notification. Both
    // looper flags follow it.
    const bool shown = qs::SettingsManager::getInstance().getDisplaySignalLevels();
    looper->metering.store (shown, std::memory_order_relaxed);
    looper->meteringEnabled.store (shown, std::memory_order_relaxed);
    levelMeter.setVisible (shown);
    if (shown)
    {
        // Converts linear peak to decibels with a floor of -100: 1.0 gives 0 dB and 0.5 about -6
        // dB. Zero, for which the logarithm is minus infinity, and non-finite values give the
        // floor directly.
        const float v = valid ? looper->getSlot (a).peak.load (std::memory_order_relaxed) : 0.0f;
        levelMeter.setLevelDb (v > 0.0f && std::isfinite (v) ? std::max (-100.0f, 20.0f * std::log10 (v))
                                                             : -100.0f);
    }
    // The slot rings: repainted when a slot's state, fill, play position (in whole degrees) or the
    // current slot changed.
    std::vector<int> rings;
    // Room for the current slot plus three values for each of the six slots, 19 in all.
    rings.reserve (3 * (size_t)slotCount + 1);
    rings.push_back (a);
    for (int i = 0; i < slotCount; ++i)
    {
        const int slotState = looper->getSlotState (i);
        rings.push_back (slotState);
        rings.push_back (looper->getSlot (i).loop.loopLength.load (std::memory_order_relaxed) > 0 ? 1 : 0);
        // Whole degrees limit how often the strip repaints: a position of 0.25 gives 90, and a
        // move of less than a degree usually leaves the number unchanged. Idle slots give a
        // constant 0.
        rings.push_back (slotState >= 1 && slotState <= 3 ? (int)(looper->getSlotPlayPosition (i) * 360.0f)
                                                          : 0);
    }
    // While the panel is hidden the new values are not stored, so the difference remains and the
    // first tick after it is shown again repaints the strip.
    if (rings != shownRings && !qs::core::isHiddenFromView (*this))
    {
        shownRings = std::move (rings);
        repaint (slotStrip.expanded (juce::roundToInt (4.0f * (laf != nullptr ? laf->uiScale : 1.0f))));
    }
}

// Draws the slot strip and the separator, neither of which is a component. Without a looper only
// the separator is drawn.
void AdvancedLooperComponent::paintOverChildren (juce::Graphics& g)
{
    if (laf == nullptr)
        return;
    const float s = laf->uiScale;
    if (looper != nullptr && !slotStrip.isEmpty())
    {
        const int d = (int)(16.0f * s), pitch = d + (int)(3.0f * s);
        // The radius is that of the stroke's centre line, pulled in by half the stroke so that the
        // ring stays inside its cell. At scale 1, with diameter 16, it is 8 - 1.75 = 6.25, and the
        // outer edge lies at exactly 8.
        const float t = 3.5f * s, r = (float)d / 2.0f - t / 2.0f;
        for (int i = 0; i < slotCount; ++i)
        {
            const juce::Point<float> centre ((float)(slotStrip.getX() + i * pitch) + (float)d / 2.0f,
                                             (float)(slotStrip.getY() + slotStrip.getHeight() / 2));
            const auto ring = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre);
            g.setColour (laf->trackColour);
            g.drawEllipse (ring, t);
            const int state = looper->getSlotState (i);
            if (state >= 1 && state <= 3)
            {
                // Angles run clockwise from the top, so a position of 0.25 fills the first
                // quarter. Reverse playback negates the angle and the arc grows anticlockwise: it
                // is then drawn from -1.57 to 0, with min and max putting the smaller angle first.
                auto angle = looper->getSlotPlayPosition (i) * 6.2831855f;
                if (state == 3)
                    angle = -angle;
                juce::Path arc;
                arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, std::min (angle, 0.0f),
                                   std::max (angle, 0.0f), true);
                g.setColour (laf->randomizableColour);
                g.strokePath (arc, juce::PathStrokeType (t));
            }
            else if (looper->getSlot (i).loop.loopLength.load (std::memory_order_relaxed) > 0)
            {
                // An idle slot that holds audio shows a full ring; an empty one keeps only the
                // track ring drawn above.
                g.setColour (laf->randomizableColour);
                g.drawEllipse (ring, t);
            }
            // Radius of the dot marking the current slot, one scaled pixel clear of the ring's
            // inner edge: at scale 1, 6.25 - 1.75 - 1 = 3.5. At a size too small to leave a dot it
            // is skipped.
            const float q = r - t / 2.0f - s;
            if (i == looper->getCurrentSlot() && q > 0.0f)
            {
                g.setColour (laf->fillColour);
                g.fillEllipse (juce::Rectangle<float> (2.0f * q, 2.0f * q).withCentre (centre));
            }
        }
    }
    const int top = (int)(38.0f * s), bottom = getHeight() - (int)(8.0f * s);
    // Skipped when the panel is too short to leave any line between the upper and lower margins.
    if (separatorX >= 1 && bottom > top)
    {
        g.setColour (laf->outlineColour);
        g.fillRect (separatorX, top, 1, bottom - top);
    }
}

// Each row is chained from left to right, every control starting where the one before it ends, so
// changing one width moves all that follow. The dials are placed from the right edge, and the time
// label and waveform take what is left between.
void AdvancedLooperComponent::resized()
{
    const Scaled u (laf);
    const int W = getWidth(), H = getHeight(), K = u.knob();
    frame.setBounds (0, 0, W, H);
    const int y1 = u (3.0f), h = u (22.0f);
    clearButton.setBounds (2 * u (5.0f), y1, u (22.0f), h);
    const int x1 = 2 * u (5.0f) + u (22.0f) + u (1.0f);
    previousButton.setBounds (x1, y1, u (25.0f), h);
    const int x2 = x1 + u (25.0f) + u (1.0f);
    // A rectangle only, shared by painting and the mouse handlers. Six rings of 16 and five gaps
    // of 3 make it 111 wide at scale 1, starting at x 59, so the next button starts at 171.
    slotStrip = {x2, u (5.0f) + (u (22.0f) - u (16.0f)) / 2, 6 * u (16.0f) + 5 * u (3.0f), u (16.0f)};
    const int x3 = x2 + slotStrip.getWidth() + u (1.0f);
    nextButton.setBounds (x3, y1, u (25.0f), h);
    linkButton.setBounds (x3 + u (25.0f) + u (1.0f), y1 + (u (22.0f) - u (20.0f)) / 2, u (20.0f), u (20.0f));

    const int y2 = u (35.0f);
    reverseButton.setBounds (2 * u (5.0f), y2, u (28.0f), h);
    recordButton.setBounds (reverseButton.getX() + u (28.0f) + u (2.0f), y2, u (28.0f), h);
    playButton.setBounds (recordButton.getX() + u (28.0f) + u (2.0f), y2, u (28.0f), h);
    halfSpeedButton.setBounds (playButton.getX() + u (28.0f) + u (5.0f), y2, u (32.0f), h);
    doubleSpeedButton.setBounds (halfSpeedButton.getX() + u (32.0f) + u (2.0f), y2, u (32.0f), h);
    loadButton.setBounds (doubleSpeedButton.getX() + u (32.0f) + u (5.0f), y2, u (60.0f), h);
    // 130 units hold the widest choice, "save all mixed", beside the box's arrow.
    saveOptions.setBounds (loadButton.getX() + u (60.0f) + u (5.0f), y2, u (saveBoxWidth), h);
    returnButton.setBounds (saveOptions.getX() + u (saveBoxWidth) + u (2.0f), y2, u (10.0f) + u (25.0f), h);

    slotGainSlider.setBounds (W - 2 * K - 2 * u (5.0f), u (40.0f), K, K);
    mainGainSlider.setBounds (W - K - u (5.0f), u (40.0f), K, K);
    const int labelX = returnButton.getRight() + u (5.0f);
    // Takes the room between the return button and the slot dial. On a narrow panel that
    // difference turns negative, hence the floor of zero.
    timeLabel.setBounds (labelX, y2, std::max (0, slotGainSlider.getX() - u (5.0f) - labelX), h);
    if (laf != nullptr)
        timeLabel.setFont (laf->getScaledFont());
    // Kept for paintOverChildren, which draws the line here, just left of the main dial.
    separatorX = mainGainSlider.getX() - u (5.0f) / 2;
    levelMeter.setBounds (separatorX - u (5.0f) - u (3.0f), u (40.0f) + u (5.0f), u (3.0f), K - u (10.0f));
    const int waveformY = y2 + h + u (4.0f);
    // The width leaves out both dials and five margins: starting at 10 at scale 1, the waveform
    // ends 5 before the slot dial. The height never falls below 10 units, even on a short panel.
    waveform.setBounds (2 * u (5.0f), waveformY, std::max (0, W - 2 * K - 5 * u (5.0f)),
                        std::max (H - u (4.0f) - waveformY, u (10.0f)));
}

void AdvancedLooperComponent::mouseMove (const juce::MouseEvent& e)
{
    // The same two-pixel margin as in mouseDown, so the hand cursor appears exactly where a click
    // is accepted.
    const bool over =
        looper != nullptr && !slotStrip.isEmpty() && slotStrip.expanded (2).contains (e.getPosition());
    setMouseCursor (over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void AdvancedLooperComponent::mouseDown (const juce::MouseEvent& e)
{
    if (looper == nullptr || slotStrip.isEmpty() || !slotStrip.expanded (2).contains (e.getPosition()))
        return;
    // Within the margin left of the strip the offset is -1 or -2, which the division turns into
    // slot 0, so those clicks still select the first slot.
    const int slot = looper::slotAt (e.x, slotStrip.getX(), laf != nullptr ? laf->uiScale : 1.0f);
    if (slot >= 0)
    {
        // Selects in the looper directly, without a parameter. The strip is repainted at once; the
        // gain dial, time and waveform follow on the next tick.
        looper->selectSlot (slot);
        repaint();
    }
}
} // namespace qs::gui
