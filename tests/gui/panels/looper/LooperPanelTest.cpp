// The simple looper's panel and its waveform strip, driven as a user drives them.
#include <gtest/gtest.h>

#include "dsp/modulation_space/Looper.h"
#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/looper/LooperComponent.h"
#include "state/SettingsManager.h"
#include "support/EffectTestRegistry.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ParameterValueLog.h"
#include "support/ScriptedDialogs.h"
#include "support/TemporaryHome.h"
#include "support/WavFiles.h"

#include <cmath>

namespace
{
using qs::gui::LooperComponent;
using qs::gui::LooperWaveformComponent;

using ValueLog = qs::test::ParameterValueLog;

// Binds one looper and its panel to the same parameter tree, so a click reaches the looper through
// its parameter. Audio moves only when a test calls recordSine or silence, which makes positions
// and lengths repeatable.
struct LooperRig
{
    explicit LooperRig (float scale = 1.0f)
    {
        laf.uiScale = scale;
        // The longest take in these tests is about 1.5 s, so none of them fills the 2 s set here.
        looper.setLoopSeconds (2.0);
        looper.setState (&holder.tree());
        looper.prepare (48000.0, 512);
        panel = std::make_unique<LooperComponent> (&laf);
        panel->attachToLooper (&looper, &holder.tree());
        panel->applyTextBoxStyle();
        panel->setLookAndFeel (&laf);
    }
    // The body runs before any member is destroyed, so the panel and its children let go of laf
    // while both still exist.
    ~LooperRig()
    {
        if (panel != nullptr)
            qs::gui::clearLookAndFeelRecursively (panel.get());
    }

    void press (juce::Button& button)
    {
        // triggerClick only posts the click as a message. Without the pumping that follows, the
        // button's action would not have run when press returns.
        button.triggerClick();
        qs::test::pumpMessagesFor (5); // the click, then the pulse's return to 0
    }
    // A second of a 0.5 sine recorded, then the looper stopped.
    void recordSine (double seconds = 1.0, bool pressRecord = true)
    {
        // With pressRecord false the block loop extends the take already running; another press
        // would act on the record button again.
        if (pressRecord)
            press (panel->recordButton);
        std::vector<float> left (256), right (256);
        int t = 0;
        // The integer division drops the last partial block: 1.0 s gives 48000 / 256 = 187 blocks,
        // or 47872 samples, slightly less than a second. The time texts checked below depend on
        // this.
        for (int block = 0; block < (int)(seconds * 48000.0) / 256; ++block)
        {
            for (int i = 0; i < 256; ++i, ++t)
                left[(size_t)i] = right[(size_t)i] = 0.5f * std::sin (0.01f * (float)t);
            looper.processStereo (left.data(), right.data(), 256);
        }
    }
    // Zero input moves a playing loop on by 256 samples a block, so 20 blocks are 5120 samples,
    // about 0.11 s.
    void silence (int blocks)
    {
        std::vector<float> left (256, 0.0f), right (256, 0.0f);
        for (int b = 0; b < blocks; ++b)
            looper.processStereo (left.data(), right.data(), 256);
    }

