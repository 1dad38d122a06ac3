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

#include <algorithm>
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
    // n samples of a 2 kHz sine at an amplitude: every column of the strip spans whole periods.
    // A swell (0 to 1) lets the amplitude rise and fall twice a second.
    void runSine (int n, float amplitude, float swell = 0.0f)
    {
        std::vector<float> left ((size_t)n), right ((size_t)n);
        const double pi = juce::MathConstants<double>::pi;
        for (int i = 0; i < n; ++i)
        {
            const double envelope = 1.0 - swell * (1.0 - std::abs (std::sin (2.0 * pi * i / rate)));
            left[(size_t)i] = right[(size_t)i] =
                amplitude * (float)(envelope * std::sin (2.0 * pi * 2000.0 * i / rate));
        }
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
    void recordSineSlot (int n, float amplitude, float swell = 0.0f)
    {
        press (panel->recordButton, "advLoopRecord");
        runSine (n, amplitude, swell);
        press (panel->recordButton, "advLoopRecord");
    }
    // A tick, a paint (in which the strip asks for the peaks of its width), a tick that hands the
    // peaks over, and the picture of the panel.
    juce::Image showWaveform()
    {
        panel->timerCallback();
        qs::test::renderComponent (*panel);
        panel->timerCallback();
        return qs::test::renderComponent (*panel);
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

TEST (AdvancedLooperPanel, WaveformFillsTheBottomLeftAtBothScales)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> bounds;
    };
    // 2 u(5) from the left, u(4) under the second row, ending u(5) left of the slot gain dial and
    // u(4) above the bottom edge.
    for (const auto& c : {Case{1.0f, {10, 61, 480, 45}}, Case{2.0f, {20, 122, 960, 90}}})
    {
        LooperRig rig (c.scale);
        rig.panel->setSize ((int)(625 * c.scale), (int)(110 * c.scale));
        EXPECT_EQ (rig.panel->waveform.getBounds(), c.bounds) << c.scale;
        EXPECT_EQ (rig.panel->waveform.getRight() + (int)(5 * c.scale), rig.panel->slotGainSlider.getX());
    }
}

// The peak columns of a recorded slot show in the picture; an empty slot shows the bare strip.
TEST (AdvancedLooperPanel, ARecordedSlotShowsItsPeaksInTheStrip)
{
    LooperRig rig;
    rig.panel->setSize (625, 110);
    rig.recordSineSlot (24000, 0.5f);
    auto image = rig.showWaveform();
    const auto& strip = rig.panel->waveform;
    const auto& loop = rig.looper.getSlot (0).loop;
    ASSERT_EQ (loop.overviewColumns, strip.getWidth());
    EXPECT_NEAR (*std::max_element (loop.overviewMax.begin(), loop.overviewMax.end()), 0.5f, 0.01f);

    // A column from about a quarter to three quarters of the height, in a strip of one colour.
    const int x = strip.getX() + strip.getWidth() / 3, mid = strip.getY() + strip.getHeight() / 2;
    const auto background = image.getPixelAt (x, strip.getY() + 2);
    EXPECT_EQ (background, image.getPixelAt (x, strip.getBottom() - 4));
    const auto column = image.getPixelAt (x, mid - strip.getHeight() / 5);
    EXPECT_NE (column, background);
    EXPECT_EQ (image.getPixelAt (x, mid + strip.getHeight() / 5), column);

    // Outside the marked region the column fades toward the background.
    const auto distance = [&] (juce::Colour a)
    {
        return std::abs (a.getRed() - background.getRed()) + std::abs (a.getGreen() - background.getGreen()) +
               std::abs (a.getBlue() - background.getBlue());
    };
    rig.looper.setSlotRegion (0, 0.5f, 1.0f);
    image = rig.showWaveform();
    const auto faint = image.getPixelAt (x, mid - strip.getHeight() / 5);
    EXPECT_GT (distance (faint), 0);
    EXPECT_LT (distance (faint), distance (column));

    // The empty slot 1 shows no columns.
    rig.click (rig.slotCentre (1));
    ASSERT_EQ (rig.looper.getCurrentSlot(), 1);
    image = rig.showWaveform();
    EXPECT_EQ (image.getPixelAt (x, mid - strip.getHeight() / 5), image.getPixelAt (x, strip.getY() + 2));
}

