// The vocoder's panel: its readout, dimming and band bars as rules, then over the processor with a
// sung vowel, as a user drives it.
#include <gtest/gtest.h>

#include "dsp/voice/Vocoder.h"
#include "gui/foundation/TextFitting.h"
#include "gui/panels/voice/VocoderComponent.h"
#include "gui/panels/voice/VoicePanelLayouts.h"
#include "gui/panels/voice/VoicePanelRig.h"
#include "gui/panels/voice/VoiceReadouts.h"
#include "support/ImageTools.h"
#include "support/VoiceSignals.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace qs::gui;
using qs::test::Bound;
using qs::test::isDimmed;
using qs::test::PanelCheckRig;

class VocoderPanel : public ::testing::Test
{
public:
    static void SetUpTestSuite() { rig = std::make_unique<PanelCheckRig>(); }
    static void TearDownTestSuite() { rig.reset(); }

protected:
    static std::unique_ptr<PanelCheckRig> rig;
};
std::unique_ptr<PanelCheckRig> VocoderPanel::rig;

double hzOf (int midiNote)
{
    return 440.0 * std::exp2 ((midiNote - 69) / 12.0);
}
} // namespace

TEST (VocoderPanelRules, ReadoutNamesTheNearestNotesHalvesToEven)
{
    using voice::vocoderReadout;
    EXPECT_EQ (vocoderReadout (false, 57.0f, 60.0f), "-");
    EXPECT_EQ (vocoderReadout (true, 57.0f, 60.0f), "A3  > C4");
    EXPECT_EQ (vocoderReadout (true, -1.0f, -1.0f), "-  > noise");
    EXPECT_EQ (vocoderReadout (true, 57.6f, 0.0f), "A#3  > C-1");
    EXPECT_EQ (vocoderReadout (true, std::nanf (""), 60.4f), "-  > C4");
    // An exact half goes to the even note.
    EXPECT_EQ (voice::nearestNote (57.5f), 58);
    EXPECT_EQ (voice::nearestNote (56.5f), 56);
    EXPECT_EQ (voice::nearestNote (-0.4f), 0);
}

TEST (VocoderPanelRules, ModeAndCarrierDecideWhatIsUsed)
{
    struct Case
    {
        int mode, carrier;
        bool bands, carrierControls, detune, chord, noteAndOctave;
    };
    const Case cases[] = {
        {1, 1, true, true, true, false, true},    // Vocoder on the voice
        {1, 3, true, true, true, true, true},     // Vocoder on a chord
        {1, 4, true, true, false, false, false},  // Vocoder on noise
        {2, 2, false, true, true, false, true},   // Talkbox on a note
        {2, 4, false, true, false, false, false}, // Talkbox on noise
        {3, 4, false, false, false, false, true}, // Robot holds Note and Octave whatever the carrier
        {3, 3, false, false, false, false, true},
    };
    for (const auto& c : cases)
    {
        const auto use = voice::vocoderUse (c.mode, c.carrier);
        EXPECT_EQ (use.bandControls, c.bands) << c.mode << " " << c.carrier;
        EXPECT_EQ (use.carrierControls, c.carrierControls) << c.mode << " " << c.carrier;
        EXPECT_EQ (use.detune, c.detune) << c.mode << " " << c.carrier;
        EXPECT_EQ (use.chord, c.chord) << c.mode << " " << c.carrier;
        EXPECT_EQ (use.noteAndOctave, c.noteAndOctave) << c.mode << " " << c.carrier;
    }
}