    // Members are destroyed in reverse order. The panel holds pointers to the tree, laf and
    // looper, so it must stay declared after all three.
    qs::test::ParameterTreeHolder holder{qs::test::productLayout()};
    qsCustomLookAndFeel laf;
    qs::dsp::Looper looper;
    std::unique_ptr<LooperComponent> panel;
};

// Climbs from the executable's folder to the one above it: for build/bin/tests the result is
// build/gallery/panels/ plus the name.
juce::File galleryFile (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("gallery/panels/" + name);
}

void writePng (const juce::Image& image, const juce::String& name)
{
    const auto file = galleryFile (name);
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an image from an earlier run would
    // otherwise stay in front of the new one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // A fatal assertion returns from this helper only, which is why it must return void; the
    // calling test carries on.
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

// Times are cut to whole seconds, negative ones read as zero, and minutes run past 59 instead of
// turning into hours: 3725 = 62 * 60 + 5 gives "62:05".
TEST (LooperPanel, TimeTextsAndSpeedButtons)
{
    const std::pair<double, const char*> times[] = {
        {0.0, "0:00"}, {59.9, "0:59"}, {60.0, "1:00"}, {-3.0, "0:00"}, {3725.0, "62:05"}};
    for (const auto& [seconds, text] : times)
        EXPECT_EQ (LooperComponent::formatTime (seconds), text) << seconds;

    LooperRig rig;
    auto& p = *rig.panel;
    struct Case
    {
        int presses; // > 0 double speed, < 0 half speed, from x1
        const char *half, *doubles;
        juce::Colour halfColour, doubleColour;
    };
    const auto fill = rig.laf.fillColour, half = rig.laf.fillColour.withAlpha ((juce::uint8)128),
               track = rig.laf.trackColour;
    // Away from x1, the button on the side moved to shows the current speed and the other shows
    // one step back. Its colour is the half-transparent fill one step away and the full fill at
    // two. The row with -3 equals the one with -2 because /4 is the lowest speed.
    const Case cases[] = {{0, "/2", "x2", track, track}, {-1, "/2", "x1", half, track},
                          {-2, "/4", "/2", fill, track}, {-3, "/4", "/2", fill, track},
                          {1, "x1", "x2", track, half},  {2, "x2", "x4", track, fill}};
    for (const auto& c : cases)
    {
        rig.looper.speedUp();
        rig.looper.speedUp();
        rig.looper.speedDown();
        rig.looper.speedDown(); // back to x1 whatever the case before did
        // Index 2 is x1. Each pass moves one step towards it from either side, so from index 0 it
        // calls speedUp twice and ends.
        while (rig.looper.getSpeedIndex() != 2)
            rig.looper.getSpeedIndex() < 2 ? rig.looper.speedUp() : rig.looper.speedDown();
        for (int i = 0; i < std::abs (c.presses); ++i)
            rig.press (c.presses > 0 ? p.doubleSpeedButton : p.halfSpeedButton);
        // The tests call the timer callback by hand, so the panel is checked right after a known
        // refresh.
        p.timerCallback();
        EXPECT_EQ (p.halfSpeedButton.getButtonText(), c.half) << c.presses;
        EXPECT_EQ (p.doubleSpeedButton.getButtonText(), c.doubles) << c.presses;
        EXPECT_EQ (p.halfSpeedButton.findColour (juce::TextButton::buttonColourId), c.halfColour)
            << c.presses;
        EXPECT_EQ (p.doubleSpeedButton.findColour (juce::TextButton::buttonColourId), c.doubleColour)
            << c.presses;
    }
}

TEST (LooperPanel, APressIsAPulseAndTheReadoutFollowsTheLoop)
{
    LooperRig rig;
    auto& p = *rig.panel;
    EXPECT_EQ (p.timeLabel.getText(), "0:00 / 0:00");
    // The log has to be attached before the press in recordSine, or it would miss the pulse.
    ValueLog log (*rig.holder.tree().getParameter ("looperRecord"));
    rig.recordSine (1.0);
    // The exact list matters: a second pulse, or a value that never returned to 0, would change
    // it.
    EXPECT_EQ (log.values, std::vector<float> ({1.0f, 0.0f}));
    p.timerCallback();
    // 47872 samples are 0.997 s, which still reads as 0 whole seconds.
    EXPECT_EQ (p.timeLabel.getText(), "REC 0:00");
    EXPECT_EQ (p.recordButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFFFF0000));
    EXPECT_TRUE (p.waveform.isRecording);
    // While recording, the fraction is measured against the full capacity, since the loop's final
    // length is not yet known.
    EXPECT_NEAR (p.waveform.recordFraction,
                 (float)rig.looper.getRecordCount() / (float)rig.looper.getCapacity(), 1e-6f);
    // Adds 93 blocks to the same take: 47872 + 23808 = 71680 samples, about 1.49 s, hence "0:01"
    // and roughly three quarters of the 2 s.
    rig.recordSine (0.5, false);
    p.timerCallback();
    EXPECT_EQ (p.timeLabel.getText(), "REC 0:01");
    EXPECT_GT (p.waveform.recordFraction, 0.5f);

    // Play: the strip shows the region and the head within it.
    rig.press (p.playButton);
    rig.silence (20);
    p.timerCallback();
    EXPECT_TRUE (p.waveform.isPlaying);
    EXPECT_TRUE (p.waveform.hasAudio);
    EXPECT_EQ (p.playButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF008000));
    EXPECT_TRUE (p.timeLabel.getText().endsWith (" / 0:01")) << p.timeLabel.getText();
    EXPECT_NEAR (p.waveform.lengthSeconds, rig.looper.getLoopLength() / 48000.0, 1e-9);

