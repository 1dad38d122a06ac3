// The advanced looper panel bound to a real looper and the product tree, driven as a user drives it:
// buttons, the slot strip, the save choice and the dialogs, answered through the dialog seam.
#include <gtest/gtest.h>

#include "dsp/modulation_space/AdvancedLooper.h"
#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/looper/AdvancedLooperComponent.h"
#include "state/SettingsManager.h"
#include "support/EffectTestRegistry.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeHolder.h"
#include "support/ParameterValueLog.h"
#include "support/ScriptedDialogs.h"
#include "support/WavFiles.h"

#include <cmath>
#include <limits>

namespace
{
using qs::gui::AdvancedLooperComponent;
namespace looper = qs::gui::looper;

constexpr double rate = 48000.0;

struct LooperRig
{
    explicit LooperRig (float scale = 1.0f, double seconds = 4.0)
    {
        laf.uiScale = scale;
        looper.setLoopSeconds (seconds);
        looper.setState (&holder.tree());
        looper.prepare (rate, 512);
        panel = std::make_unique<AdvancedLooperComponent> (&laf);
        panel->setLookAndFeel (&laf);
        panel->attachToState (&looper, &holder.tree());
    }

    float value (const juce::String& id) { return holder.tree().getRawParameterValue (id)->load(); }
    void run (int n, float level)
    {
        std::vector<float> left ((size_t)n, level), right ((size_t)n, level);
        for (int s = 0; s < n; s += 512)
            looper.processStereo (left.data() + s, right.data() + s, std::min (512, n - s));
    }
    // A press of a command button, and the message loop until its pulse is over.
    void press (qsTextButton& button, const juce::String& id);
    // Records n samples into the current slot through the record button.
    void recordSlot (int n, float level)
    {
        press (panel->recordButton, "advLoopRecord");
        run (n, level);
        press (panel->recordButton, "advLoopRecord");
    }
    // The user picks an item of the save choice (the popup's answer).
    void pickSave (int id)
    {
        panel->saveOptions.applyPopupPick (id, panel->saveOptions.getSelectedId());
        qs::test::pumpMessagesFor (20);
    }
    juce::Point<float> slotCentre (int slot) const
    {
        const auto strip = panel->getSlotStrip();
        const int d = (int)(16.0f * laf.uiScale), pitch = d + (int)(3.0f * laf.uiScale);
        return {(float)(strip.getX() + slot * pitch + d / 2), (float)strip.getCentreY()};
    }
    void click (juce::Point<float> at)
    {
        panel->mouseDown (qs::test::mouseEventAt (*panel, at, qs::test::leftButton));
    }

    qs::test::ParameterTreeHolder holder{qs::test::productLayout()};
    qs::dsp::AdvancedLooper looper;
    qsCustomLookAndFeel laf;
    std::unique_ptr<AdvancedLooperComponent> panel;
};

using ValueLog = qs::test::ParameterValueLog;

void LooperRig::press (qsTextButton& button, const juce::String& id)
{
    ValueLog log (*holder.tree().getParameter (id));
    button.triggerClick();
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return log.values.size() >= 2; })) << id;
}

struct WavFacts
{
    bool ok = false;
    int bits = 0, channels = 0;
    juce::int64 length = 0;
    double sampleRate = 0.0;
};

WavFacts readFacts (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return {};
    return {true, (int)reader->bitsPerSample, (int)reader->numChannels, reader->lengthInSamples,
            reader->sampleRate};
}
} // namespace

