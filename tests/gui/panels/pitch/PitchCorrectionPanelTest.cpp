// The pitch correction's panel over a real processor: Mono and Poly as the Voice parameter
// switches them, the readout texts, the dimming of Preserve, and a key pressed on the detection
// panel's keyboard moving the note a detuned tone is corrected to.
#include <gtest/gtest.h>

#include "dsp/voice/PitchCorrection.h"
#include "gui/panels/PanelCheckRig.h"
#include "gui/panels/pitch/PitchCorrectionComponent.h"
#include "gui/panels/pitch/PitchDetectionComponent.h"
#include "processor/EffectContextFromProcessor.h"
#include "state/SettingsManager.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"

namespace
{
using namespace qs::gui;
using qs::test::PanelCheckRig;

// Shared rig for the tests below: builds the correction panel, and the detection panel where
// needed, over one processor, and sets parameters as a host would.
class PitchCorrectionPanel : public ::testing::Test
{
protected:
    // Runs before the members are destroyed, so the panels go while the rig still exists, and the
    // parameters are reset only once no panel is listening. Either pointer may be null, as most
    // tests build just one panel.
    ~PitchCorrectionPanel() override
    {
        for (auto* p : {&built, &detection})
            if (*p != nullptr)
                PanelCheckRig::destroy (*p);
        rig.resetParameters();
    }
    // The row must exist, as its pointer is dereferenced. The reference cast throws if the row
    // builds another type. The returned reference lives only as long as the fixture holds that
    // panel.
    PitchCorrectionComponent& build (float scale = 1.0f)
    {
        built = rig.build (*findPanelRow ("pitchCorrection"), scale);
        return dynamic_cast<PitchCorrectionComponent&> (*built);
    }
    // The context is a temporary, so the returned reference is to the effect it points at, not to
    // anything held by the context. A wrong name or type would give a null pointer here.
    qs::dsp::PitchCorrection& effect()
    {
        return *dynamic_cast<qs::dsp::PitchCorrection*> (
            qs::core::makeEffectContext (rig.processor()).effectAt ("pitchCorrection"));
    }
    // Takes a plain value such as 57 or 2 and converts it to the 0 to 1 range that
    // setValueNotifyingHost expects. The short pump lets panel updates sent through the message
    // loop arrive before the caller checks them.
    void set (const juce::String& id, float value)
    {
        auto* p = rig.parameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        qs::test::pumpMessagesFor (5);
    }