    // A theme change recolours at once, also while playing.
    rig.laf.trackColour = juce::Colour (0xFF123456);
    // No timer callback comes between the new colour and the checks, so this call alone must
    // recolour. Play keeps its green because the loop is playing, while the idle record button
    // takes the new track colour.
    p.applyThemeColours();
    EXPECT_EQ (p.playButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF008000));
    EXPECT_EQ (p.recordButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF123456));
}

TEST (LooperPanel, StripDrawsThePeaksAndDragsTheMarkersWithinLimits)
{
    LooperRig rig;
    auto& p = *rig.panel;
    rig.recordSine (1.0);
    rig.press (p.recordButton); // stop
    rig.press (p.playButton);
    rig.silence (4);
    p.setSize (520, 110);
    p.resized();
    p.timerCallback();
    auto& strip = p.waveform;
    // The order render, tick, render matters: the first paint makes the width known, and the image
    // kept for the pixel check is the second one.
    qs::test::renderComponent (strip); // asks for the peaks of its width
    p.timerCallback();
    const auto image = qs::test::renderComponent (strip);
    // The peaks were asked for the strip's width and follow the 0.5 sine.
    ASSERT_EQ (rig.looper.getLoop().overviewColumns, strip.getWidth());
    EXPECT_NEAR (
        *std::max_element (rig.looper.getLoop().overviewMax.begin(), rig.looper.getLoop().overviewMax.end()),
        0.5f, 0.01f);
    p.timerCallback();
    EXPECT_EQ (strip.peaksWidth, strip.getWidth());
    // A column inside the region is drawn, from about a quarter to three quarters of the height.
    const int x = strip.getWidth() / 3, h = strip.getHeight();
    // The upper row sits at three tenths of the height, inside the drawn wave, and row 1 lies
    // above it. With h = 40 the first is row 20 - 8 = 12.
    EXPECT_NE (image.getPixelAt (x, h / 2 - h / 5), image.getPixelAt (x, 1));

    // The start marker cannot pass the end marker minus 0.01; the end marker likewise.
    const float w = (float)strip.getWidth();
    // The start marker stands at the left edge at first, so a press at x = 2 is close enough to
    // grab it.
    qs::test::dragThrough (strip, {2.0f, 10.0f}, {{w * 0.5f, 10.0f}});
    EXPECT_NEAR (rig.looper.getLoop().regionStart.load(), 0.5f, 0.01f);
    p.timerCallback(); // the moved marker returns with the display update
    // Pressed, moved and released in separate steps, so that isDragging can be checked in the
    // middle of the drag.
    strip.mouseDown (qs::test::mouseEventAt (strip, {w * 0.5f, 10.0f}, qs::test::leftButton));
    EXPECT_TRUE (strip.isDragging);
    strip.mouseDrag (qs::test::mouseEventAt (strip, {w - 1.0f, 10.0f}, qs::test::leftButton, 1, true));
    // The end marker is still at 1.0, so the start stops at 1.0 - 0.01 although the mouse goes
    // further.
    EXPECT_NEAR (rig.looper.getLoop().regionStart.load(), 0.99f, 1e-4f);
    // The drag's time label shows while dragging.
    EXPECT_EQ (LooperWaveformComponent::formatDragTime (62.345), "1:02.34");
    // A 40 wide label starting at 98 would run out of a strip 100 wide, so it is moved back to 100
    // - 40 = 60.
    EXPECT_EQ (LooperWaveformComponent::labelX (100, 0.98f, 40), 60);
    // Here the label is wider than the strip: 30 - 40 would be negative, and the position is held
    // at 0.
    EXPECT_EQ (LooperWaveformComponent::labelX (30, 0.5f, 40), 0);
    strip.mouseUp (qs::test::mouseEventAt (strip, {w - 1.0f, 10.0f}, qs::test::leftButton));
    EXPECT_FALSE (strip.isDragging);

    p.timerCallback();
    qs::test::dragThrough (strip, {w - 1.0f, 10.0f}, {{0.0f, 10.0f}}); // both within reach: start grabbed
    p.timerCallback();
    // The start marker has been dragged away to the left, so only the end marker, target 2, is
    // within reach here.
    strip.mouseDown (qs::test::mouseEventAt (strip, {w - 2.0f, 10.0f}, qs::test::leftButton));
    EXPECT_EQ (strip.dragTarget, 2);
    strip.mouseDrag (qs::test::mouseEventAt (strip, {0.0f, 10.0f}, qs::test::leftButton, 1, true));
    EXPECT_NEAR (rig.looper.getLoop().regionEnd.load(), rig.looper.getLoop().regionStart.load() + 0.01f,
                 1e-4f);
    strip.mouseUp (qs::test::mouseEventAt (strip, {0.0f, 10.0f}, qs::test::leftButton));

    // Without audio the markers do not move.
    LooperRig empty;
    empty.panel->timerCallback();
    empty.panel->waveform.setSize (200, 40);
    // The press lands where a start marker at 0 would be grabbed; target 0 means that nothing was.
    empty.panel->waveform.mouseDown (
        qs::test::mouseEventAt (empty.panel->waveform, {1.0f, 5.0f}, qs::test::leftButton));
    EXPECT_EQ (empty.panel->waveform.dragTarget, 0);
}