TEST (AdvancedLooperTexts, FormatTimeAndTimeLabel)
{
    const std::pair<double, const char*> times[] = {{75.9, "1:15"},
                                                    {3600.0, "60:00"},
                                                    {59.9, "0:59"},
                                                    {0.0, "0:00"},
                                                    {-3.0, "0:00"},
                                                    {9.99, "0:09"},
                                                    {std::numeric_limits<double>::quiet_NaN(), "0:00"},
                                                    {std::numeric_limits<double>::infinity(), "0:00"}};
    for (const auto& [seconds, text] : times)
        EXPECT_EQ (AdvancedLooperComponent::formatTime (seconds), text) << seconds;

    struct Label
    {
        bool recording;
        double record, play, length, sampleRate;
        const char* text;
    };
    const Label labels[] = {
        {true, 65.0 * rate, 0.0, 0.0, rate, "REC 1:05"},
        {false, 0.0, 59.9 * rate, 120.0 * rate, rate, "0:59 / 2:00"},
        {false, 0.0, 0.0, 0.0, rate, "0:00 / 0:00"},
        // Before preparation the rate is 0: nothing is divided by it.
        {false, 0.0, 1000.0, 48000.0, 0.0, "0:00 / 0:00"},
        {true, 48000.0, 0.0, 0.0, 0.0, "REC 0:00"},
        {false, 0.0, 1000.0, 48000.0, std::numeric_limits<double>::quiet_NaN(), "0:00 / 0:00"},
        {false, 0.0, 1.0e300, 1.0e300, 1.0e-300, "0:00 / 0:00"}, // a time too long to be finite
    };
    for (const auto& l : labels)
        EXPECT_EQ (looper::timeText (l.recording, l.record, l.play, l.length, l.sampleRate), l.text)
            << l.text;

    // The waveform's duration follows the same rule.
    EXPECT_EQ (looper::secondsOf (96000.0, rate), 2.0);
    EXPECT_EQ (looper::secondsOf (96000.0, 0.0), 0.0);
    EXPECT_EQ (looper::secondsOf (1.0e300, 1.0e-300), 0.0);
}

TEST (AdvancedLooperTexts, CombinedSlotStatePrecedence)
{
    const std::pair<std::array<int, 6>, int> table[] = {
        {{2, 0, 0, 1, 0, 0}, 1}, // recording before playing
        {{0, 3, 0, 0, 2, 0}, 2}, // forward before reversed, whatever their order
        {{0, 2, 0, 3, 0, 0}, 2}, {{3, 0, 3, 0, 0, 0}, 3}, {{0, 0, 0, 0, 0, 0}, 0}, {{0, 0, 0, 0, 0, 1}, 1},
    };
    for (const auto& [states, combined] : table)
        EXPECT_EQ (looper::combinedSlotState (states), combined);
}

TEST (AdvancedLooperTexts, SpeedButtonsFollowTheTable)
{
    struct Row
    {
        const char *half, *twice;
        int halfFill, twiceFill;
    };
    const Row rows[] = {
        {"/4", "/2", 2, 0}, {"/2", "x1", 1, 0}, {"/2", "x2", 0, 0}, {"x1", "x2", 0, 1}, {"x2", "x4", 0, 2}};
    for (int step = 0; step < 5; ++step)
    {
        looper::SpeedLook look{};
        ASSERT_TRUE (looper::speedLook (step, look));
        EXPECT_STREQ (look.halfText, rows[step].half) << step;
        EXPECT_STREQ (look.doubleText, rows[step].twice) << step;
        EXPECT_EQ (look.halfFill, rows[step].halfFill) << step;
        EXPECT_EQ (look.doubleFill, rows[step].twiceFill) << step;
    }
    looper::SpeedLook untouched{"a", 0, "b", 0};
    EXPECT_FALSE (looper::speedLook (5, untouched));
    EXPECT_FALSE (looper::speedLook (-1, untouched));
    EXPECT_STREQ (untouched.halfText, "a");
}

TEST (AdvancedLooperTexts, SlotHitTesting)
{
    // Pitch 19 at scale 1 and 38 at scale 2; the 2-pixel margin left of the strip is slot 0.
    const std::tuple<float, int, int> table[] = {
        {1.0f, -2, 0}, {1.0f, -1, 0},  {1.0f, 0, 0},    {1.0f, 18, 0},   {1.0f, 19, 1},
        {1.0f, 94, 4}, {1.0f, 95, 5},  {1.0f, 113, 5},  {1.0f, 114, -1}, {2.0f, 37, 0},
        {2.0f, 38, 1}, {2.0f, 227, 5}, {2.0f, 228, -1}, {1.5f, 27, 0},   {1.5f, 28, 1}};
    for (const auto& [scale, dx, slot] : table)
        EXPECT_EQ (looper::slotAt (100 + dx, 100, scale), slot) << scale << " " << dx;
}

