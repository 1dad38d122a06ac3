/*
 * Shows one looper and passes the user's actions on to it. The transport and speed buttons pulse
 * host parameters through the state tree, while marker drags and the file commands call the looper
 * directly. Nothing comes back from a click: timerCallback polls the looper and copies its state
 * into the button lights, the time label and the waveform's public fields. The last state and
 * speed shown are cached so that buttons are recoloured just on a change, and a theme change
 * resets that cache. The looper and the tree are borrowed pointers set by attachToState, and they
 * may be null.
 */
#include "gui/panels/looper/LooperComponent.h"

#include "core/SettingsFolders.h"
#include "dsp/modulation_space/Looper.h"
#include "gui/foundation/DialogSeam.h"
#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/SaveRecordingChooser.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/framework/TriggerPulse.h"
#include "gui/panels/looper/AdvancedLooperComponent.h"
#include "state/SettingsManager.h"

namespace qs::gui
{
// The callbacks read the looper and tree members when they run, not here, so a later attachToState
// reaches them without rewiring.
LooperComponent::LooperComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : waveform (*lookAndFeelToUse), laf (lookAndFeelToUse)
{
    frame.setText ("looper");
    frame.setTextLabelPosition (juce::Justification::centred);
    // The frame covers the whole panel, so clicks on its empty areas have to fall through to the
    // panel.
    frame.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (frame);

    // Wires a button as a trigger: it keeps no toggle state of its own, because its light follows
    // the looper's state. The id is captured by value since the callbacks outlive this
    // constructor's arguments.
    const auto transport = [this] (qsTextButton& button, const juce::String& text, const juce::String& id,
                                   const juce::String& tooltip)
    {
        addAndMakeVisible (button);
        button.setButtonText (text);
        button.setClickingTogglesState (false);
        button.setTooltip (tooltip);
        button.onClick = [this, id] { pulseParameter (id); };
        button.rightClickAtCallback = [this, id] (juce::Point<int> at) { showHostMenuForParameter (id, at); };
        button.altClickCallback = button.rightClickAtCallback;
    };
    // The interface font has no "⏴", "●" and "⏵": the buttons draw them as icons.
    transport (reverseButton, {}, "looperReverse", "Reverse playback");
    transport (recordButton, {}, "looperRecord", "Record/Stop recording");
    transport (playButton, {}, "looperPlay", "Play/Stop playback");
    reverseButton.setIcon (looper::reverseIcon);
    recordButton.setIcon (looper::recordIcon);
    playButton.setIcon (looper::playIcon);
    transport (halfSpeedButton, "/2", "looperHalfSpeed", "Half speed playback");
    transport (doubleSpeedButton, "x2", "looperDoubleSpeed", "Double speed playback");

    // Load and save work on files and have no parameter, so they get neither a pulse nor a host
    // menu.
    addAndMakeVisible (loadButton);
    loadButton.setButtonText ("load");
    loadButton.setTooltip ("Load audio file into looper");
    loadButton.onClick = [this] { loadAudioFile(); };
    addAndMakeVisible (saveButton);
    saveButton.setButtonText ("save");
    saveButton.setTooltip ("Save looper recording to file");
    saveButton.onClick = [this] { saveRecording(); };

    addAndMakeVisible (timeLabel);
    timeLabel.setText ("0:00 / 0:00", juce::dontSendNotification);
    // At a scale of 1 the label cuts text that is too long instead of squeezing it.
    timeLabel.setMinimumHorizontalScale (1.0f);
    timeLabel.setJustificationType (juce::Justification::centredRight);

    // The gain is the looper's setting: never randomised nor initialised by a group.
    auto gainRow = ControlRow::rotary (gainSlider, "looperGain", "Gain",
                                       "Loop playback gain (-48 to +12 dB, Alt+Click for DAW parameter menu)",
                                       TextBox{50, 18});
    gainRow.groups = RowGroups::none;
    binding.setRows ({gainRow});
    binding.setUp (this);

    addAndMakeVisible (waveform);
    // The waveform asks for peaks at a pixel width and the looper builds them; the result reaches
    // the waveform through the pointers set in timerCallback.
    waveform.onPeaksRequest = [this] (int width)
    {
        if (looper != nullptr)
            looper->buildOverview (width);
    };
    waveform.onStartMarkerMoved = [this] (float f)
    {
        // A marker dragged past the left edge gives a negative fraction, for example -0.02, which
        // is stored as 0.
        if (looper != nullptr)
            looper->setRegionStart (std::max (0.0f, f));
    };
    waveform.onEndMarkerMoved = [this] (float f)
    {
        if (looper != nullptr)
            looper->setRegionEnd (f);
    };

    applyThemeColours();
    const Scaled scaled (laf);
    // The first size triggers resized, so the children and the binding have to be set up before
    // this.
    setSize (scaled ((float)designWidth), scaled ((float)designHeight));
    start (33, false);
}

LooperComponent::~LooperComponent()
{
    // The clock stops first so that no tick reads a panel being torn down. The binding then lets
    // go of the slider while that still exists, as members are destroyed after this body.
    stopTimer();
    binding.release();
    clearLookAndFeelRecursively (this);
}

void LooperComponent::applyTextBoxStyle()
{
    binding.applyTextBoxStyle (Scaled (laf).scale());
}

// Both pointers are kept without ownership, so they must stay valid until another call replaces
// them or the panel is gone. The old binding is released before the null check, so passing a null
// state detaches the gain slider and returns an empty list.
juce::StringArray LooperComponent::attachToState (qs::dsp::Looper* looperToShow,
                                                  juce::AudioProcessorValueTreeState* state,
                                                  const juce::String&)
{
    looper = looperToShow;
    tree = state;
    binding.release();
    if (tree == nullptr)
        return {};
    auto missing = binding.bind (*tree, {});
    gainSlider.setParameterId ("looperGain");
    return missing;
}

juce::String LooperComponent::formatTime (double seconds)
{
    return looper::formatTime (seconds);
}

// The button's light doesn't change here; it follows once a tick sees the looper in its new state.
void LooperComponent::pulseParameter (const juce::String& id)
{
    pulseTriggerParameter (*this, tree, id);
}

// Without a callback, a state or a parameter of that id, the click is ignored.
void LooperComponent::showHostMenuForParameter (const juce::String& id, juce::Point<int> screenPosition)
{
    if (!hostCallback || tree == nullptr)
        return;
    if (auto* parameter = tree->getParameter (id))
        hostCallback (parameter, screenPosition);
}

void LooperComponent::applyThemeColours()
{
    if (laf == nullptr)
        return;
    for (auto* button : {&reverseButton, &recordButton, &playButton, &halfSpeedButton, &doubleSpeedButton})
        button->setColour (juce::TextButton::buttonOnColourId, laf->trackColour);
    timeLabel.setColour (juce::Label::textColourId, laf->textColour);
    // State 0 lights no button and speed step 2 is x1, which matches the plain colours and texts
    // set below.
    lastState = 0;
    lastSpeed = 2;
    // Recoloured at once, also while the looper is not stopped at x1.
    const std::pair<qsTextButton*, int> lights[] = {
        {&recordButton, 1}, {&playButton, 2}, {&reverseButton, 3}};
    for (auto& [button, state] : lights)
        button->setColour (juce::TextButton::buttonColourId, laf->trackColour);
    halfSpeedButton.setColour (juce::TextButton::buttonColourId, laf->trackColour);
    doubleSpeedButton.setColour (juce::TextButton::buttonColourId, laf->trackColour);
    halfSpeedButton.setButtonText ("/2");
    doubleSpeedButton.setButtonText ("x2");
    if (looper != nullptr)
    {
        // -1 is no speed step or lit state, so the comparisons fail and both halves are painted
        // again. A looper that is playing gets its green button back within this same call.
        lastState = -1;
        lastSpeed = -1;
        updateTransportDisplay();
    }
}

void LooperComponent::updateTransportDisplay()
{
    if (looper == nullptr || laf == nullptr)
        return;
    const int state = looper->getState(), speed = looper->getSpeedIndex();
    // This runs on every tick, so an unchanged looper costs two reads and no recolouring.
    if (state == lastState && speed == lastSpeed)
        return;
    if (state != lastState)
    {
        lastState = state;
        const std::pair<qsTextButton*, juce::Colour> lights[] = {{&recordButton, juce::Colour (0xFFFF0000)},
                                                                 {&playButton, juce::Colour (0xFF008000)},
                                                                 {&reverseButton, juce::Colour (0xFF0000FF)}};
        // States 1, 2 and 3 are recording, playing and reversed, in the order of the table. State
        // 2 turns index 1, the play button, green and the other two back to the track colour;
        // state 0 clears all three.
        for (int i = 0; i < 3; ++i)
            lights[i].first->setColour (juce::TextButton::buttonColourId,
                                        state == i + 1 ? lights[i].second : laf->trackColour);
    }
    if (speed != lastSpeed)
    {
        lastSpeed = speed;
        looper::SpeedLook look{};
        // A step that speedLook rejects leaves the buttons as they are, and as the cache already
        // holds it, it isn't tried again.
        if (looper::speedLook (speed, look))
        {
            const auto fill = [this] (int kind)
            {
                return kind == 2   ? laf->fillColour
                       : kind == 1 ? laf->fillColour.withAlpha ((juce::uint8)128)
                                   : laf->trackColour;
            };
            halfSpeedButton.setButtonText (look.halfText);
            halfSpeedButton.setColour (juce::TextButton::buttonColourId, fill (look.halfFill));
            doubleSpeedButton.setButtonText (look.doubleText);
            doubleSpeedButton.setColour (juce::TextButton::buttonColourId, fill (look.doubleFill));
        }
    }
}

void LooperComponent::timerCallback()
{
    updateTransportDisplay();
    if (looper == nullptr)
        return;
    // The looper measures its levels only while levels are displayed.
    const bool shown = qs::SettingsManager::getInstance().getDisplaySignalLevels();
    looper->metering.store (shown, std::memory_order_relaxed);
    looper->meteringEnabled.store (shown, std::memory_order_relaxed);
    const auto& loop = looper->getLoop();
    const double rate = looper->getSampleRate();
    const int state = looper->getState();
    // The three values are loaded one by one and may belong to slightly different moments, which
    // is good enough for a display. Relaxed order will do since no other data is read on the
    // strength of them.
    const int length = loop.loopLength.load (std::memory_order_relaxed);
    const int recorded = loop.recordCount.load (std::memory_order_relaxed);
    const double position = loop.playPosition.load (std::memory_order_relaxed);
    timeLabel.setText (looper::timeText (state == 1, (double)recorded, position, (double)length, rate),
                       juce::dontSendNotification);

    auto& w = waveform;
    // These point at the loop's own peak arrays rather than copies, and are set again on each tick
    // so that they follow a newly attached looper.
    w.minPeaks = &loop.overviewMin;
    w.maxPeaks = &loop.overviewMax;
    w.peaksWidth = loop.overviewColumns;
    w.peaksDirty = loop.overviewOutdated.load();
    w.loopStart = loop.regionStart.load();
    w.loopEnd = loop.regionEnd.load();
    float fraction = 0.0f;
    if (length > 0)
    {
        // While recording, the fraction is the share of the capacity used: 48000 samples of 480000
        // give 0.1.
        if (state == 1)
            fraction = looper->getCapacity() > 0 ? (float)recorded / (float)looper->getCapacity() : 0.0f;
        else
        {
            // The markers are fractions of the whole loop, while the play fraction is relative to
            // the region between them. With a length of 1000 and markers at 0.25 and 0.75, the
            // region runs from 250 to 750 and position 300 gives 50 / 500 = 0.1.
            const int regionStart = (int)(w.loopStart * (float)length),
                      regionEnd = (int)(w.loopEnd * (float)length);
            const int regionLength = regionEnd - regionStart;
            // Markers that meet or cross leave no region; the fraction then stays 0 and nothing is
            // divided by zero.
            if (regionLength > 0)
            {
                auto x = position - regionStart;
                // A position before the region is wrapped in from its end: in the same region,
                // position 100 gives -150 + 500 = 350, so 0.7.
                if (x < 0.0)
                    x += regionLength;
                fraction = (float)(x / regionLength);
            }
        }
    }
    w.playFraction = w.recordFraction = fraction;
    w.isPlaying = state == 2;
    w.isRecording = state == 1;
    w.isReversed = state == 3;
    w.hasAudio = length > 0;
    w.lengthSeconds = looper::secondsOf ((double)length, rate);
    const auto& loader = looper->getFileLoader();
    const auto total = loader.getTotalSamples();
    // A total of 0 counts as fully loaded, which also avoids a division by zero.
    w.loadProgress = total > 0 ? (float)loader.getSamplesLoaded() / (float)total : 1.0f;
    // Comes last, after all the fields above have their new values.
    w.repaintIfChanged();
}

juce::File LooperComponent::startFolder() const
{
    const juce::File last (qs::SettingsManager::getInstance().getLastLooperDirectory());
    // The remembered folder may have been deleted or its drive removed since, so it is used just
    // while it still exists.
    if (last.getFullPathName().isNotEmpty() && last.isDirectory())
        return last;
    return qs::getDialogStartFolder();
}

void LooperComponent::saveRecording()
{
    if (looper == nullptr || looper->getLoopLength() <= 0)
    {
        showMessageAlert (juce::MessageBoxIconType::WarningIcon, "No Recording",
                          "No recorded audio to save.");
        return;
    }
    chooseRecordingFile (*this, {"Save Recording", startFolder(),
                                 [] (const juce::File& folder)
                                 { qs::SettingsManager::getInstance().setLastLooperDirectory (folder); },
                                 withExactWavExtension,
                                 [this] (const juce::File& file)
                                 {
                                     // The looper may have been detached while the dialog was
                                     // open, so the check at the top is repeated.
                                     if (looper == nullptr)
                                         return;
                                     if (const auto saved = looper->exportWav (file); saved.wasOk())
                                         showMessageAlert (juce::MessageBoxIconType::InfoIcon, "Success",
                                                           "Recording saved successfully.");
                                     else
                                         showMessageAlert (
                                             juce::MessageBoxIconType::WarningIcon, "Save Failed",
                                             "Could not save recording: " + saved.getErrorMessage() + ".");
                                 }});
}

void LooperComponent::loadAudioFile()
{
    if (looper == nullptr)
        return;
    FileChooserRequest request{"Load Audio File", startFolder(), "*.wav;*.mp3;*.aif;*.aiff;*.flac",
                               juce::FileBrowserComponent::openMode |
                                   juce::FileBrowserComponent::canSelectFiles};
    // The panel can be deleted while the chooser is open; the safe pointer then reads null and the
    // choice is dropped.
    juce::Component::SafePointer<LooperComponent> panel (this);
    getDialogSeam().chooseFile (request,
                                [panel] (const juce::File& chosen)
                                {
                                    if (panel != nullptr)
                                        panel->afterLoadChosen (chosen);
                                });
}

void LooperComponent::afterLoadChosen (const juce::File& chosen)
{
    // An empty file means nothing was chosen: no message appears and the remembered folder stays
    // as it was.
    if (looper == nullptr || chosen == juce::File())
        return;
    // Stored before loading, so the next dialog opens in this folder even if the file can't be
    // read.
    qs::SettingsManager::getInstance().setLastLooperDirectory (chosen.getParentDirectory());
    // The looper stops, resizes and sets up the loaded loop under its buffer lock.
    if (chosen.existsAsFile() && looper->loadAudioFile (chosen))
        showMessageAlert (juce::MessageBoxIconType::InfoIcon, "Success", "Audio file loaded successfully.");
    else
        showMessageAlert (juce::MessageBoxIconType::WarningIcon, "Load Failed", "Could not load audio file.");
}

// Each button starts from the right edge of the one before, so changing one width shifts the rest
// of the row. At scale 1 reverse spans 10 to 38, record 40 to 68, play 70 to 98, and the time
// label starts at 304.
void LooperComponent::resized()
{
    const Scaled s (laf);
    const int W = getWidth(), H = getHeight();
    const int bh = s (22.0f), bw = s (28.0f), sw = s (32.0f), fw = s (60.0f), g = s (5.0f), sp = s (2.0f),
              top = s (40.0f), q = s (4.0f), k = s.knob();
    frame.setBounds (getLocalBounds());
    reverseButton.setBounds (2 * g, top, bw, bh);
    recordButton.setBounds (reverseButton.getRight() + sp, top, bw, bh);
    playButton.setBounds (recordButton.getRight() + sp, top, bw, bh);
    halfSpeedButton.setBounds (playButton.getRight() + g, top, sw, bh);
    doubleSpeedButton.setBounds (halfSpeedButton.getRight() + sp, top, sw, bh);
    loadButton.setBounds (doubleSpeedButton.getRight() + g, top, fw, bh);
    saveButton.setBounds (loadButton.getRight() + g, top, fw, bh);
    gainSlider.setBounds (W - k - g, top, k, k);
    const int readoutX = saveButton.getRight() + g;
    // The label takes what is left before the gain knob, and shrinks to 0 instead of going
    // negative on a narrow panel.
    timeLabel.setBounds (readoutX, top, std::max (0, gainSlider.getX() - readoutX), bh);
    if (laf != nullptr)
        timeLabel.setFont (laf->getScaledFont());
    // The width makes the waveform end exactly at the knob's left edge: 2g + (W - k - 3g) = W - k
    // - g. A low panel still leaves it a scaled height of 10.
    waveform.setBounds (2 * g, top + bh + q, W - k - 3 * g, std::max (H - top - bh - 2 * q, s (10.0f)));
}
} // namespace qs::gui