// Answering a scripted dialog removes it from its list, so each size of 1 counts just the newest
// one and shows that no extra question came up.
TEST (LooperPanel, SaveAddsTheExtensionAndAsksBeforeReplacing)
{
    qs::test::ScriptedDialogs dialogs;
    qs::test::ScratchFolder folder;
    {
        LooperRig unbound;
        // Never attached to a looper: saving must explain itself with an alert, and loading must
        // not even open a chooser.
        LooperComponent panel (&unbound.laf);
        panel.saveRecording();
        ASSERT_EQ (dialogs.alerts.size(), 1u);
        EXPECT_EQ (dialogs.alerts.front().request.title, "No Recording");
        dialogs.answerAlert (0);
        panel.loadAudioFile();
        EXPECT_TRUE (dialogs.choosers.empty());
    }
    LooperRig rig;
    rig.recordSine (0.5);
    rig.press (rig.panel->recordButton);

    rig.panel->saveRecording();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.title, "Save Recording");
    EXPECT_EQ (dialogs.choosers.front().request.patterns, "*.wav");
    // The chosen name has no extension and "take.wav" does not exist yet, so the save goes through
    // without a question.
    dialogs.answerChooser (folder.file ("take"));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Success");
    dialogs.answerAlert (0);
    ASSERT_TRUE (folder.file ("take.wav").existsAsFile());
    EXPECT_EQ (qs::test::readWav (folder.file ("take.wav")).samples.getNumSamples(),
               rig.looper.getLoopLength());

    // "take.WAV" becomes the existing "take.wav": asked first; Cancel writes nothing.
    const auto before = folder.file ("take.wav").getLastModificationTime();
    rig.panel->saveRecording();
    dialogs.answerChooser (folder.file ("take.WAV"));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Replace?");
    // Button 1 is Cancel in this question. The empty alert list then shows that no success was
    // reported either.
    dialogs.answerAlert (1);
    EXPECT_TRUE (dialogs.alerts.empty());
    EXPECT_EQ (folder.file ("take.wav").getLastModificationTime(), before);

    // A name ending in ".wav" that the dialog confirmed is not asked about again.
    rig.panel->saveRecording();
    dialogs.answerChooser (folder.file ("take.wav"));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Success");
    dialogs.answerAlert (0);
}