    // Declared first and so destroyed last, after the panels built from it.
    PanelCheckRig rig;
    std::unique_ptr<RandomizableEffectComponent> built, detection;
};

TEST_F (PitchCorrectionPanel, VoiceSwitchesTheControlsAndTheReadout)
{
    auto& panel = build();
    EXPECT_TRUE (panel.sharesDetection());
    const std::vector<juce::Component*> monoOnly{&panel.hold,     &panel.transpose, &panel.formant,
                                                 &panel.natural,  &panel.vibRate,   &panel.vibDepth,
                                                 &panel.vibOnset, &panel.engineBox, &panel.midiBox};
    const std::vector<juce::Component*> always{&panel.speed,   &panel.amount,   &panel.mix,
                                               &panel.capture, &panel.voiceBox, &panel.enableButton};
    const std::vector<juce::Component*> own{&panel.keyBox, &panel.scaleBox, &panel.rangeBox,
                                            &panel.detectorBox, &panel.keyboard};
    // Mono is visited twice, so the way back from Poly is checked as well as the way in.
    for (const bool poly : {false, true, false})
    {
        set ("atuneVoice", poly ? 1.0f : 0.0f);
        EXPECT_EQ (panel.isPoly(), poly);
        for (auto* c : monoOnly)
            EXPECT_EQ (c->isVisible(), !poly) << c->getName() << (poly ? " in Poly" : " in Mono");
        for (auto* c : always)
            EXPECT_TRUE (c->isVisible()) << c->getName();
        for (auto* c : own)
            EXPECT_FALSE (c->isVisible()) << c->getName() << " belongs to the detection panel";
        EXPECT_EQ (panel.polyHarmonics.isVisible(), poly);
        EXPECT_EQ (panel.polyLowLimit.isVisible(), poly);
        // In Poly the readout takes the space of the hidden boxes: it spans x 255 to 475, and the
        // engine and MIDI boxes at x 375 to 475 lie inside it.
        if (poly)
            EXPECT_EQ (panel.getReadoutArea(), juce::Rectangle<int> (255, 32, 220, 98));
        else
        {
            // Three rows of 22 with gaps of 5: 32 + 22 + 5 = 59 and 59 + 22 + 5 = 86.
            EXPECT_EQ (panel.engineBox.getBounds(), juce::Rectangle<int> (375, 32, 100, 22));
            EXPECT_EQ (panel.midiBox.getBounds(), juce::Rectangle<int> (375, 59, 100, 22));
            EXPECT_EQ (panel.getReadoutArea(), juce::Rectangle<int> (375, 86, 100, 22));
        }
    }
}

TEST_F (PitchCorrectionPanel, EnginesThatKeepFormantsThemselvesDimPreserve)
{
    auto& panel = build();
    // Looks for the formant control by address in the panel's list of dimmed controls, asked anew
    // on each call.
    const auto dimmed = [&]
    {
        const auto& list = panel.getDimmedControls();
        return std::find (list.begin(), list.end(), &panel.formant) != list.end();
    };
    // The order makes the expected result flip at every step, so a state left over from the
    // previous engine cannot pass.
    const std::pair<float, bool> engines[] = {{1.0f, true}, {0.0f, false}, {2.0f, true}, {3.0f, false}};
    for (const auto& [engine, dims] : engines)
    {
        set ("atuneEngine", engine);
        EXPECT_EQ (dimmed(), dims) << panel.engineBox.getText();
    }
}

TEST_F (PitchCorrectionPanel, MonoLineAndPolyLines)
{
    using P = PitchCorrectionComponent;
    // Pitch in fractional MIDI notes, target note, expected text. 56.8 is 0.2 below 57, hence A3
    // -20c. A pitch of -1 gives a bare dash whatever the target, and a target of -1 puts the dash
    // after the arrow. At 60.5, halfway, the lower note names the line.
    const std::tuple<float, int, const char*> mono[] = {
        {56.8f, 57, "A3 -20c  > A3"}, {-1.0f, 57, "-"},          {60.26f, 62, "C4 +26c  > D4"},
        {60.5f, 60, "C4 +50c  > C4"}, {69.0f, -1, "A4 0c  > -"},
    };
    for (const auto& [pitch, target, text] : mono)
        EXPECT_EQ (P::formatMonoLine (pitch, target), text) << pitch;

    qs::dsp::PolyNoteSnapshot notes;
    // A fresh snapshot holds no notes, and the result is one line with a dash rather than an empty
    // list.
    EXPECT_EQ (P::formatPolyNotes (notes), juce::StringArray ("-"));
    // Note i is sung 0.1 above 60 + i and targets 60 + i, so the first prints as C4 +10c; the
    // third field prints as the second cents figure.
    for (int i = 0; i < 8; ++i)
        notes.notes[(size_t)i] = {60.0f + (float)i + 0.1f, 60 + i, -10.0f};
    // The count decides how many entries are read, not the size of the array.
    notes.count = 8;
    const auto eight = P::formatPolyNotes (notes);
    // At most six lines come out. Eight notes give five of them and a last line that counts the
    // other three.
    ASSERT_EQ (eight.size(), 6);
    EXPECT_EQ (eight[0], "C4 +10c -10c > C4");
    EXPECT_EQ (eight[5], "+3 more");
    // The boundary case: six notes just fit, so the last line is the sixth note, 65.1 or F4 +10c,
    // and not a "more" line. The entries themselves are unchanged.
    notes.count = 6;
    const auto six = P::formatPolyNotes (notes);
    ASSERT_EQ (six.size(), 6);
    EXPECT_EQ (six[5], "F4 +10c -10c > F4");
}

TEST_F (PitchCorrectionPanel, TickShowsWhatTheEffectReports)
{
    auto& panel = build();
    auto& correction = effect();
    set ("atuneEnabled", 1.0f);
    // Written straight into the values the panel reads, and no audio is processed in this test, so
    // nothing overwrites them.
    correction.detectedNoteDisplay.store (56.8f);
    correction.targetNoteDisplay.store (57);
    panel.timerCallback();
    EXPECT_EQ (panel.getReadoutLines(), juce::StringArray ("A3 -20c  > A3"));
    const auto withLine = qs::test::renderComponent (panel);
    qs::test::writeGalleryPng ("panels", withLine, "pitchCorrection-mono-readout@1x.png");

    // The stored pitch is still 56.8, so the dash must come from the switch being off.
    set ("atuneEnabled", 0.0f);
    panel.timerCallback();
    EXPECT_EQ (panel.getReadoutLines(), juce::StringArray ("-")) << "off shows nothing detected";
    // Switched on again before the second picture, so that the two differ by the readout and not
    // by the look of a disabled panel.
    set ("atuneEnabled", 1.0f);
    correction.detectedNoteDisplay.store (-1.0f);
    panel.timerCallback();
    EXPECT_GT (qs::test::countDifferingPixels (withLine, qs::test::renderComponent (panel)), 0)
        << "the line is drawn";
    EXPECT_EQ (panel.getReadoutLines(), juce::StringArray ("-"));

    set ("atuneVoice", 1.0f);
    set ("atuneEnabled", 1.0f);
    panel.timerCallback();
    EXPECT_EQ (panel.getReadoutLines(), juce::StringArray ("-")) << "Poly before any note is heard";
}

TEST_F (PitchCorrectionPanel, AKeyPressedOnTheKeyboardMovesTheNoteATuneLandsOn)
{
    build();
    // The clickable keyboard belongs to the detection panel, so both panels run over the same
    // processor here.
    detection = rig.build (*findPanelRow ("pitchDetection"));
    auto& keyboard = dynamic_cast<PitchDetectionComponent&> (*detection).keyboard;
    set ("atuneEnabled", 1.0f);
    set ("atuneSpeed", 0.0f);
    set ("pitchKey", 0.0f);
    set ("pitchScale", 1.0f); // C major: C# is not in it

    // C# + 30 cents: in C major the nearest note is D.
    constexpr double rate = 48000.0;
    // Note 61.3 is about 282 Hz. In C major it lies 1.3 above C and 0.7 below D, so D wins; once
    // C# is allowed, it is only 0.3 away.
    const double sung = 440.0 * std::pow (2.0, (61.3 - 69.0) / 12.0);
    // Sends 1.5 seconds of the tone through the whole processor in blocks of 480 and returns the
    // output pitch as a fractional MIDI note. Each call reads the scale as the parameters stand at
    // that moment.
    const auto landsOn = [&]
    {
        const auto tone = qs::test::makeSine (sung, rate, (int)(1.5 * rate), 0.3f);
        std::vector<float> out;
        juce::AudioBuffer<float> block (2, 480);
        juce::MidiBuffer midi;
        for (size_t start = 0; start + 480 <= tone.size(); start += 480)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, tone.data() + start, 480);
            rig.processor().processBlock (block, midi);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + 480);
        }
        // Only the last half second is measured, which leaves the first second for the correction
        // to settle.
        const int n = (int)(0.5 * rate);
        // The search from 200 to 400 Hz holds both candidates, C# at about 277 Hz and D at about
        // 294 Hz.
        const double f =
            qs::test::dominantFrequency (out.data() + out.size() - (size_t)n, n, rate, 200.0, 400.0);
        return 69.0 + 12.0 * std::log2 (f / 440.0);
    };
    EXPECT_NEAR (landsOn(), 62.0, 0.05) << "corrected to D";

    const auto cSharp = keyboard.getKeyBounds (1).getCentre();
    // The handler is called directly with a made-up event, so no window is needed. Key 1 is C#,
    // counted from C at 0, and a left press stores 1 in its note parameter.
    keyboard.mouseDown (qs::test::mouseEventAt (keyboard, cSharp, qs::test::leftButton));
    EXPECT_EQ (juce::roundToInt (
                   rig.parameter ("pitchNote1")->convertFrom0to1 (rig.parameter ("pitchNote1")->getValue())),
               1);
    EXPECT_NEAR (landsOn(), 61.0, 0.05) << "C# switched on: corrected to C#";

    // A right press takes the override away, so the scale decides again.
    keyboard.mouseDown (qs::test::mouseEventAt (keyboard, cSharp, qs::test::rightButton));
    EXPECT_NEAR (landsOn(), 62.0, 0.05) << "put back to the scale: D again";
}
} // namespace