// A press sets the command to 1 with the host told, and the message loop brings it back to 0; the
// looper acts on the rising edge.
TEST (AdvancedLooperPanel, CommandPressIsAPulse)
{
    LooperRig rig;
    auto* record = rig.holder.tree().getParameter ("advLoopRecord");
    ValueLog log (*record);
    rig.panel->recordButton.triggerClick();
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return log.values.size() >= 2; }));
    EXPECT_EQ (log.values, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ (rig.looper.getSlotState (0), 1) << "recording";

    rig.panel->triggerCommand ("advLoopRecord");
    EXPECT_EQ (rig.value ("advLoopRecord"), 1.0f);
    qs::test::pumpMessagesFor (20);
    EXPECT_EQ (rig.value ("advLoopRecord"), 0.0f);
    EXPECT_EQ (rig.looper.getSlotState (0), 0) << "the second press stopped it";

    rig.panel->triggerCommand ("noSuchCommand"); // nothing, no crash
    qs::test::pumpMessagesFor (10);
}

// The posted reset holds the panel weakly and finds the parameter by its identifier when it runs.
TEST (AdvancedLooperPanel, PulseEndsQuietlyWhenThePanelOrTreeIsGone)
{
    LooperRig rig;
    rig.panel->triggerCommand ("advLoopPlay");
    rig.panel.reset();
    qs::test::pumpMessagesFor (20);
    EXPECT_EQ (rig.value ("advLoopPlay"), 1.0f) << "a panel that is gone resets nothing";

    LooperRig other;
    other.panel->triggerCommand ("advLoopReverse");
    other.panel->attachToState (nullptr, nullptr);
    qs::test::pumpMessagesFor (20);
    EXPECT_EQ (other.value ("advLoopReverse"), 1.0f) << "no tree: nothing to reset";
}

TEST (AdvancedLooperPanel, TickShowsTimeSpeedAndTheReturnSwitch)
{
    LooperRig rig (1.0f, 70.0);
    rig.panel->setSize (625, 110);
    rig.press (rig.panel->recordButton, "advLoopRecord");
    rig.run ((int)(65.2 * rate), 0.25f);
    rig.panel->timerCallback();
    EXPECT_EQ (rig.panel->timeLabel.getText(), "REC 1:05");
    EXPECT_EQ (rig.panel->recordButton.findColour (juce::TextButton::buttonColourId),
               juce::Colour (0xffff0000));
    rig.press (rig.panel->recordButton, "advLoopRecord");
    rig.panel->timerCallback();
    EXPECT_EQ (rig.panel->timeLabel.getText(), "0:00 / 1:05");
    EXPECT_EQ (rig.panel->recordButton.findColour (juce::TextButton::buttonColourId), rig.laf.trackColour);

    // Speed steps 2 -> 0 -> 4 through the two buttons; the texts and backgrounds follow the table.
    const auto half = rig.laf.fillColour.withAlpha ((juce::uint8)0x80);
    struct Step
    {
        qsTextButton* button;
        const char* id;
        const char *halfText, *twiceText;
        juce::Colour halfColour, twiceColour;
    };
    const Step steps[] = {
        {&rig.panel->halfSpeedButton, "advLoopHalfSpeed", "/2", "x1", half, rig.laf.trackColour},
        {&rig.panel->halfSpeedButton, "advLoopHalfSpeed", "/4", "/2", rig.laf.fillColour,
         rig.laf.trackColour},
        {&rig.panel->halfSpeedButton, "advLoopHalfSpeed", "/4", "/2", rig.laf.fillColour,
         rig.laf.trackColour},
        {&rig.panel->doubleSpeedButton, "advLoopDoubleSpeed", "/2", "x1", half, rig.laf.trackColour},
        {&rig.panel->doubleSpeedButton, "advLoopDoubleSpeed", "/2", "x2", rig.laf.trackColour,
         rig.laf.trackColour},
        {&rig.panel->doubleSpeedButton, "advLoopDoubleSpeed", "x1", "x2", rig.laf.trackColour, half},
        {&rig.panel->doubleSpeedButton, "advLoopDoubleSpeed", "x2", "x4", rig.laf.trackColour,
         rig.laf.fillColour},
        {&rig.panel->doubleSpeedButton, "advLoopDoubleSpeed", "x2", "x4", rig.laf.trackColour,
         rig.laf.fillColour},
    };
    for (const auto& s : steps)
    {
        rig.press (*s.button, s.id);
        rig.panel->timerCallback();
        const auto at =
            juce::String (s.id) + " to " + juce::String (rig.looper.getSlot (0).loop.speedIndex.load());
        EXPECT_EQ (rig.panel->halfSpeedButton.getButtonText(), s.halfText) << at;
        EXPECT_EQ (rig.panel->doubleSpeedButton.getButtonText(), s.twiceText) << at;
        EXPECT_EQ (rig.panel->halfSpeedButton.findColour (juce::TextButton::buttonColourId), s.halfColour)
            << at;
        EXPECT_EQ (rig.panel->doubleSpeedButton.findColour (juce::TextButton::buttonColourId), s.twiceColour)
            << at;
    }

    // The return switch flips the current slot's flag; the tick shows it.
    rig.panel->returnButton.triggerClick();
    qs::test::pumpMessagesFor (20);
    EXPECT_TRUE (rig.looper.getSlotReturn (0));
    rig.panel->timerCallback();
    EXPECT_EQ (rig.panel->returnButton.findColour (juce::TextButton::buttonColourId), rig.laf.fillColour);
}