#if !defined(_WIN32)
// Without a Documents folder the dialog opens in the home folder: a missing folder would reach it
// as a file name ("Documents"), which Save would write at once.
TEST (LooperPanel, TheSaveDialogStartsInAFolderThatExists)
{
    qs::test::ScratchFolder home;
    const qs::test::ScopedHome scopedHome (home.get().getFullPathName().toStdString());
    ASSERT_FALSE (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).exists());
    qs::test::ScriptedDialogs dialogs;
    auto& store = qs::SettingsManager::getInstance();
    // The settings store is a singleton shared with other tests, so its folder is kept here and
    // put back at the end.
    const juce::File last (store.getLastLooperDirectory());
    // With a remembered folder cleared, the panel has to pick the starting folder itself.
    store.setLastLooperDirectory (juce::File());
    LooperRig rig;
    rig.recordSine (0.5);
    rig.press (rig.panel->recordButton);
    rig.panel->saveRecording();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    const auto start = dialogs.choosers.front().request.initialFileOrFolder;
    EXPECT_TRUE (start.isDirectory()) << start.getFullPathName();
    EXPECT_EQ (start, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    // An empty file is what a cancelled chooser returns, so nothing is saved.
    dialogs.answerChooser (juce::File());
    store.setLastLooperDirectory (last);
}
#endif

TEST (LooperPanel, LoadsWavAndFlacAndReportsFailures)
{
    qs::test::ScriptedDialogs dialogs;
    qs::test::ScratchFolder folder;
    juce::AudioBuffer<float> tone (2, 24000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.25f), tone.setSample (1, i, 0.25f);
    ASSERT_TRUE (qs::test::writeWav (folder.file ("a.wav"), tone, 48000.0));
    {
        // The enclosing block destroys the writer, which finishes and closes the FLAC file before
        // the panel opens it.
        juce::FlacAudioFormat flac;
        auto stream = std::make_unique<juce::FileOutputStream> (folder.file ("b.flac"));
        ASSERT_TRUE (stream->openedOk());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            flac.createWriterFor (stream.get(), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // A writer that was created owns the stream, so the unique_ptr must give it up or it would
        // be deleted twice. On failure the caller still owns it, hence the null check first.
        stream.release();
        // Only half of the tone is written, so the loop length tells which of the two files was
        // loaded.
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, 12000));
    }
    folder.file ("junk.wav").replaceWithText ("not audio");

    LooperRig rig;
    const std::pair<juce::File, int> good[] = {{folder.file ("a.wav"), 24000},
                                               {folder.file ("b.flac"), 12000}};
    for (const auto& [file, length] : good)
    {
        rig.panel->loadAudioFile();
        ASSERT_EQ (dialogs.choosers.size(), 1u);
        EXPECT_EQ (dialogs.choosers.front().request.patterns, "*.wav;*.mp3;*.aif;*.aiff;*.flac");
        dialogs.answerChooser (file);
        ASSERT_EQ (dialogs.alerts.size(), 1u);
        EXPECT_EQ (dialogs.alerts.front().request.title, "Success") << file.getFileName();
        EXPECT_EQ (dialogs.alerts.front().request.message, "Audio file loaded successfully.");
        dialogs.answerAlert (0);
        EXPECT_EQ (rig.looper.getLoopLength(), length) << file.getFileName();
        rig.panel->timerCallback();
        EXPECT_TRUE (rig.panel->waveform.hasAudio);
    }
    // Three ways to fail: contents that are not audio despite the extension, a path that does not
    // exist, and a folder.
    for (const auto& bad : {folder.file ("junk.wav"), folder.file ("missing.wav"), folder.get()})
    {
        rig.panel->loadAudioFile();
        dialogs.answerChooser (bad);
        ASSERT_EQ (dialogs.alerts.size(), 1u);
        EXPECT_EQ (dialogs.alerts.front().request.title, "Load Failed") << bad.getFileName();
        EXPECT_EQ (dialogs.alerts.front().request.message, "Could not load audio file.");
        dialogs.answerAlert (0);
        EXPECT_EQ (rig.looper.getState(), 0);
    }
}

