// The pitch detection panel as the Input page builds it: the learn button through a learner that
// the test steers, a real learn through the processor, the layout, and the Scale box's texts.
#include <gtest/gtest.h>

#include "dsp/voice/KeyLearner.h"
#include "dsp/voice/ScaleTables.h"
#include "gui/foundation/TextFitting.h"
#include "gui/panels/PanelCheckRig.h"
#include "gui/panels/pitch/PitchDetectionComponent.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/SignalTools.h"

namespace
{
using namespace qs::gui;
using qs::test::PanelCheckRig;

// A learner whose progress and result the test sets.
struct SteeredLearner : qs::dsp::KeyLearner
{
    bool isLearning() const override { return learning; }
    void startLearning() override
    {
        learning = true;
        seconds = 0.0;
        ++starts;
    }
    void stopLearning() override { learning = false; }
    // Full after eight seconds and limited to 0 to 1, so a test picks a percentage by setting the
    // seconds.
    float getLearnProgress() const override { return (float)juce::jlimit (0.0, 1.0, seconds * 0.125); }
    // Notes the reference on every call, even when there is no estimate yet. A valid result is
    // handed out once and ends the learn, so a later call returns an empty estimate until a new
    // start.
    qs::dsp::KeyEstimate estimateKey (float referenceHz) override
    {
        lastReference = referenceHz;
        if (!learning || !result.valid)
            return {};
        learning = false;
        return result;
    }

    bool learning = false;
    double seconds = 0.0;
    // Counts starts, so a test can tell a stop from a stop followed by a restart.
    int starts = 0;
    float lastReference = 0.0f;
    qs::dsp::KeyEstimate result;
};

// Builds one panel at a time over a real processor. Tests either hand it the steered learner or
// leave the processor's own in place.
class PitchDetectionPanel : public ::testing::Test
{
protected:
    // The panel is destroyed before the parameters are reset, and it may already be gone, as some
    // tests destroy it themselves.
    ~PitchDetectionPanel() override
    {
        if (built != nullptr)
            PanelCheckRig::destroy (built);
        rig.resetParameters();
    }
    PitchDetectionComponent& build (float scale = 1.0f)
    {
        built = rig.build (*findPanelRow ("pitchDetection"), scale);
        return dynamic_cast<PitchDetectionComponent&> (*built);
    }
    // Converts the plain value to the normalised one a host sends, then pumps messages so the
    // panel has caught up on return.
    void set (const juce::String& id, float value)
    {
        auto* p = rig.parameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        qs::test::pumpMessagesFor (5);
    }
    // Turns the normalised value back into the plain one and rounds it, so choice parameters can
    // be compared as whole numbers.
    int value (const juce::String& id)
    {
        auto* p = rig.parameter (id);
        return juce::roundToInt (p->convertFrom0to1 (p->getValue()));
    }
    // Puts two notes at the two different non-zero settings, so a reset has to clear both kinds.
    void setOverrides()
    {
        set ("pitchNote1", 1.0f);
        set ("pitchNote4", 2.0f);
    }
    void expectOverridesReset()
    {
        for (int n = 0; n < 12; ++n)
            EXPECT_EQ (value ("pitchNote" + juce::String (n)), 0) << n;
    }

