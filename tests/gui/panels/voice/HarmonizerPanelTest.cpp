// The harmonizer's panel: the interval texts and the readout as rules, the layout, and over the
// processor a held C4 in C major, whose readout names the notes the voices sing.
#include <gtest/gtest.h>

#include "dsp/voice/Harmonizer.h"
#include "gui/panels/voice/HarmonizerComponent.h"
#include "gui/panels/voice/VoicePanelLayouts.h"
#include "gui/panels/voice/VoicePanelRig.h"
#include "gui/panels/voice/VoiceReadouts.h"
#include "support/ImageTools.h"
#include "support/SignalMeasures.h"
#include "support/VoiceSignals.h"

#include <cmath>

namespace
{
using namespace qs::gui;
using qs::test::Bound;
using qs::test::PanelCheckRig;

class HarmonizerPanel : public ::testing::Test
{
public:
    static void SetUpTestSuite() { rig = std::make_unique<PanelCheckRig>(); }
    static void TearDownTestSuite() { rig.reset(); }

protected:
    static std::unique_ptr<PanelCheckRig> rig;
};
std::unique_ptr<PanelCheckRig> HarmonizerPanel::rig;

double hzOf (int midiNote)
{
    return 440.0 * std::exp2 ((midiNote - 69) / 12.0);
}

// Types a text into a bar's value field as a user does, then reads the bar's value.
double typeInto (VerticalBar& bar, const juce::String& text)
{
    bar.getValueLabel().setText (text, juce::sendNotificationSync);
    return bar.getValue();
}
} // namespace