namespace
{
TEST_F (PitchCorrectionPanel, PolyChordThroughTheProcessorReadsOutAndRingsOnTheKeyboard)
{
    auto& panel = build();
    detection = rig.build (*findPanelRow ("pitchDetection"));
    auto& detectionPanel = dynamic_cast<PitchDetectionComponent&> (*detection);
    set ("atuneVoice", 1.0f);
    set ("atuneEnabled", 1.0f);

    // A chord of C4 + 30 cents and F#4 + 70 cents: Poly hears two notes, corrected to C4 and G4.
    constexpr double rate = 48000.0;
    const auto hz = [] (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); };
    auto chord = qs::test::makeSine (hz (60.3), rate, (int)rate, 0.2f);
    const auto upper = qs::test::makeSine (hz (66.7), rate, (int)rate, 0.2f);
    // Mixed into the first tone in place, which works because both have the same length; at 0.2
    // each, the sum stays within 0.4.
    for (size_t i = 0; i < chord.size(); ++i)
        chord[i] += upper[i];
    juce::AudioBuffer<float> block (2, 480);
    juce::MidiBuffer midi;
    for (size_t start = 0; start + 480 <= chord.size(); start += 480)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, chord.data() + start, 480);
        rig.processor().processBlock (block, midi);
    }
    // Both panels pick up what the effect heard on their ticks, so each is ticked by hand once the
    // audio is through.
    panel.timerCallback();
    detectionPanel.timerCallback();
    const auto lines = panel.getReadoutLines();
    // Stops here on a wrong count, since the checks below index both lines.
    ASSERT_EQ (lines.size(), 2) << lines.joinIntoString (" | ");
    // The figure in the middle of each line is left open; only the heard note, its offset and the
    // target are fixed. 66.7 is nearest to 67, so it reads as G4 -30c.
    EXPECT_TRUE (lines[0].startsWith ("C4 +30c ") && lines[0].endsWith ("> C4")) << lines[0];
    EXPECT_TRUE (lines[1].startsWith ("G4 -30c ") && lines[1].endsWith ("> G4")) << lines[1];
    // One bit per pitch class counted from C: C is bit 0 and G is bit 7.
    EXPECT_EQ (detectionPanel.keyboard.getRingMask(), (1 << 0) | (1 << 7)) << "the notes it hears ring";

    // Switched off: nothing is read out and the rings go.
    set ("atuneEnabled", 0.0f);
    // No audio runs after the switch, so the ticks alone must clear the readout and the rings.
    panel.timerCallback();
    detectionPanel.timerCallback();
    EXPECT_EQ (panel.getReadoutLines(), juce::StringArray ("-"));
    EXPECT_EQ (detectionPanel.keyboard.getRingMask(), 0);
}
} // namespace