    PanelCheckRig rig;
    SteeredLearner learner; // outlives the panel, which stops a learn as it goes
    std::unique_ptr<RandomizableEffectComponent> built;
};

TEST_F (PitchDetectionPanel, LearnButtonShowsProgressAndASecondClickStops)
{
    auto& panel = build();
    // The second argument supplies the reference pitch. 442 differs from the 440 used without one,
    // so the check on the learner shows that this function was asked.
    panel.setKeyDetector (&learner, [] { return 442.0f; });
    EXPECT_TRUE (panel.learnButton.isVisible());
    EXPECT_EQ (panel.learnButton.getButtonText(), "learn");

    // Calls the click handler directly, so nothing has to pass through the message loop.
    panel.learnButton.onClick();
    EXPECT_EQ (learner.starts, 1);
    // Progress is seconds / 8: 3 s is 37.5 and shows as 38%, 1 s is 12.5 and shows as 12%, as
    // halves round to the even number. Going back from 3 to 1 shows that the text follows the
    // current progress and not the highest so far.
    const std::pair<double, const char*> progress[] = {{3.0, "38%"}, {1.0, "12%"}, {8.0, "100%"}};
    for (const auto& [seconds, text] : progress)
    {
        learner.seconds = seconds;
        panel.timerCallback();
        EXPECT_EQ (panel.learnButton.getButtonText(), text) << seconds;
        // The button stays down even at 100%: without a valid estimate, full progress alone does
        // not end the learn.
        EXPECT_TRUE (panel.learnButton.getToggleState());
    }
    EXPECT_EQ (learner.lastReference, 442.0f);

    // Set by hand during the learn, so that a stop which wrote a key would be noticed.
    set ("pitchKey", 3.0f);
    panel.learnButton.onClick();
    EXPECT_FALSE (learner.learning);
    EXPECT_EQ (learner.starts, 1) << "the second click stops without starting again";
    panel.timerCallback();
    EXPECT_EQ (panel.learnButton.getButtonText(), "learn");
    EXPECT_FALSE (panel.learnButton.getToggleState());
    EXPECT_EQ (value ("pitchKey"), 3) << "stopping changes no key";

    // Without a learner the button is hidden and does nothing.
    panel.setKeyDetector (nullptr, {});
    EXPECT_FALSE (panel.learnButton.isVisible());
    // Called directly, since a hidden button cannot be clicked; the count of starts must not move.
    panel.toggleLearning();
    EXPECT_EQ (learner.starts, 1);
}

TEST_F (PitchDetectionPanel, FinishedLearnSelectsKeyAndScaleAndResetsTheNotes)
{
    auto& panel = build();
    panel.setKeyDetector (&learner, {});
    setOverrides();
    panel.learnButton.onClick();
    // Valid, key 9, scale 2. The box ids are one higher than the parameter values, hence 10 and 3
    // below.
    learner.result = {true, 9, 2};
    // The tick fetches the estimate, writes key and scale, and clears the single-note settings
    // made above.
    panel.timerCallback();
    EXPECT_EQ (learner.lastReference, 440.0f) << "440 Hz without a reference";
    EXPECT_EQ (panel.keyBox.getSelectedId(), 10);
    EXPECT_EQ (panel.scaleBox.getSelectedId(), 3);
    EXPECT_EQ (value ("pitchKey"), 9);
    EXPECT_EQ (value ("pitchScale"), 2);
    expectOverridesReset();
    EXPECT_EQ (panel.learnButton.getButtonText(), "learn");
    EXPECT_FALSE (panel.learnButton.getToggleState());
}

TEST_F (PitchDetectionPanel, TenSecondsOfAScaleThroughTheProcessorSetTheKey)
{
    auto& panel = build();
    setOverrides();
    // No learner is handed over in this test, so the click starts the one the panel got when the
    // rig built it.
    panel.learnButton.onClick();
    ASSERT_TRUE (panel.learnButton.getToggleState()) << "the processor's learner is wired";

    // D major, note by note, 0.7 s each, for ten seconds.
    constexpr double rate = 48000.0;
    std::vector<float> signal;
    const int notes[] = {62, 64, 66, 67, 69, 71, 73};
    // Whole tones are added until ten seconds are reached: fifteen of 0.7 s make 10.5 s, the scale
    // twice and one more D.
    for (int i = 0; signal.size() < (size_t)(10.0 * rate); ++i)
    {
        const double f = 440.0 * std::pow (2.0, (notes[i % 7] - 69) / 12.0);
        const auto tone = qs::test::makeSine (f, rate, (int)(0.7 * rate), 0.3f);
        signal.insert (signal.end(), tone.begin(), tone.end());
    }
    juce::AudioBuffer<float> block (2, 480);
    juce::MidiBuffer midi;
    bool sawProgress = false;
    for (size_t start = 0; start + 480 <= signal.size(); start += 480)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, signal.data() + start, 480);
        rig.processor().processBlock (block, midi);
        // Ticked after every block, because the panel takes up progress and result only on a tick.
        panel.timerCallback();
        const auto text = panel.learnButton.getButtonText();
        // Has to be caught while the audio runs, as the text goes back to "learn" once the key is
        // found. "0%" does not count as progress.
        sawProgress = sawProgress || (text.endsWith ("%") && text != "0%");
    }
    qs::test::pumpMessagesFor (5);
    EXPECT_TRUE (sawProgress);
    // D is pitch class 2. Two scale values are accepted below, while the key must match exactly.
    EXPECT_EQ (value ("pitchKey"), 2);
    EXPECT_TRUE (value ("pitchScale") == 1 || value ("pitchScale") == 9) << value ("pitchScale");
    expectOverridesReset();
    EXPECT_EQ (panel.learnButton.getButtonText(), "learn");
}