// The markers move the current slot's loop points (never another slot's), 0.01 apart at least.
TEST (AdvancedLooperPanel, DraggingTheLoopMarkersWritesTheCurrentSlotsLoopPoints)
{
    LooperRig rig;
    rig.panel->setSize (625, 110);
    rig.recordSineSlot (24000, 0.5f);
    rig.click (rig.slotCentre (1));
    rig.recordSineSlot (24000, 0.5f);
    ASSERT_EQ (rig.looper.getCurrentSlot(), 1);
    rig.showWaveform();
    auto& strip = rig.panel->waveform;
    const auto& slot0 = rig.looper.getSlot (0).loop;
    const auto& slot1 = rig.looper.getSlot (1).loop;
    ASSERT_FALSE (slot1.overviewOutdated.load());
    const float w = (float)strip.getWidth();

    qs::test::dragThrough (strip, {2.0f, 10.0f}, {{w * 0.3f, 10.0f}, {w * 0.5f, 10.0f}});
    EXPECT_NEAR (slot1.regionStart.load(), 0.5f, 0.005f);
    EXPECT_TRUE (slot1.overviewOutdated.load()) << "moving a loop point marks the peaks stale";
    EXPECT_EQ (slot0.regionStart.load(), 0.0f);
    rig.panel->timerCallback(); // the marker returns with the display update
    EXPECT_NEAR (strip.loopStart, 0.5f, 0.005f);

    // The end marker stops 0.01 after the start marker.
    qs::test::dragThrough (strip, {w - 1.0f, 10.0f}, {{0.0f, 10.0f}});
    EXPECT_NEAR (slot1.regionEnd.load(), slot1.regionStart.load() + 0.01f, 1e-5f);
    rig.panel->timerCallback();

    // Both markers within reach: the start marker is grabbed and stops 0.01 before the end.
    qs::test::dragThrough (strip, {strip.loopEnd * w, 10.0f}, {{w - 1.0f, 10.0f}});
    EXPECT_NEAR (slot1.regionStart.load(), slot1.regionEnd.load() - 0.01f, 1e-5f);
    EXPECT_EQ (slot0.regionStart.load(), 0.0f);
    EXPECT_EQ (slot0.regionEnd.load(), 1.0f);

    // Without a looper the markers write nothing (and nothing breaks).
    LooperRig unbound;
    unbound.panel->attachToState (nullptr, &unbound.holder.tree());
    unbound.panel->waveform.onStartMarkerMoved (0.5f);
    unbound.panel->waveform.onPeaksRequest (100);
    EXPECT_EQ (unbound.looper.getSlot (0).loop.regionStart.load(), 0.0f);
}

TEST (AdvancedLooperPanel, WaveformFollowsTheCurrentSlotsTransport)
{
    LooperRig rig;
    rig.panel->setSize (625, 110);
    auto& strip = rig.panel->waveform;
    rig.press (rig.panel->recordButton, "advLoopRecord");
    rig.runSine (4800, 0.5f);
    rig.panel->timerCallback();
    EXPECT_TRUE (strip.isRecording);
    EXPECT_FALSE (strip.isPlaying || strip.isReversed);
    EXPECT_GT (strip.recordFraction, 0.0f);
    EXPECT_EQ (strip.recordFraction, rig.looper.getSlotPlayPosition (0));
    rig.press (rig.panel->recordButton, "advLoopRecord");

    rig.press (rig.panel->reverseButton, "advLoopReverse");
    rig.run (1000, 0.0f);
    rig.panel->timerCallback();
    EXPECT_TRUE (strip.isReversed);
    EXPECT_FALSE (strip.isPlaying || strip.isRecording);
    EXPECT_TRUE (strip.hasAudio);
    EXPECT_NEAR (strip.lengthSeconds, 4800.0 / rate, 1e-9);
    EXPECT_EQ (strip.loadProgress, 1.0f);
    EXPECT_GT (strip.playFraction, 0.0f);
    EXPECT_EQ (strip.minPeaks, &rig.looper.getSlot (0).loop.overviewMin);

    // The empty slot 1 holds nothing to show or drag.
    rig.click (rig.slotCentre (1));
    rig.panel->timerCallback();
    EXPECT_FALSE (strip.hasAudio || strip.isReversed);
    EXPECT_EQ (strip.lengthSeconds, 0.0);
    EXPECT_EQ (strip.minPeaks, &rig.looper.getSlot (1).loop.overviewMin);
    strip.mouseDown (qs::test::mouseEventAt (strip, {1.0f, 5.0f}, qs::test::leftButton));
    EXPECT_EQ (strip.dragTarget, 0);
}

// Pictures of a recorded slot playing a marked part of itself, for the gallery.
TEST (AdvancedLooperPanel, GalleryRecordedSlotPlaying)
{
    for (const float scale : {1.0f, 2.0f})
    {
        LooperRig rig (scale, 4.0);
        rig.panel->setSize ((int)(625 * scale), (int)(110 * scale));
        rig.recordSineSlot (96000, 0.9f, 0.85f);
        rig.looper.setSlotRegion (0, 0.1f, 0.85f);
        rig.press (rig.panel->playButton, "advLoopPlay");
        rig.run (30000, 0.0f);
        rig.panel->playButton.setState (juce::Button::buttonNormal);
        rig.panel->recordButton.setState (juce::Button::buttonNormal);
        const auto image = rig.showWaveform();
        // The play line stands in the marked region where the slot plays.
        const auto& strip = rig.panel->waveform;
        const int w = strip.getWidth(), startX = (int)((float)w * 0.1f), endX = (int)((float)w * 0.85f);
        EXPECT_GT (strip.playFraction, 0.1f);
        const int playX = startX + (int)((float)(endX - startX) * strip.playFraction);
        EXPECT_EQ (image.getPixelAt (strip.getX() + playX, strip.getY() + strip.getHeight() / 4),
                   rig.laf.fillColour)
            << scale;
        const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                              .getParentDirectory()
                              .getParentDirectory()
                              .getChildFile ("gallery/panels/advancedLooper-playing@" +
                                             juce::String ((int)scale) + "x.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat().writeImageToStream (image, out);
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
    EXPECT_EQ (dialogs.alerts.front().request.message, "Could not save slots: slot_3.wav: it is a folder.");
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
