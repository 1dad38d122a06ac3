/*
 * Puts a file player and recorder behind a transport row, a waveform with loop markers and a file
 * label. Transport clicks do not touch the player: they pulse a trigger parameter, and the
 * player's atomics are read back on each clock tick to set lights, speed buttons, time and
 * waveform. Loading, saving and marker moves call or write the player directly. Only the switch
 * and the gain are bound parameters, so the choice of a random file is handled here, next to the
 * controller's randomisation. The clock runs only while the panel is visible, and the player and
 * tree may be null.
 */
#include "gui/panels/test_audio/TestAudioPlayerComponent.h"

#include "gui/foundation/DialogSeam.h"
#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/SaveRecordingChooser.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/PanelTable.h"
#include "gui/panels/framework/TriggerPulse.h"
#include "gui/panels/looper/AdvancedLooperComponent.h"
#include "gui/panels/test_audio/TransportIcons.h"
#include "modulation/qsRandomizationController.h"
#include "state/SettingsManager.h"
#include "test_audio/TestAudioPlayer.h"

#include <cmath>

namespace qs::gui
{
namespace
{
const juce::String ownKey = "audioPlayer";
const char* const audioPatterns = "*.wav;*.aiff;*.aif;*.flac;*.mp3;*.ogg";
} // namespace

// Drops fractions and never rolls over into hours: 125.9 gives "2:05" and 3725 gives "62:05".
// Negative, infinite and NaN input gives "0:00", which also keeps the cast to an integer defined.
juce::String formatMinutesSeconds (double seconds)
{
    const auto s = std::isfinite (seconds) && seconds > 0.0 ? (long long)seconds : 0LL;
    return juce::String (s / 60) + ":" + juce::String (s % 60).paddedLeft ('0', 2);
}

TestAudioPlayerComponent::TestAudioPlayerComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : gainBar (lookAndFeelToUse), waveform (*lookAndFeelToUse), laf (lookAndFeelToUse)
{
    frame.setText ("test audio player");
    frame.setTextLabelPosition (juce::Justification::centred);
    frame.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (frame);

    binding.setRows ({
        ControlRow::enableSwitch (
            enableButton, "Enable the test audio player.\nPlay a loaded audio file through the plugin to "
                          "test it on real material (reference tracks, DIs, samples). Other creative "
                          "uses welcome."),
        ControlRow::bar (gainBar, "Gain", "vol", "Playback volume (-48 to +12 dB)"),
    });
    binding.setUp (this);
    gainBar.setName ("vol");
    // The switch decides whether paintOverChildren() dims the panel, so all of it is repainted.
    enableButton.onClick = [this] { repaint(); };

    addAndMakeVisible (strip);
    strip.setCustomLookAndFeel (laf);
    strip.groupKeys = {ownKey};
    strip.refreshScope();
    // The file is not a bound control, so the strip reports its randomisation here and the file
    // gets its own draw with the same amount.
    strip.setOnRandomised ([this] (float amount) { maybeLoadRandomFile (amount); });

    // Sets up a button that only sends a pulse. It does not toggle itself, as its light must
    // follow what the player really does, including changes that come from the host.
    const auto trigger = [this] (qsTextButton& button, const juce::String& id, const juce::String& tooltip)
    {
        addAndMakeVisible (button);
        button.setClickingTogglesState (false);
        button.setTooltip (tooltip);
        button.onClick = [this, id] { pulseTrigger (id); };
        button.rightClickAtCallback = [this, id] (juce::Point<int> at) { showHostContextMenu (id, at); };
        // Copies the callback set on the line before, so the order matters.
        button.altClickCallback = button.rightClickAtCallback;
    };
    trigger (previousButton, "testPlayerPrevFile", "Load previous audio file from directory");
    trigger (reverseButton, "testPlayerReverse", "Play audio in reverse (toggle)");
    trigger (recordButton, "testPlayerRecord", "Record audio (toggle)");
    trigger (playButton, "testPlayerPlay", "Play audio forward (toggle)");
    trigger (nextButton, "testPlayerNextFile", "Load next audio file from directory");
    trigger (halfSpeedButton, "testPlayerHalfSpeed", "Half speed playback");
    trigger (doubleSpeedButton, "testPlayerDoubleSpeed", "Double speed playback");
    previousButton.setIcon (transport::previousIcon);
    reverseButton.setIcon (transport::reverseIcon);
    recordButton.setIcon (transport::recordIcon);
    playButton.setIcon (transport::playIcon);
    nextButton.setIcon (transport::nextIcon);
    halfSpeedButton.setButtonText ("/2");
    doubleSpeedButton.setButtonText ("x2");

    addAndMakeVisible (loadButton);
    loadButton.setButtonText ("Load");
    loadButton.setTooltip ("Load audio file");
    loadButton.onClick = [this] { chooseAudioFile(); };
    addAndMakeVisible (saveButton);
    saveButton.setButtonText ("Save");
    saveButton.setTooltip ("Save recording to file");
    saveButton.onClick = [this] { saveRecording(); };

    addAndMakeVisible (fileButton);
    fileButton.setButtonText ("No audio loaded");
    fileButton.setTooltip ("Current audio file - right-click to toggle randomization lock");
    fileButton.getProperties().set ("randomizable", true);
    fileButton.setRandomizable (true);
    fileButton.onClick = [this] { chooseAudioFile(); };
    // A right-click locks or unlocks the file against randomise() and maybeLoadRandomFile(). The
    // label refresh passes the new state to the button.
    fileButton.rightClickCallback = [this] (const juce::MouseEvent&)
    {
        fileRandomizable = !fileRandomizable;
        refreshFileLabel();
    };

    addAndMakeVisible (timeLabel);
    timeLabel.setText ("0:00 / 0:00", juce::dontSendNotification);
    timeLabel.setJustificationType (juce::Justification::centredLeft);
    timeLabel.setBorderSize ({});
    timeLabel.setMinimumHorizontalScale (1.0f);

    addAndMakeVisible (waveform);
    // The waveform decides how many columns it needs and the player computes them. A width of zero
    // asks for nothing.
    waveform.onPeaksRequest = [this] (int columns)
    {
        if (player != nullptr && columns > 0)
            player->computePeaks (columns);
    };
    waveform.onStartMarkerMoved = [this] (float x)
    {
        if (player == nullptr)
            return;
        // Keeps the start at 0 or above and at least 0.01 before the end. With the end at 0.5, a
        // drag to 0.7 stops at 0.49.
        player->loopStart = x < 0.0f ? 0.0f : std::min (x, player->loopEnd.load() - 0.01f);
        // Marks the peaks as out of date, which the next tick passes on to the waveform as
        // peaksDirty.
        player->peaksStale = true;
    };
    waveform.onEndMarkerMoved = [this] (float x)
    {
        if (player == nullptr)
            return;
        // The mirror of the start marker: with the start at 0.3, a drag to 0.2 stops at 0.31, and
        // a drag past the right edge stops at 1. As the start handler stays 0.01 below the end,
        // this lower limit does not pass 1 through the two handlers.
        const auto lowest = player->loopStart.load() + 0.01f;
        player->loopEnd = x < lowest ? lowest : std::min (x, 1.0f);
        player->peaksStale = true;
    };
    addAndMakeVisible (meter);

    // The clock is not started here. visibilityChanged() does that once the panel is shown.
    applyThemeColours();
    const Scaled scaled (laf);
    setSize (scaled ((float)designWidth), scaled ((float)designHeight));
}

TestAudioPlayerComponent::~TestAudioPlayerComponent()
{
    // The tick reads the player and many children, so it is stopped before anything is taken
    // apart.
    stopTimer();
    binding.release();
    clearLookAndFeelRecursively (this);
}

juce::StringArray TestAudioPlayerComponent::attachToState (qs::TestAudioPlayer* playerToUse,
                                                           juce::AudioProcessorValueTreeState* state,
                                                           const juce::String&)
{
    // Releasing first allows a second call with other pointers. Player and tree are independent:
    // either may be null, and only a tree can yield missing identifiers.
    binding.release();
    player = playerToUse;
    tree = state;
    juce::StringArray missing;
    if (tree != nullptr)
        missing = binding.bind (*tree, "testPlayer");
    if (player != nullptr)
    {
        // A hidden panel gets no ticks, so the label and the lights are brought up to date right
        // away.
        refreshFileLabel();
        updateTransportButtons();
    }
    return missing;
}

void TestAudioPlayerComponent::visibilityChanged()
{
    // The display refreshes only while the panel is shown.
    if (isVisible())
        start (33, false);
    else
        stopTimer();
}

void TestAudioPlayerComponent::pulseTrigger (const juce::String& id)
{
    // The player listens to the tree and acts on the rising edge within this call.
    pulseTriggerParameter (*this, tree, id);
}

void TestAudioPlayerComponent::showHostContextMenu (const juce::String& id, juce::Point<int> screenPosition)
{
    // The menu needs a parameter to act on, so an id the tree does not know opens nothing.
    if (hostContextMenuCallback && tree != nullptr && tree->getParameter (id) != nullptr)
        hostContextMenuCallback (id, screenPosition);
}

juce::File TestAudioPlayerComponent::startFolder() const
{
    const auto last = qs::SettingsManager::getInstance().getLastAudioPlayerDirectory();
    // The path is tested for being absolute first, because juce::File expects an absolute path. A
    // folder that has since been removed or renamed yields an empty file, so the dialog gets no
    // folder from here.
    if (last.isNotEmpty() && juce::File::isAbsolutePath (last) && juce::File (last).isDirectory())
        return juce::File (last);
    return {};
}

void TestAudioPlayerComponent::chooseAudioFile()
{
    if (player == nullptr)
        return;
    FileChooserRequest request{"Select an audio file...", startFolder(), audioPatterns,
                               juce::FileBrowserComponent::openMode |
                                   juce::FileBrowserComponent::canSelectFiles};
    // The answer may come after the panel has been deleted, so the callback holds a pointer that
    // turns null with it.
    juce::Component::SafePointer<TestAudioPlayerComponent> panel (this);
    getDialogSeam().chooseFile (request,
                                [panel] (const juce::File& chosen)
                                {
                                    if (panel != nullptr)
                                        panel->loadChosen (chosen);
                                });
}

void TestAudioPlayerComponent::loadChosen (const juce::File& chosen)
{
    // An empty file means the dialog was cancelled: the remembered folder and the loaded audio
    // stay as they are.
    if (chosen == juce::File())
        return;
    // Remembered before the player is checked, so the folder is kept even if the player was
    // detached while the dialog was open.
    qs::SettingsManager::getInstance().setLastAudioPlayerDirectory (chosen.getParentDirectory());
    if (player == nullptr)
        return;
    player->loadFile (chosen);
    refreshFileLabel();
}

void TestAudioPlayerComponent::saveRecording()
{
    // With no samples there is nothing to write, and no dialog opens.
    if (player == nullptr || player->getLoadedSamples() <= 0)
        return;
    chooseRecordingFile (*this,
                         {"Save recording as...", startFolder(),
                          [] (const juce::File& folder)
                          { qs::SettingsManager::getInstance().setLastAudioPlayerDirectory (folder); },
                          withWavExtensionAnyCase, [this] (const juce::File& file) { writeChosen (file); }});
}

void TestAudioPlayerComponent::writeChosen (const juce::File& file)
{
    // Checked again because attachToState() may have changed the player since the dialog opened.
    if (player == nullptr)
        return;
    if (const auto written = player->saveAudioToFile (file); written.failed())
    {
        // A failed write must not look like a kept recording.
        showWarningAlert ("Save Failed",
                          "cannot write " + file.getFullPathName() + ": " + written.getErrorMessage(), this);
        return;
    }
    refreshFileLabel();
}

void TestAudioPlayerComponent::refreshFileLabel()
{
    if (player == nullptr)
        return;
    // Recording comes first, so its text shows even when samples are already loaded. The display
    // name is asked for only when there is something loaded.
    const auto text = player->recording.load()          ? juce::String ("Recording...")
                      : player->getLoadedSamples() <= 0 ? juce::String ("Click to load audio")
                                                        : player->getDisplayName();
    fileButton.setButtonText (text);
    fileButton.setRandomizable (fileRandomizable);
}

// Derives three lights from three flags. Play and reverse exclude each other, and a set reverse
// flag lights nothing while playback is stopped. Recording is independent of both.
void TestAudioPlayerComponent::updateTransportButtons()
{
    if (player == nullptr || laf == nullptr)
        return;
    const bool playing = player->playing.load(), backwards = player->reverse.load();
    const std::tuple<qsTextButton*, bool, juce::Colour> lights[] = {
        {&recordButton, player->recording.load(), juce::Colour (0xFFFF0000)},
        {&playButton, playing && !backwards, juce::Colour (0xFF008000)},
        {&reverseButton, playing && backwards, juce::Colour (0xFF0000FF)}};
    for (const auto& [button, on, colour] : lights)
    {
        button->setColour (juce::TextButton::buttonColourId, laf->trackColour);
        // A new colour repaints the button itself; the light only when it changed.
        if (button->iconColourOverride == on && button->highlightIconColour == colour)
            continue;
        button->iconColourOverride = on;
        button->highlightIconColour = colour;
        button->repaint();
    }
}

void TestAudioPlayerComponent::updateSpeedButtons()
{
    if (player == nullptr || laf == nullptr)
        return;
    const auto step = player->speedStep.load();
    // Runs on every tick, so an unchanged step ends here.
    if (step == shownSpeedStep)
        return;
    // Stored before the lookup, so a step without a look is tried once and the buttons keep their
    // last appearance.
    shownSpeedStep = step;
    looper::SpeedLook look{};
    if (!looper::speedLook (step, look))
        return;
    // Turns the look's fill kind into a colour: 2 is the full fill colour, 1 the same at about
    // half opacity (128 of 255), and other kinds the plain track colour.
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

void TestAudioPlayerComponent::applyThemeColours()
{
    if (laf == nullptr)
        return;
    fileButton.setColour (qsFileLabelButton::bodyColourId, laf->trackColour);
    fileButton.setColour (qsFileLabelButton::textColourId, laf->buttonTextColour);
    timeLabel.setColour (juce::Label::textColourId, laf->textColour);
    for (auto* button : {&previousButton, &nextButton})
        button->clearHighlight();
    // This also overwrites the fills that updateSpeedButtons() gave the two speed buttons.
    for (auto* button : {&halfSpeedButton, &doubleSpeedButton, &loadButton, &saveButton})
        button->setColour (juce::TextButton::buttonColourId, laf->trackColour);
    updateTransportButtons();
    // Replaces the remembered step, so the next updateSpeedButtons() that reads a step other than
    // 2 applies the look again in the new theme's colours.
    shownSpeedStep = 2;
    repaint();
}

juce::StringArray TestAudioPlayerComponent::getRandomisationGroups() const
{
    return withOwnGroup ({"global", ownKey});
}

void TestAudioPlayerComponent::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    RandomizableEffectComponent::attach (manager, controller);
    if (manager == nullptr || controller == nullptr)
        return;
    strip.setController (controller);
    strip.groupKeys = {ownKey};
    strip.refreshScope();
    // The bound controls join the randomisation only if attachToState() has already supplied a
    // tree.
    if (tree != nullptr)
        binding.attachRandomisation (*manager, *controller, getRandomisationGroups(),
                                     withOwnGroup ({"global"}));
}

void TestAudioPlayerComponent::setModulationManager (qs::modulation::qsModulationManager* manager)
{
    RandomizableEffectComponent::setModulationManager (manager);
    // The strip has its own pointer, which has to be set beside the base class's.
    strip.modulationManager = manager;
}

void TestAudioPlayerComponent::randomise()
{
    if (randomizationController != nullptr)
        randomizationController->randomize ({ownKey}, 1.0f);
    // Unlike maybeLoadRandomFile() this leaves nothing to chance: a full randomisation loads a
    // random file whenever the label is unlocked and the folder list has entries.
    if (player != nullptr && fileRandomizable && !player->getFolderList().isEmpty())
    {
        player->loadRandomFile();
        refreshFileLabel();
    }
}

void TestAudioPlayerComponent::maybeLoadRandomFile (float amount)
{
    if (player == nullptr || !fileRandomizable)
        return;
    // The 32 random bits are read as unsigned and divided by 2 to the power of 32, which gives a
    // value from 0 up to but not including 1. The division is done in double to keep all the bits.
    const auto draw = (float)((double)(juce::uint32)juce::Random::getSystemRandom().nextInt() / 4294967296.0);
    // Narrowing to float can round a draw up to 1, so it is capped just below. An amount of 1
    // therefore always loads, 0 never does, and 0.25 loads about one time in four.
    if (std::min (draw, 0.99999988f) < juce::jlimit (0.0f, 1.0f, amount))
    {
        player->loadRandomFile();
        refreshFileLabel();
    }
}

void TestAudioPlayerComponent::refreshFromParameters()
{
    // Without a tree there are no defaults to return to, and playback is left alone too.
    if (tree == nullptr)
        return;
    binding.resetToDefaults();
    if (player != nullptr)
    {
        // Playback stops; a recording goes on.
        player->playing = false;
        player->reverse = false;
        updateTransportButtons();
        refreshFileLabel();
    }
}

void TestAudioPlayerComponent::applyTextBoxStyle()
{
    if (laf == nullptr)
        return;
    fileButton.setFont (laf->getScaledFont());
    timeLabel.setFont (laf->getScaledFont());
}

void TestAudioPlayerComponent::paintOverChildren (juce::Graphics& g)
{
    // Painted over the children so that the controls themselves look disabled.
    if (laf != nullptr && !enableButton.getToggleState())
        laf->drawDisabledOverlay (g, getLocalBounds());
}

void TestAudioPlayerComponent::resized()
{
    // The fonts depend on the scale as the bounds do, so they are renewed with every layout.
    applyTextBoxStyle();
    const Scaled t (laf);
    const int W = getWidth(), H = getHeight(), E = t.toggle();
    // P is the step from one transport button to the next and R2 the top of their row. At scale 1
    // they are 30 and 59.
    const int P = t (2.0f) + t (28.0f), R2 = t (35.0f) + t (2.0f) + t (22.0f);
    // X5 is the right edge of the fifth button, 153 at scale 1. R lies 5 left of the gain bar, and
    // C is the width that makes the file button and the waveform end exactly at R.
    const int X5 = t (5.0f) + 4 * P + t (28.0f), R = W - t (10.0f) - t (29.0f) - t (5.0f), C = R - t (5.0f);
    frame.setBounds (getLocalBounds());
    enableButton.setBounds (t (4.0f), t (4.0f), E, E);
    strip.setBounds (E + 2 * t (4.0f), t (4.0f), strip.getPreferredWidth(), strip.getPreferredHeight());
    gainBar.setBounds (W - t (10.0f) - t (29.0f), t (35.0f), t (29.0f), H - t (5.0f) - t (35.0f));
    fileButton.setBounds (t (5.0f), t (35.0f), C, t (22.0f));
    qsTextButton* row[] = {&previousButton, &reverseButton, &recordButton, &playButton, &nextButton};
    for (int i = 0; i < 5; ++i)
        row[i]->setBounds (t (5.0f) + i * P, R2, t (28.0f), t (22.0f));
    halfSpeedButton.setBounds (X5 + t (5.0f), R2, t (28.0f), t (22.0f));
    doubleSpeedButton.setBounds (X5 + t (5.0f) + P, R2, t (28.0f), t (22.0f));
    loadButton.setBounds (X5 + t (5.0f) + P + t (28.0f) + t (5.0f), R2, t (42.0f), t (22.0f));
    saveButton.setBounds (loadButton.getX() + t (42.0f) + t (2.0f), R2, t (42.0f), t (22.0f));
    const int S = saveButton.getX() + t (42.0f) + t (2.0f);
    // The time takes what is left between Save and the gain bar. At scale 1 Save ends at 307 and S
    // is 309, so the panel must be wider than 353. In a narrower one the label keeps its earlier
    // bounds.
    if (R > S)
        timeLabel.setBounds (S + t (4.0f) + t (2.0f), R2 + t (4.0f),
                             std::max (0, R - S - t (2.0f) - t (4.0f)), std::max (0, t (22.0f) - t (4.0f)));
    const int waveY = t (35.0f) + t (2.0f) + t (4.0f) + 2 * t (22.0f);
    // The waveform fills the rest of the height but keeps at least 10 scaled units, so a low panel
    // cannot give it a negative height.
    waveform.setBounds (t (5.0f), waveY, C, std::max (H - t (4.0f) - waveY, t (10.0f)));
    meter.setBounds (SourceLevelMeter::boundsIn (t, getLocalBounds()));
}

void TestAudioPlayerComponent::timerCallback()
{
    if (player == nullptr)
        return;
    updateTransportButtons();
    updateSpeedButtons();
    const bool recording = player->recording.load();
    // Catches names that change without a call from this panel's load code, as when a previous or
    // next pulse loads another file. It also brings the name back after "Recording..." has been
    // shown.
    if (player->getLoadedSamples() > 0 && !recording &&
        player->getDisplayName() != fileButton.getButtonText())
        refreshFileLabel();

    const auto position = player->getPositionSeconds(), length = player->getLengthSeconds();
    // A recording has no final length yet, so only its position is shown, as in "REC 0:07".
    // Otherwise 65.4 of 200 seconds reads "1:05 / 3:20".
    timeLabel.setText (recording ? "REC " + formatMinutesSeconds (position)
                                 : formatMinutesSeconds (position) + " / " + formatMinutesSeconds (length),
                       juce::dontSendNotification);

    auto& w = waveform;
    // The waveform receives the addresses of the player's peak arrays and not copies, so the
    // player must outlive their use.
    w.minPeaks = &player->getPeakMinima();
    w.maxPeaks = &player->getPeakMaxima();
    w.peaksWidth = player->getPeakColumns();
    w.peaksDirty = player->peaksStale.load();
    w.loopStart = player->loopStart.load();
    w.loopEnd = player->loopEnd.load();
    // One playhead serves both fields, and the flags below tell the waveform which of them counts.
    w.playFraction = w.recordFraction = player->getLoopPlayhead();
    const bool playing = player->playing.load(), backwards = player->reverse.load();
    // Means playing forwards only, so it is never true together with isReversed.
    w.isPlaying = playing && !backwards;
    w.isRecording = recording;
    w.isReversed = playing && backwards;
    w.hasAudio = player->getLoadedSamples() > 0;
    w.lengthSeconds = length;
    w.loadProgress = player->getLoadProgress();
    // Called after all fields are set, so that the comparison sees one complete state.
    w.repaintIfChanged();

    meter.tick (*player);
}

std::unique_ptr<RandomizableEffectComponent> makeTestPlayerPanel (const PanelContext& context,
                                                                  const PanelRow& row)
{
    auto panel = std::make_unique<TestAudioPlayerComponent> (context.lookAndFeel);
    panel->setGroupName (row.group);
    // Without parameters the player is not handed over either, and the tick then returns at once.
    if (context.services.parameters != nullptr)
        panel->attachToState (context.services.testPlayer, context.services.parameters);
    panel->applyTextBoxStyle();
    return panel;
}
} // namespace qs::gui