TEST (AdvancedLooperPanel, StripSelectsOnlyUpToTheFirstEmptySlot)
{
    for (const float scale : {1.0f, 2.0f})
    {
        LooperRig rig (scale);
        rig.panel->setSize ((int)(625 * scale), (int)(110 * scale));
        rig.recordSlot (4800, 0.5f);
        const auto strip = rig.panel->getSlotStrip();
        ASSERT_FALSE (strip.isEmpty());

        rig.click (rig.slotCentre (1));
        EXPECT_EQ (rig.looper.getCurrentSlot(), 1) << "slot 1 is the first empty slot";
        rig.click (rig.slotCentre (3));
        EXPECT_EQ (rig.looper.getCurrentSlot(), 1) << "slot 2 is empty: slot 3 is refused";
        rig.click ({(float)strip.getX() - 1.0f, (float)strip.getCentreY()});
        EXPECT_EQ (rig.looper.getCurrentSlot(), 0) << "1 pixel left of the first ring";

        rig.panel->mouseMove (qs::test::mouseEventAt (*rig.panel, rig.slotCentre (5), {}));
        EXPECT_EQ (rig.panel->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        rig.panel->mouseMove (qs::test::mouseEventAt (
            *rig.panel, {(float)strip.getRight() + 3.0f, (float)strip.getCentreY()}, {}));
        EXPECT_EQ (rig.panel->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
        rig.click ({(float)strip.getRight() + 3.0f, (float)strip.getCentreY()});
        EXPECT_EQ (rig.looper.getCurrentSlot(), 0);

        // The slot gain dial follows the current slot on the next tick.
        rig.click (rig.slotCentre (1));
        rig.holder.setValue ("advLoopGain1", -12.0f);
        rig.panel->timerCallback();
        EXPECT_NEAR (rig.panel->slotGainSlider.getValue(), -12.0, 1e-3) << scale;
    }
}

// The drawn ring of a recorded slot is in "randomizableColour"; the current slot's centre is filled.
TEST (AdvancedLooperPanel, StripDrawsRecordedAndCurrentSlots)
{
    LooperRig rig;
    rig.panel->setSize (625, 110);
    rig.recordSlot (4800, 0.5f);
    const auto image = qs::test::renderComponent (*rig.panel);
    const auto ringOf = [&] (int slot)
    {
        const auto c = rig.slotCentre (slot);
        // The ring's band runs 6.5 px from the centre (radius 6.25, thickness 3.5).
        return image.getPixelAt ((int)c.x + 6, (int)c.y);
    };
    EXPECT_EQ (ringOf (0), rig.laf.randomizableColour);
    EXPECT_EQ (ringOf (1), rig.laf.trackColour);
    const auto centre = rig.slotCentre (0);
    EXPECT_EQ (image.getPixelAt ((int)centre.x, (int)centre.y), rig.laf.fillColour);
}

// Each save choice's text fits the box at both scales, and the time label holds the longest time a
// slot can reach (under 10 minutes).
TEST (AdvancedLooperPanel, EverySaveChoiceAndTimeFitsItsBox)
{
    for (const float scale : {1.0f, 2.0f})
        for (int id = 1; id <= 3; ++id)
        {
            LooperRig rig (scale);
            rig.panel->setSize ((int)(625 * scale), (int)(110 * scale));
            rig.panel->saveOptions.setSelectedId (id, juce::dontSendNotification);
            rig.panel->timeLabel.setText (id == 1 ? "9:59 / 9:59" : "REC 9:59", juce::dontSendNotification);
            std::vector<qs::gui::DrawnText> cut;
            {
                const qs::gui::ScopedDrawnTextObserver observer (
                    [&] (const qs::gui::DrawnText& drawn)
                    {
                        if (!drawn.fits())
                            cut.push_back (drawn);
                    });
                qs::test::renderComponent (*rig.panel);
            }
            for (const auto& drawn : cut)
                ADD_FAILURE() << drawn.text << " needs " << drawn.width << " px in " << drawn.area.getWidth()
                              << " at scale " << scale;
        }
}

// Slots 0 and 2 recorded: "save all" writes slot_1.wav and slot_3.wav, 24-bit, two channels, each
// as long as its slot, and nothing else; success is reported only when every recorded slot was written.
TEST (AdvancedLooperFiles, SaveAllWritesEveryRecordedSlotAndReportsOnlyAFullSave)
{
    qs::test::ScriptedDialogs dialogs;
    qs::test::ScratchFolder scratch;
    LooperRig rig;
    rig.panel->setSize (625, 110);
    rig.recordSlot (4800, 0.5f);
    rig.click (rig.slotCentre (1));
    rig.recordSlot (2400, 0.25f);
    rig.click (rig.slotCentre (2));
    rig.recordSlot (7200, 0.75f);
    ASSERT_EQ (rig.looper.getCurrentSlot(), 2);
    rig.looper.clearSlot (1);

    rig.pickSave (2);
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.title, "Save All Slots - Choose Directory");
    ASSERT_TRUE (dialogs.answerChooser (scratch.get()));
    ASSERT_EQ (dialogs.alerts.size(), 1u) << "no file existed: no replace question";
    EXPECT_EQ (dialogs.alerts.front().request.title, "Success");
    EXPECT_EQ (dialogs.alerts.front().request.message, "All slots saved successfully.");
    dialogs.answerAlert (0);
    EXPECT_EQ (qs::SettingsManager::getInstance().getLastLooperDirectory(), scratch.get().getFullPathName());

    const auto one = readFacts (scratch.file ("slot_1.wav")), three = readFacts (scratch.file ("slot_3.wav"));
    ASSERT_TRUE (one.ok && three.ok);
    EXPECT_EQ (one.bits, 24);
    EXPECT_EQ (one.channels, 2);
    EXPECT_EQ (one.length, 4800);
    EXPECT_EQ (one.sampleRate, rate);
    EXPECT_EQ (three.length, 7200);
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);

    // Choosing "save all" again runs it again; now both files exist, so the user is asked once.
    rig.pickSave (2);
    ASSERT_TRUE (dialogs.answerChooser (scratch.get()));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_TRUE (dialogs.alerts.front().request.message.contains ("slot_1.wav"));
    EXPECT_TRUE (dialogs.alerts.front().request.message.contains ("slot_3.wav"));
    dialogs.answerAlert (1); // Cancel
    EXPECT_TRUE (dialogs.alerts.empty());

    // One of the two slot files cannot be written (a folder of that name is in the way): the save
    // failed, though the other file was written.
    qs::test::ScratchFolder blocked;
    blocked.file ("slot_3.wav").createDirectory();
    blocked.file ("slot_3.wav").getChildFile ("keep").replaceWithText ("x");
    rig.pickSave (2);
    ASSERT_TRUE (dialogs.answerChooser (blocked.get()));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Save Failed");
    EXPECT_EQ (dialogs.alerts.front().request.message, "Could not save slots.");
    EXPECT_EQ (dialogs.alerts.front().request.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE (readFacts (blocked.file ("slot_1.wav")).ok);
}

TEST (AdvancedLooperFiles, SaveCurrentForcesWavAndAsksAboutAFileTheDialogDidNotConfirm)
{
    qs::test::ScriptedDialogs dialogs;
    qs::test::ScratchFolder scratch;
    LooperRig rig;
    rig.panel->setSize (625, 110);

    rig.pickSave (1);
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "No Recording");
    EXPECT_EQ (dialogs.alerts.front().request.message, "Active slot has no recorded audio.");
    EXPECT_TRUE (dialogs.choosers.empty());
    dialogs.answerAlert (0);

    rig.recordSlot (4800, 0.5f);
    rig.pickSave (1); // already selected: runs again
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.title, "Save Current Slot");
    EXPECT_EQ (dialogs.choosers.front().request.patterns, "*.wav");
    ASSERT_TRUE (dialogs.answerChooser (scratch.file ("take")));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.message, "Slot 1 saved successfully.");
    dialogs.answerAlert (0);
    const auto take = readFacts (scratch.file ("take.wav"));
    EXPECT_TRUE (take.ok && take.bits == 24 && take.channels == 2 && take.length == 4800);

    // take.mp3 is written as take.wav, which exists: the dialog confirmed take.mp3 only, so ask.
    rig.pickSave (1);
    ASSERT_TRUE (dialogs.answerChooser (scratch.file ("take.mp3")));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Replace?");
    dialogs.answerAlert (0);
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Success");
    dialogs.answerAlert (0);
    EXPECT_FALSE (scratch.file ("take.mp3").exists());

    // "save all mixed": one two-channel file as long as the longest slot.
    rig.pickSave (3);
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.title, "Save All Mixed");
    ASSERT_TRUE (dialogs.answerChooser (scratch.file ("mix.wav")));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.message, "Mixed audio saved successfully.");
    const auto mix = readFacts (scratch.file ("mix.wav"));
    EXPECT_TRUE (mix.ok && mix.bits == 24 && mix.channels == 2 && mix.length == 4800);
}