TEST (LooperPanel, GalleryRecordingAndPlaying)
{
    for (const float scale : {1.0f, 2.0f})
    {
        LooperRig rig (scale);
        auto& p = *rig.panel;
        const auto suffix = juce::String ("@") + juce::String ((int)scale) + "x.png";
        rig.recordSine (1.5);
        // A synthetic press leaves the button drawn down (no mouse ever leaves it).
        p.recordButton.setState (juce::Button::buttonNormal);
        p.timerCallback();
        writePng (qs::test::renderComponent (p), "looper-recording" + suffix);
        rig.press (p.playButton);
        // 60 blocks are 15360 samples, which puts the play line about a fifth into the 71936
        // sample take.
        rig.silence (60);
        p.timerCallback();
        p.timerCallback();
        EXPECT_EQ (rig.looper.getState(), 2);
        EXPECT_EQ (p.playButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF008000));
        p.playButton.setState (juce::Button::buttonNormal);
        const auto shot = qs::test::renderComponent (p);
        // Sampled a quarter of the button's height below its centre, away from what is drawn in
        // the middle, so the pixel shows the background colour.
        const auto c =
            p.playButton.getBounds().getCentre() + juce::Point<int> (0, p.playButton.getHeight() / 4);
        EXPECT_EQ (shot.getPixelAt (c.x, c.y), juce::Colour (0xFF008000)) << "the play button shows green";
        writePng (shot, "looper-playing" + suffix);
    }
}

TEST (LooperPanel, RightOrAltClickOpensTheHostMenuOfTheButtonsParameter)
{
    LooperRig rig;
    auto& p = *rig.panel;
    // Through the component, as the framework delivers a press.
    const auto rightPress = [] (juce::Component& b) {
        b.mouseDown (qs::test::mouseEventAt (b, {3.0f, 3.0f}, qs::test::rightButton));
    };
    const auto altPress = [] (juce::Component& b)
    {
        b.mouseDown (qs::test::mouseEventAt (
            b, {3.0f, 3.0f}, qs::test::with (qs::test::leftButton, juce::ModifierKeys::altModifier)));
    };
    rightPress (p.recordButton); // no host callback: nothing

    juce::StringArray asked;
    p.setHostCallback ([&] (juce::RangedAudioParameter* parameter, juce::Point<int>)
                       { asked.add (parameter->getParameterID()); });
    rightPress (p.recordButton);
    altPress (p.halfSpeedButton);
    rightPress (p.reverseButton);
    // Exactly three entries in press order: the first right press, made before a callback was set,
    // left none.
    EXPECT_EQ (asked, juce::StringArray ({"looperRecord", "looperHalfSpeed", "looperReverse"}));
    // No trigger fired by these presses.
    EXPECT_EQ (rig.looper.getState(), 0);

    // Before a tree is bound, nothing.
    LooperComponent unbound (&rig.laf);
    bool called = false;
    unbound.setHostCallback ([&] (juce::RangedAudioParameter*, juce::Point<int>) { called = true; });
    rightPress (unbound.playButton);
    unbound.pulseParameter ("looperPlay");
    EXPECT_FALSE (called);
}