namespace
{
TEST_F (PitchCorrectionPanel, HeldMidiNotesAreTheScaleTheKeyboardShows)
{
    build();
    detection = rig.build (*findPanelRow ("pitchDetection"));
    auto& keyboard = dynamic_cast<PitchDetectionComponent&> (*detection).keyboard;
    set ("atuneEnabled", 1.0f);
    set ("pitchScale", 1.0f);
    // Takes the buffer by value, because processBlock gets a mutable reference and may change it.
    // Each tick sends one silent block with the given events and then refreshes the keyboard.
    const auto tick = [&] (juce::MidiBuffer midi)
    {
        juce::AudioBuffer<float> block (2, 480);
        block.clear();
        rig.processor().processBlock (block, midi);
        dynamic_cast<PitchDetectionComponent&> (*detection).timerCallback();
    };
    juce::MidiBuffer held;
    held.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 0);
    held.addEvent (juce::MidiMessage::noteOn (1, 67, 0.8f), 1);

    tick (held);
    EXPECT_EQ (keyboard.getShownMask(), keyboard.getActiveMask()) << "MIDI Off: the parameters' notes";
    set ("atuneMidi", 1.0f);
    // An empty buffer holds no note-off, so the notes from the first tick still count as held,
    // even though they arrived while the MIDI option was off.
    tick ({});
    // Note 64 is E, 64 mod 12 = 4, and note 67 is G, 67 mod 12 = 7.
    EXPECT_EQ (keyboard.getShownMask(), (1 << 4) | (1 << 7)) << "MIDI Scale: the held notes";
    set ("atuneVoice", 1.0f);
    tick ({});
    EXPECT_EQ (keyboard.getShownMask(), keyboard.getActiveMask()) << "Poly has no MIDI scale";
}
} // namespace
