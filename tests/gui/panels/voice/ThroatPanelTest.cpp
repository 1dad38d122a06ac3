// The formant shifter's panel: its two readout lines as rules, its layout, and over the processor
// the factor the effect applies for Formant, Pitch and Link as a user sets them.
#include <gtest/gtest.h>

#include "dsp/voice/Throat.h"
#include "gui/panels/voice/ThroatComponent.h"
#include "gui/panels/voice/VoicePanelLayouts.h"
#include "gui/panels/voice/VoicePanelRig.h"
#include "gui/panels/voice/VoiceReadouts.h"
#include "support/ImageTools.h"
#include "support/VoiceSignals.h"

#include <cmath>

namespace
{
using namespace qs::gui;
using qs::test::Bound;
using qs::test::PanelCheckRig;

class ThroatPanel : public ::testing::Test
{
public:
    static void SetUpTestSuite() { rig = std::make_unique<PanelCheckRig>(); }
    static void TearDownTestSuite() { rig.reset(); }

protected:
    static std::unique_ptr<PanelCheckRig> rig;
};
std::unique_ptr<PanelCheckRig> ThroatPanel::rig;
} // namespace

TEST (ThroatPanelRules, NoteAndFactorLines)
{
    const std::pair<float, const char*> notes[] = {
        {57.3f, "A3 +30c"}, {57.7f, "A#3 -30c"}, {57.5f, "A#3 -50c"}, {56.5f, "G#3 +50c"},
        {57.0f, "A3 0c"},   {60.0f, "C4 0c"},    {-1.0f, "-"},        {std::nanf (""), "-"}};
    for (const auto& [pitch, text] : notes)
        EXPECT_EQ (voice::throatNoteLine (true, pitch), text) << pitch;
    EXPECT_EQ (voice::throatNoteLine (false, 57.0f), "-");
    EXPECT_EQ (voice::throatFactorLine (true, 1.26f), "x1.26");
    EXPECT_EQ (voice::throatFactorLine (true, 1.0f), "x1.00");
    EXPECT_EQ (voice::throatFactorLine (false, 1.26f), "-");
}

TEST_F (ThroatPanel, LayoutAtBothScales)
{
    Bound<ThroatComponent, qs::dsp::Throat> b (*rig, "formantShifter");
    auto& p = *b.panel;
    EXPECT_EQ (p.formant.getBounds(), juce::Rectangle<int> (10, 40, 60, 60));
    EXPECT_EQ (p.pitch.getBounds(), juce::Rectangle<int> (70, 40, 60, 48));
    EXPECT_EQ (p.mix.getBounds(), juce::Rectangle<int> (130, 40, 60, 48));
    EXPECT_EQ (p.getReadoutArea(), juce::Rectangle<int> (76, 90, 114, 40));
    // Link is centred under the Formant knob, as wide as its text.
    EXPECT_EQ (p.linkButton.getY(), 105);
    EXPECT_LE (std::abs (p.linkButton.getBounds().getCentreX() - p.formant.getBounds().getCentreX()), 1);
    EXPECT_EQ (p.formant.getTextBoxHeight(), 20);
    EXPECT_EQ (p.pitch.getTextBoxHeight(), 14);

    const auto two = layoutThroat (Scaled (2.0f), 80);
    EXPECT_EQ (two["readout"], juce::Rectangle<int> (152, 180, 228, 80));
    EXPECT_EQ (two["Link"], juce::Rectangle<int> (40, 210, 80, 44));
}

// The factor is the effect's: formant and pitch shifts through Link, limited to 0.6..1.7.
TEST_F (ThroatPanel, ReadoutShowsTheNoteAndTheFactorTheEffectApplies)
{
    Bound<ThroatComponent, qs::dsp::Throat> b (*rig, "formantShifter");
    ASSERT_NE (b.effect, nullptr);
    auto& p = *b.panel;
    EXPECT_TRUE (p.usesSharedDetection());
    p.timerCallback();
    EXPECT_EQ (p.getNoteLine(), "-");
    EXPECT_EQ (p.getFactorLine(), "-");

    b.set ("throatEnabled", 1.0f);
    const auto sung = qs::test::makeVowel (220.0, 48000.0, 24000, 0.3f);
    struct Case
    {
        float formant, pitch;
        bool link;
        const char* factor;
    };
    const Case cases[] = {{4.0f, 0.0f, false, "x1.26"},
                          {0.0f, 0.0f, false, "x1.00"},
                          {12.0f, 0.0f, false, "x1.70"},
                          {-12.0f, 0.0f, false, "x0.60"},
                          {0.0f, 7.0f, true, "x1.50"}};
    for (const auto& c : cases)
    {
        b.set ("throatFormant", c.formant);
        b.set ("throatPitch", c.pitch);
        p.linkButton.setToggleState (c.link, juce::sendNotificationSync);
        b.render (sung, [] {});
        EXPECT_EQ (p.getFactorLine(), c.factor) << c.formant << " " << c.pitch << " " << c.link;
        EXPECT_EQ (p.getNoteLine().upToFirstOccurrenceOf (" ", false, false), "A3") << p.getNoteLine();
    }

    // Silence: the note goes, the factor stays.
    b.render (std::vector<float> (24000, 0.0f), [] {});
    EXPECT_EQ (p.getNoteLine(), "-");
    EXPECT_EQ (p.getFactorLine(), "x1.50");

    // The Link switch is the panel's own: its reset returns it, the strip's scope reaches it.
    p.refreshFromParameters();
    EXPECT_FALSE (p.linkButton.getToggleState());
    EXPECT_EQ (rig->parameter ("throatLink")->getValue(), 0.0f);
    EXPECT_TRUE (p.linkButton.getGroupKeys().contains ("throat"));
    EXPECT_FALSE (p.enableButton.getGroupKeys().contains ("throat"));

    // The reset switched the effect off too (its default); on again for the veil's comparison.
    b.set ("throatEnabled", 1.0f);
    const auto on = qs::test::renderComponent (p);
    b.set ("throatEnabled", 0.0f);
    p.timerCallback();
    EXPECT_EQ (p.getNoteLine(), "-");
    EXPECT_EQ (p.getFactorLine(), "-");
    EXPECT_GT (qs::test::countDifferingPixels (on, qs::test::renderComponent (p)), 500);
}