TEST (AdvancedLooperFiles, LoadIntoTheCurrentSlotAndClearAll)
{
    qs::test::ScriptedDialogs dialogs;
    qs::test::ScratchFolder scratch;
    LooperRig rig;
    rig.panel->setSize (625, 110);
    juce::AudioBuffer<float> audio (1, 3000);
    audio.clear();
    audio.setSample (0, 10, 0.5f);
    ASSERT_TRUE (qs::test::writeWav (scratch.file ("in.wav"), audio, rate));

    rig.panel->loadButton.triggerClick();
    qs::test::pumpMessagesFor (20);
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.patterns, "*.wav;*.mp3;*.aif;*.aiff;*.flac");
    ASSERT_TRUE (dialogs.answerChooser (scratch.file ("in.wav")));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.message, "Audio file loaded into slot 1.");
    dialogs.answerAlert (0);
    EXPECT_EQ (rig.looper.getSlot (0).loop.loopLength, 3000);

    rig.panel->loadButton.triggerClick();
    qs::test::pumpMessagesFor (20);
    ASSERT_TRUE (dialogs.answerChooser (scratch.get())); // a folder
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Load Failed");
    EXPECT_EQ (dialogs.alerts.front().request.message, "Could not load audio file.");
    dialogs.answerAlert (0);

    rig.click (rig.slotCentre (1));
    ASSERT_EQ (rig.looper.getCurrentSlot(), 1);
    rig.panel->clearButton.triggerClick();
    qs::test::pumpMessagesFor (20);
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_EQ (dialogs.alerts.front().request.title, "Clear all looper slots?");
    dialogs.answerAlert (1); // Cancel
    EXPECT_EQ (rig.looper.getSlot (0).loop.loopLength, 3000);

    rig.panel->clearButton.triggerClick();
    qs::test::pumpMessagesFor (20);
    dialogs.answerAlert (0); // Clear all
    EXPECT_EQ (rig.looper.getSlot (0).loop.loopLength, 0);
    EXPECT_EQ (rig.looper.getCurrentSlot(), 0);
}