TEST_F (PitchDetectionPanel, LayoutAndEveryScaleNameFits)
{
    for (const float scale : {1.0f, 2.0f})
    {
        auto& panel = build (scale);
        auto& laf = rig.lookAndFeel (scale);
        // Scales a design coordinate and drops the fraction.
        const auto s = [scale] (float v) { return (int)(v * scale); };
        // The button is as wide as the wider of its two texts, so the row does not shift when
        // "learn" changes to a percentage.
        const int learnWidth = std::max (
            {laf.getWidthForTextPadded ("100%", s (22)), laf.getWidthForTextPadded ("learn", s (22))});
        EXPECT_EQ (panel.keyboard.getPosition(), juce::Point<int> (s (86), s (40)));
        EXPECT_EQ (panel.keyboard.getHeight(), s (60));
        EXPECT_EQ (panel.learnButton.getBounds(), juce::Rectangle<int> (s (86), s (105), learnWidth, s (22)));
        // The row is chained from left to right with gaps of 5, so the key box starts where the
        // measured learn button ends.
        EXPECT_EQ (panel.keyBox.getPosition(), juce::Point<int> (s (86) + learnWidth + s (5), s (105)));
        // Only a minimum is fixed for the two boxes, as their place depends on the measured text
        // width; the end of the row is tied to the keyboard's right edge below.
        EXPECT_GE (panel.keyBox.getWidth(), s (55));
        EXPECT_EQ (panel.detectorBox.getBounds(), juce::Rectangle<int> (s (10), s (105), s (70), s (22)));
        EXPECT_EQ (panel.rangeBox.getBounds(), juce::Rectangle<int> (s (10), s (78), s (70), s (22)));
        EXPECT_EQ (panel.scaleBox.getX(), panel.keyBox.getRight() + s (5));
        EXPECT_GE (panel.scaleBox.getWidth(), s (95));
        EXPECT_EQ (panel.scaleBox.getRight(), panel.keyboard.getRight()) << "the row is as wide as the piano";
        EXPECT_LE (panel.scaleBox.getRight(), panel.getWidth() - s (5));

        for (int item = 1; item <= panel.scaleBox.getNumItems(); ++item)
        {
            // Set without a notification, so the boxes only change what they draw and the
            // parameters stay as they are.
            panel.scaleBox.setSelectedId (item, juce::dontSendNotification);
            // Steps through the key names along with the scales and stays on the twelfth once the
            // scale items go beyond it.
            panel.keyBox.setSelectedId (std::min (item, 12), juce::dontSendNotification);
            std::vector<juce::String> cut;
            {
                // Lives only in this inner block, so it sees the texts of this one rendering and
                // is gone before the result is checked.
                qs::gui::ScopedDrawnTextObserver observer (
                    [&] (const qs::gui::DrawnText& drawn)
                    {
                        if (!drawn.fits())
                            cut.push_back (drawn.text);
                    });
                qs::test::renderComponent (panel);
            }
            EXPECT_TRUE (cut.empty())
                << panel.keyBox.getText() << ", " << panel.scaleBox.getText() << " at " << scale;
        }
        // The panel must go before the next round builds one at the other scale.
        PanelCheckRig::destroy (built);
    }
}
} // namespace

namespace
{
TEST_F (PitchDetectionPanel, ResetReturnsKeyScaleDetectionAndEveryNote)
{
    // The detection panel and the keyboard's own row share the prefix and the reset.
    for (const char* rowName : {"pitchDetection", "scaleKeyboard"})
    {
        built = rig.build (*findPanelRow (rowName));
        // Every parameter gets a non-zero value first, so the zeros below can only come from the
        // reset.
        set ("pitchKey", 5.0f);
        set ("pitchScale", 3.0f);
        set ("pitchRange", 2.0f);
        set ("pitchDetector", 1.0f);
        setOverrides();
        built->resetControlsToDefaults();
        qs::test::pumpMessagesFor (5);
        EXPECT_EQ (value ("pitchKey"), 0) << rowName;
        EXPECT_EQ (value ("pitchScale"), 0) << rowName;
        expectOverridesReset();
        // Compared as a juce::String, so the characters count and not the pointers. Range and
        // detector are checked only for the detection panel.
        if (juce::String (rowName) == "pitchDetection")
        {
            EXPECT_EQ (value ("pitchRange"), 0);
            EXPECT_EQ (value ("pitchDetector"), 0);
        }
        PanelCheckRig::destroy (built);
        // Lets the second row start from defaults, whatever the first one left behind.
        rig.resetParameters();
    }
}

TEST_F (PitchDetectionPanel, ALearnEndsWithThePanel)
{
    auto& panel = build();
    panel.setKeyDetector (&learner, {});
    panel.learnButton.onClick();
    ASSERT_TRUE (learner.learning);
    // The learner belongs to the fixture and survives this call, so its flag can still be read
    // afterwards.
    PanelCheckRig::destroy (built);
    EXPECT_FALSE (learner.learning);
}
} // namespace