TEST (HarmonizerPanelRules, ReadoutLines)
{
    const std::array<float, 4> levels{0.7f, 0.6f, 0.5f, 0.0f};
    struct Case
    {
        bool on;
        float pitch;
        int scaleNote;
        std::array<int, 4> notes;
        const char* text;
    };
    const Case cases[] = {
        {true, 57.12f, 57, {60, 64, 67, 72}, "In A3 +12c\n1 C4  2 E4\n3 G4  4 -"},
        {true, 57.4f, 57, {60, 64, 67, 72}, "In A3 +40c\n1 C4  2 E4\n3 G4  4 -"},
        {true, 56.8f, 57, {60, 64, 67, 72}, "In A3 -20c\n1 C4  2 E4\n3 G4  4 -"},
        {true, 57.0f, 57, {60, 64, 67, 72}, "In A3 0c\n1 C4  2 E4\n3 G4  4 -"},
        // No pitch, or no scale note: the voices still read their notes.
        {true, -1.0f, 57, {60, -1, 67, 72}, "In -\n1 C4  2 -\n3 G4  4 -"},
        {true, 57.0f, -1, {60, 64, 67, 72}, "In -\n1 C4  2 E4\n3 G4  4 -"},
        {false, 57.0f, 57, {60, 64, 67, 72}, "In -\n1 -  2 -\n3 -  4 -"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (voice::harmonizerReadout (c.on, c.pitch, c.scaleNote, c.notes, levels), c.text) << c.text;
}

TEST (HarmonizerPanelRules, LayoutWrapsTheReadoutIntoASecondColumnWhenTheBoxIsLow)
{
    const auto tall = layoutHarmonizer (Scaled (1.0f), 135, 30, 14.0f, 1);
    EXPECT_EQ (tall["combo0"], juce::Rectangle<int> (10, 40, 100, 22));
    EXPECT_EQ (tall["readout"], juce::Rectangle<int> (10, 67, 100, 44));
    const int frames[] = {115, 217, 319, 421};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (tall["frame" + juce::String (k)], juce::Rectangle<int> (frames[k], 30, 97, 100)) << k;
    EXPECT_EQ (tall["Voice2Level"], juce::Rectangle<int> (217 + 5 + 29, 50, 29, 75));
    EXPECT_EQ (tall["Correction"].getX(), 523);
    EXPECT_EQ (tall["Wet"].getRight(), 754);

    // 100 high: the readout (40 + 44) would end below 95, so it opens a column; all moves 105 right.
    const auto low = layoutHarmonizer (Scaled (1.0f), 100, 30, 14.0f, 1);
    EXPECT_EQ (low["readout"], juce::Rectangle<int> (115, 40, 100, 44));
    EXPECT_EQ (low["frame0"].getX(), 220);
    EXPECT_EQ (low["Wet"].getRight(), 754 + 105);

    // At scale 2 the lengths double (the readout's height follows the font).
    const auto two = layoutHarmonizer (Scaled (2.0f), 270, 60, 28.0f, 1);
    EXPECT_EQ (two["frame3"], juce::Rectangle<int> (842, 60, 194, 200));
    EXPECT_EQ (two["readout"], juce::Rectangle<int> (20, 134, 200, 88));
}

// The unit of the interval bars follows the mode from anywhere within a tick, and typed texts
// keep their leading number.
TEST_F (HarmonizerPanel, IntervalBarsCountInTheModesUnitAndReadTypedNumbers)
{
    Bound<HarmonizerComponent, qs::dsp::Harmonizer> b (*rig, "harmonizer");
    ASSERT_NE (b.panel, nullptr);
    auto& p = *b.panel;
    auto& interval = *p.voices[0].interval;
    EXPECT_FALSE (interval.isModulationSupported());
    EXPECT_TRUE (p.voices[0].level->isModulationSupported());
    EXPECT_EQ (interval.getTextFromValue (interval.getValue()), "+2 deg");
    EXPECT_EQ (interval.getTextFromValue (0.0), "0 deg");
    EXPECT_EQ (interval.getTextFromValue (-12.0), "-12 deg");

    b.set ("harmMode", 1.0f);
    p.timerCallback();
    EXPECT_EQ (p.getIntervalUnit(), 1);
    for (auto& bars : p.voices)
        EXPECT_TRUE (bars.interval->getTextFromValue (bars.interval->getValue()).endsWith (" st"));
    b.set ("harmVoice4Interval", 7.0f);
    EXPECT_EQ (p.voices[3].interval->getTextFromValue (p.voices[3].interval->getValue()), "+7 st");
    b.set ("harmMode", 0.0f);
    p.timerCallback();
    EXPECT_EQ (interval.getTextFromValue (-3.0), "-3 deg");

    const std::pair<const char*, double> typed[] = {
        {"+4 deg", 4.0}, {"abc", 0.0}, {"2-1", 2.0}, {"-12", -12.0}};
    for (const auto& [text, value] : typed)
    {
        EXPECT_EQ (typeInto (interval, text), value) << text;
        EXPECT_EQ (rig->parameter ("harmVoice1Interval")
                       ->convertFrom0to1 (rig->parameter ("harmVoice1Interval")->getValue()),
                   (float)value)
            << text;
    }
}

// A held C4 in C major through the processor: voice 1 two degrees up sings E4 and voice 2 four
// degrees up G4; the readout names them, and the output holds them.
TEST_F (HarmonizerPanel, ReadoutNamesTheVoicesTheEffectSingsForAHeldC4InCMajor)
{
    Bound<HarmonizerComponent, qs::dsp::Harmonizer> b (*rig, "harmonizer");
    ASSERT_NE (b.effect, nullptr);
    auto& p = *b.panel;
    EXPECT_TRUE (p.usesSharedDetection());
    p.timerCallback();
    EXPECT_EQ (p.getReadoutText(), "In -\n1 -  2 -\n3 -  4 -");

    b.set ("pitchKey", 0.0f);
    b.set ("pitchScale", 1.0f);
    b.set ("harmEnabled", 1.0f);
    b.set ("harmHumanize", 0.0f);
    b.set ("harmCorrection", 1.0f);
    b.set ("harmFormant", 0.0f);
    b.set ("harmDry", 0.0f);
    // Voice 1 alone first, so that the output's pitch is its note.
    b.set ("harmVoice2Level", 0.0f);
    const auto sung = qs::test::makeVowel (hzOf (60), 48000.0, 48000, 0.3f);
    b.render (sung, [&] {});
    const auto text = p.getReadoutText();
    EXPECT_TRUE (text.startsWith ("In C4 ")) << text;
    EXPECT_TRUE (text.endsWith ("\n1 E4  2 -\n3 -  4 -")) << text;
    {
        // Half a second more of the held note: the output's pitch is voice 1's.
        std::vector<float> left;
        juce::AudioBuffer<float> block (2, 480);
        juce::MidiBuffer midi;
        for (size_t start = 0; start + 480 <= 24000; start += 480)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, sung.data() + start, 480);
            rig->processor().processBlock (block, midi);
            left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + 480);
        }
        const double found =
            qs::test::dominantFrequency (left.data(), (int)left.size(), 48000.0, hzOf (62), hzOf (66));
        EXPECT_NEAR (qs::test::centsBetween (found, hzOf (64)), 0.0, 10.0) << found << " Hz";
    }

    // Voice 2 back at its level, voice 3 three degrees down: G4 and G3.
    b.set ("harmVoice2Level", 0.6f);
    b.set ("harmVoice3Level", 0.5f);
    b.render (std::vector<float> (sung.begin(), sung.begin() + 24000), [] {});
    EXPECT_TRUE (p.getReadoutText().endsWith ("\n1 E4  2 G4\n3 G3  4 -")) << p.getReadoutText();

    // Off: every line reads "-", and the panel is veiled.
    const auto on = qs::test::renderComponent (p);
    b.set ("harmEnabled", 0.0f);
    b.render (std::vector<float> (sung.begin(), sung.begin() + 960), [] {});
    EXPECT_EQ (p.getReadoutText(), "In -\n1 -  2 -\n3 -  4 -");
    EXPECT_GT (qs::test::countDifferingPixels (on, qs::test::renderComponent (p)), 1000);
}