TEST (VocoderPanelRules, BandBarsShareTheInnerWidthAndRiseWithTheLevel)
{
    std::array<float, 32> full{};
    full.fill (1.0f);
    // 161 x 68 at scale 1: an inner 159 x 66, gaps of 1.
    const auto thirtyTwo = voice::bandBars (161.0f, 68.0f, 1.0f, full.data(), 32);
    ASSERT_EQ (thirtyTwo.size(), 32u);
    EXPECT_FLOAT_EQ (thirtyTwo[0].second.getWidth(), 4.0f);
    EXPECT_FLOAT_EQ (thirtyTwo[31].second.getX(), 1.0f + 31.0f * 5.0f);
    EXPECT_FLOAT_EQ (thirtyTwo[31].second.getRight(), 160.0f);
    const auto eight = voice::bandBars (161.0f, 68.0f, 1.0f, full.data(), 8);
    EXPECT_FLOAT_EQ (eight[0].second.getWidth(), 19.0f);
    EXPECT_EQ (eight[0].second, juce::Rectangle<float> (1.0f, 1.0f, 19.0f, 66.0f));

    // Levels over -60..0 dB: -30 dB fills half; silent bands draw nothing.
    std::array<float, 32> values{};
    values[0] = voice::bandBarValue (std::pow (10.0f, -30.0f / 20.0f));
    values[2] = voice::bandBarValue (0.0f);
    values[3] = voice::bandBarValue (2.0f);
    EXPECT_NEAR (values[0], 0.5f, 1e-5f);
    EXPECT_EQ (values[2], 0.0f);
    EXPECT_EQ (values[3], 1.0f);
    EXPECT_EQ (voice::bandBarValue (1.0e-4f), 0.0f);
    const auto bars = voice::bandBars (161.0f, 68.0f, 1.0f, values.data(), 16);
    ASSERT_EQ (bars.size(), 2u);
    EXPECT_EQ (bars[0].first, 0);
    EXPECT_FLOAT_EQ (bars[0].second.getY(), 1.0f + 33.0f);
    EXPECT_EQ (bars[1].first, 3);
    // At scale 2 the inset and the gaps double with the display.
    const auto two = voice::bandBars (322.0f, 136.0f, 2.0f, full.data(), 32);
    EXPECT_FLOAT_EQ (two[0].second.getWidth(), (318.0f - 62.0f) / 32.0f);
    EXPECT_FLOAT_EQ (two[0].second.getX(), 2.0f);
}

TEST (VocoderPanelRules, LayoutAtScaleOne)
{
    const auto b = layoutVocoder (Scaled (1.0f));
    EXPECT_EQ (b["Bands"], juce::Rectangle<int> (10, 32, 60, 48));
    EXPECT_EQ (b["Octave"], juce::Rectangle<int> (370, 32, 60, 48));
    EXPECT_EQ (b["Mix"], juce::Rectangle<int> (370, 82, 60, 48));
    EXPECT_EQ (b["bands"], juce::Rectangle<int> (434, 32, 161, 68));
    EXPECT_EQ (b["readout"], juce::Rectangle<int> (434, 105, 90, 22));
    const char* boxes[] = {"Mode", "Carrier", "Note", "Chord"};
    const int xs[] = {20, 115, 200, 267};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (b[boxes[i]].getX(), xs[i]) << boxes[i];
    EXPECT_EQ (b["Chord"], juce::Rectangle<int> (267, 105, 75, 22));
}

TEST_F (VocoderPanel, BandDisplayRepaintsOnlyOnARealMoveOrACountChange)
{
    Bound<VocoderComponent, qs::dsp::Vocoder> b (*rig, "vocoder");
    auto& display = b.panel->bandDisplay;
    std::array<float, 32> values{};
    EXPECT_FALSE (display.setLevels (values, 0));
    values[5] = 0.01f;
    EXPECT_FALSE (display.setLevels (values, 0)) << "a move of exactly 0.01 repaints nothing";
    values[5] = 0.02f;
    EXPECT_TRUE (display.setLevels (values, 0));
    EXPECT_TRUE (display.setLevels (values, 16)) << "the count alone repaints";
    EXPECT_FALSE (display.setLevels (values, 16));
}

// Every item of every box, shown in turn, fits its box at both scales.
TEST_F (VocoderPanel, EveryItemFitsItsBoxAtBothScales)
{
    for (const float scale : {1.0f, 2.0f})
    {
        auto built = rig->build (*findPanelRow ("vocoder"), scale);
        auto& p = dynamic_cast<VocoderComponent&> (*built);
        for (auto* box : {&p.modeBox, &p.carrierBox, &p.noteBox, &p.chordBox})
            for (int i = 0; i < box->getNumItems(); ++i)
            {
                box->setSelectedItemIndex (i, juce::dontSendNotification);
                std::vector<juce::String> cut;
                const qs::gui::ScopedDrawnTextObserver observer (
                    [&] (const qs::gui::DrawnText& drawn)
                    {
                        if (!drawn.fits() && drawn.text == box->getText())
                            cut.push_back (drawn.text);
                    });
                qs::test::renderComponent (p);
                EXPECT_TRUE (cut.empty()) << box->getText() << " at scale " << scale;
            }
        PanelCheckRig::destroy (built);
    }
    rig->resetParameters();
}

// A sung A3 through the processor: the readout, the band bars, the dimming and the veil follow
// the effect and its Mode and Carrier, whether the user or automation changes them.
TEST_F (VocoderPanel, FollowsTheSungNoteTheCarrierAndTheModeOverTheProcessor)
{
    Bound<VocoderComponent, qs::dsp::Vocoder> b (*rig, "vocoder");
    ASSERT_NE (b.panel, nullptr);
    ASSERT_NE (b.effect, nullptr);
    auto& p = *b.panel;
    EXPECT_TRUE (p.usesSharedDetection());
    EXPECT_FALSE (p.bands.isModulationSupported() || p.octave.isModulationSupported());
    EXPECT_TRUE (p.release.isModulationSupported());

    // Off: "-", no bars, and the veil over everything below the title bar.
    p.timerCallback();
    EXPECT_EQ (p.getReadoutText(), "-");
    EXPECT_EQ (p.bandDisplay.getCount(), 0);
    {
        const auto image = qs::test::renderComponent (p);
        b.set ("vocEnabled", 1.0f);
        EXPECT_TRUE (p.enableButton.getToggleState());
        EXPECT_GT (qs::test::countDifferingPixels (image, qs::test::renderComponent (p)), 1000);
    }

    // The voice carrier on C (octave 4 is middle C's) in Vocoder mode: the bands light up.
    b.set ("vocCarrier", 1.0f);
    b.set ("vocNote", 0.0f);
    b.set ("vocOctave", 4.0f);
    int mostLit = 0;
    b.render (qs::test::makeVowel (hzOf (57), 48000.0, 48000, 0.3f),
              [&]
              {
                  const auto& v = p.bandDisplay.getValues();
                  mostLit = std::max (
                      mostLit, (int)std::count_if (v.begin(), v.end(), [] (float x) { return x > 0.0f; }));
              });
    EXPECT_EQ (p.getReadoutText(), "A3  > C4");
    EXPECT_EQ (p.bandDisplay.getCount(), 16);
    EXPECT_GE (mostLit, 8);
    EXPECT_FALSE (isDimmed (p, p.detune) || isDimmed (p, p.noteBox) || isDimmed (p, p.bands));
    EXPECT_TRUE (isDimmed (p, p.chordBox));

    // The user picks the noise carrier: the readout ends in "noise" and the synth's controls dim.
    p.carrierBox.setSelectedId (4, juce::sendNotificationSync);
    b.render (qs::test::makeVowel (hzOf (57), 48000.0, 4800, 0.3f), [] {});
    EXPECT_EQ (p.getReadoutText(), "A3  > noise");
    for (auto* control :
         std::initializer_list<juce::Component*>{&p.detune, &p.noteBox, &p.chordBox, &p.octave})
        EXPECT_TRUE (isDimmed (p, *control)) << control->getName();
    EXPECT_FALSE (isDimmed (p, p.unvoiced) || isDimmed (p, p.mix) || isDimmed (p, p.modeBox));

    // Robot by automation: the vocoder's own controls dim, Note and Octave come back.
    b.set ("vocMode", 2.0f);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return isDimmed (p, p.bands); }));
    for (auto* control : std::initializer_list<juce::Component*>{&p.bands, &p.release, &p.formant,
                                                                 &p.bandDisplay, &p.carrierBox, &p.unvoiced,
                                                                 &p.sibilance, &p.detune, &p.chordBox})
        EXPECT_TRUE (isDimmed (p, *control)) << control->getName();
    for (auto* control : std::initializer_list<juce::Component*>{&p.modeBox, &p.noteBox, &p.octave, &p.mix})
        EXPECT_FALSE (isDimmed (p, *control)) << control->getName();
    b.render (qs::test::makeVowel (hzOf (57), 48000.0, 9600, 0.3f), [] {});
    EXPECT_TRUE (p.getReadoutText().endsWith ("  > C4")) << p.getReadoutText();

    // Talkbox: the effect reports no band levels, so the veiled display shows no bars.
    b.set ("vocMode", 1.0f);
    b.render (qs::test::makeVowel (hzOf (57), 48000.0, 9600, 0.3f), [] {});
    EXPECT_TRUE (isDimmed (p, p.bandDisplay));
    const auto& values = p.bandDisplay.getValues();
    EXPECT_TRUE (std::all_of (values.begin(), values.end(), [] (float v) { return v == 0.0f; }));

    // Off again: "-" and the bars gone.
    b.set ("vocEnabled", 0.0f);
    b.render (qs::test::makeVowel (hzOf (57), 48000.0, 960, 0.3f), [] {});
    EXPECT_EQ (p.getReadoutText(), "-");
    EXPECT_EQ (p.bandDisplay.getCount(), 0);
}
