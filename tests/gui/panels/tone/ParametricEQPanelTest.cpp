// The parametric EQ panel inside its slot's selector, over the real processor: the layout, the
// band selector, the graph's range and spectrum, editing by mouse with its undo steps, the band
// editor and the band-wide initialise and randomise.
#include <gtest/gtest.h>

#include "../PanelCheckRig.h"
#include "dsp/dynamics_eq/ParametricEQ.h"
#include "gui/panels/tone/EQSelectorComponent.h"
#include "gui/panels/tone/ParametricEQBandEditorPanel.h"
#include "gui/panels/tone/ParametricEQComponent.h"
#include "gui/panels/tone/ParametricEQGraph.h"
#include "modulation/qsModulationManager.h"
#include "modulation/qsRandomizationController.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/SignalTools.h"

namespace
{
using qs::gui::EQSelectorComponent;
using qs::gui::ParametricEQBandEditorPanel;
using qs::gui::ParametricEQComponent;
namespace eqgraph = qs::gui::eqgraph;

// The slot "eq1" in parametric mode, in an editor-sized parent that holds the band editor.
struct EqRig
{
    // The mode and the switch are set before the panel is built, so the selector finds its slot
    // parametric and switched on from the start.
    explicit EqRig (float scale = 1.0f, qs::test::Preparation preparation = qs::test::Preparation::prepared)
        : checks (preparation)
    {
        set ("eq1Mode", 1.0f);
        set ("eq1Enabled", 1.0f);
        panel = checks.build (*qs::gui::findPanelRow ("eq1Graphic"), scale);
        selector = dynamic_cast<EQSelectorComponent*> (panel.get());
        editor.setSize (1400, 700);
        editor.addAndMakeVisible (*panel);
        // A cast to the wrong type gives null. A constructor cannot use ASSERT, so a test that
        // needs a pointer to be valid has to check it itself.
        eqPanel = dynamic_cast<ParametricEQComponent*> (selector->getParametricPanel());
        eq =
            dynamic_cast<qs::dsp::ParametricEQ*> (checks.context (scale).services.effectAt ("eq1Parametric"));
    }
    // The panel is taken out of its parent and destroyed here, while the processor in `checks` is
    // still alive.
    ~EqRig()
    {
        editor.removeChildComponent (panel.get());
        qs::test::PanelCheckRig::destroy (panel);
    }

    // ASSERT_NE works only in a function that returns void, and on a null parameter it leaves this
    // function, not the calling test.
    void set (const juce::String& id, float value)
    {
        auto* p = checks.parameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
    float value (const juce::String& id)
    {
        auto* p = checks.parameter (id);
        // An unknown id gives a number far from what the tests expect, so the comparison fails and
        // nothing dereferences null.
        return p != nullptr ? p->convertFrom0to1 (p->getValue()) : -12345.0f;
    }
    // A band appended through its parameters.
    void addBand (float frequency, float gain, int type = 8, float q = 0.5f)
    {
        // The present count is the index of the new band. With two bands, the values go to
        // "peq1Freq2" and its neighbours, and the count then becomes 3. The count is raised last,
        // so the band has its values when it starts to count.
        const int n = juce::roundToInt (value ("peq1NumBands"));
        set ("peq1Freq" + juce::String (n), frequency);
        set ("peq1Gain" + juce::String (n), gain);
        set ("peq1Q" + juce::String (n), q);
        set ("peq1Type" + juce::String (n), (float)type);
        set ("peq1NumBands", (float)(n + 1));
    }
    juce::UndoManager& undo() { return *checks.processor().parameters.undoManager; }
    qs::modulation::qsModulationManager& modulation() { return checks.processor().modulationManager; }
    qsRandomizationManager& randomisation() { return checks.processor().randomizationManager; }

    // Handle positions are in the coordinates of the EQ panel, the same ones that at() uses for
    // its mouse events. Checks on an image of the selector must add the panel's position.
    juce::Point<float> handle (int band) { return eqPanel->handleCentre (band); }
    juce::MouseEvent at (juce::Point<float> p, int clicks = 1)
    {
        return qs::test::mouseEventAt (*eqPanel, p, qs::test::leftButton, clicks);
    }
    // The framework's order: the second press, the double-click, then (later) the release.
    void doubleClick (juce::Point<float> p, bool release = true)
    {
        eqPanel->mouseDown (at (p, 2));
        eqPanel->mouseDoubleClick (at (p, 2));
        if (release)
            eqPanel->mouseUp (at (p, 2));
    }
    void drag (int band, std::initializer_list<juce::Point<float>> points)
    {
        // The handle's position is read at the time of the call, so the drag starts where the band
        // is now, after any parameter changes.
        qs::test::dragThrough (*eqPanel, handle (band), points);
    }
    juce::StringArray selectorItems()
    {
        juce::StringArray items;
        for (int i = 0; i < eqPanel->bandSelector.getNumItems(); ++i)
            items.add (eqPanel->bandSelector.getItemText (i));
        return items;
    }

    // Members are destroyed in reverse order, so `checks`, which holds the processor, must stay
    // first in order to outlive the rest.
    qs::test::PanelCheckRig checks;
    std::unique_ptr<qs::gui::RandomizableEffectComponent> panel;
    EQSelectorComponent* selector = nullptr;
    ParametricEQComponent* eqPanel = nullptr;
    qs::dsp::ParametricEQ* eq = nullptr;
    juce::Component editor;
};

// The depth serves as a mark: tests give each band a different one and can then tell whose
// settings ended up at which index.
qs::modulation::ModulationSettings lfoWithDepth (float depth)
{
    qs::modulation::ModulationSettings s;
    s.enabled = true;
    s.lfoEnabled = true;
    s.lfoDepth = depth;
    return s;
}

TEST (ParametricEQLayout, MatchesTheDesignNumbersAtScalesOneAndTwo)
{
    const juce::Point<int> strip{120, 22};
    // Controls on the right are measured from the panel's right edge. At width 1162 the graph runs
    // from 153 to 153 + 924 = 1077, which is where the FFT mode box begins.
    const auto one = eqgraph::layoutPanel (qs::gui::Scaled (1.0f), 1162, strip);
    EXPECT_EQ (one["strip"], juce::Rectangle<int> (34, 4, 120, 22));
    EXPECT_EQ (one["Strength"], juce::Rectangle<int> (10, 40, 60, 60));
    EXPECT_EQ (one["Q"], juce::Rectangle<int> (75, 40, 60, 60));
    EXPECT_EQ (one["bandSelector"], juce::Rectangle<int> (10, 100, 80, 22));
    EXPECT_EQ (one["delete"], juce::Rectangle<int> (95, 100, 24, 22));
    EXPECT_EQ (one["Output"], juce::Rectangle<int> (1162 - 75, 40, 60, 60));
    EXPECT_EQ (one["fftMode"], juce::Rectangle<int> (1162 - 85, 100, 70, 22));
    EXPECT_EQ (one["graph"], juce::Rectangle<int> (153, 40, 1162 - 238, 86));

    // The width is doubled along with the scale, so the graph must come out at exactly twice its
    // numbers: 153 becomes 306 and 86 becomes 172.
    const auto two = eqgraph::layoutPanel (qs::gui::Scaled (2.0f), 2324, strip);
    EXPECT_EQ (two["graph"].getPosition(), juce::Point<int> (306, 80));
    EXPECT_EQ (two["graph"].getHeight(), 172);
    EXPECT_EQ (two["graph"].getWidth(), 2 * (1162 - 238));

    EXPECT_EQ (eqgraph::bandEditorSize (qs::gui::Scaled (1.0f)), juce::Point<int> (339, 70));
    EXPECT_EQ (eqgraph::bandEditorSize (qs::gui::Scaled (2.0f)), juce::Point<int> (678, 140));
    // The three knobs are 52 wide with gaps of 4, so they start 56 apart at 101, 157 and 213.
    // Their height of 64 leaves 3 pixels above and below in the 70 given.
    const auto editor = eqgraph::layoutBandEditor (qs::gui::Scaled (1.0f), 70, strip);
    EXPECT_EQ (editor["strip"].getPosition(), juce::Point<int> (6, 4));
    EXPECT_EQ (editor["type"], juce::Rectangle<int> (6, 44, 75, 18));
    EXPECT_EQ (editor["Freq"], juce::Rectangle<int> (101, 3, 52, 64));
    EXPECT_EQ (editor["Qx"], juce::Rectangle<int> (157, 3, 52, 64));
    EXPECT_EQ (editor["Gx"], juce::Rectangle<int> (213, 3, 52, 64));
}

TEST (ParametricEQLayout, ThePanelPlacesItsControlsByTheLayout)
{
    for (const float scale : {1.0f, 2.0f})
    {
        EqRig rig (scale);
        ASSERT_NE (rig.eqPanel, nullptr);
        const int s = (int)scale;
        // Multiplying the rectangle scales its position and its size together, so one set of
        // design numbers serves both scales.
        EXPECT_EQ (rig.eqPanel->strengthSlider.getBounds(), juce::Rectangle<int> (10, 40, 60, 60) * s);
        EXPECT_EQ (rig.eqPanel->getGraphArea().getPosition(), juce::Point<int> (153, 40) * s);
        EXPECT_EQ (rig.eqPanel->getGraphArea().getHeight(), 86 * s);
    }
}

// The inner panel is not a row of its own (the slot's selector is), so the generic checks that
// read a panel's control table run on it here.
TEST (ParametricEQLayout, TheInnerPanelPassesTheGenericBindingChecks)
{
    EqRig rig;
    // ADD_FAILURE does not stop the test, so one run lists the faults of all four checks, each
    // with its check number.
    const auto report = [] (int check, const qs::test::Faults& faults)
    {
        for (const auto& fault : faults)
            ADD_FAILURE() << "check " << check << ": " << fault;
    };
    report (1, qs::test::checkBinding (rig.checks, *rig.eqPanel));
    report (2, qs::test::checkRanges (rig.checks, *rig.eqPanel));
    report (4, qs::test::checkReset (rig.checks, *rig.eqPanel));
    report (5, qs::test::checkRandomisationReach (rig.checks, *rig.eqPanel));
    // These band-wide parameters must be in the binding by name, whatever the checks above say
    // about the controls that they find there.
    for (const auto* id : {"peq1Output", "peq1GlobalGain", "peq1GlobalQ"})
        EXPECT_TRUE (rig.eqPanel->getControlBinding()->getBoundIds().contains (id)) << id;
}

TEST (ParametricEQGraph, RangeGridAndAxesFollowTheTables)
{
    struct Case
    {
        float excursion, range, step;
    };
    // The range is the first table entry that holds the excursion, with the limit included: 6 dB
    // still gives 6, but 7 dB gives 12. The grid step has its own table and is no fixed fraction
    // of the range: 48 has steps of 12, while 512 and 1024 share 192.
    for (const auto& c : std::vector<Case>{{0.0f, 6.0f, 2.0f},
                                           {6.0f, 6.0f, 2.0f},
                                           {7.0f, 12.0f, 3.0f},
                                           {13.0f, 24.0f, 6.0f},
                                           {30.0f, 48.0f, 12.0f},
                                           {500.0f, 512.0f, 192.0f},
                                           {513.0f, 1024.0f, 192.0f}})
    {
        EXPECT_EQ (eqgraph::rangeForExcursion (c.excursion), c.range) << c.excursion;
        EXPECT_EQ (eqgraph::gridStep (c.range), c.step) << c.range;
    }
    const juce::Rectangle<int> a (100, 50, 600, 80);
    // The edges of the graph stand for 15 Hz and 30 kHz, which is wider than the 20 Hz limit that
    // frequencyAtX() returns for a point left of the graph.
    EXPECT_FLOAT_EQ (eqgraph::xForFrequency (15.0f, a), 100.0f);
    EXPECT_FLOAT_EQ (eqgraph::xForFrequency (30000.0f, a), 700.0f);
    EXPECT_NEAR (eqgraph::frequencyAtX (eqgraph::xForFrequency (1000.0f, a), a), 1000.0f, 0.5f);
    EXPECT_FLOAT_EQ (eqgraph::frequencyAtX (-50.0f, a), 20.0f);
    // The range is what lies on either side of 0 dB. With a range of 12 in an area from y = 50 to
    // y = 130, +12 dB is the top edge, -12 dB the bottom edge, and 0 dB lies at 90.
    EXPECT_FLOAT_EQ (eqgraph::yForDb (12.0f, a, 12.0f), 50.0f);
    EXPECT_FLOAT_EQ (eqgraph::dbAtY (130.0f, a, 12.0f), -12.0f);
    // The logarithm of zero has no finite value, so silence must come back as a fixed low number
    // that can still be drawn.
    EXPECT_EQ (eqgraph::magnitudeDb (0.0), -800.0f);
    // The repainted area is larger than the graph: 28 pixels on the left, 10 above, 10 on the
    // right and 14 below.
    EXPECT_EQ (eqgraph::repaintArea (a), juce::Rectangle<int> (72, 40, 638, 104));
}

TEST (ParametricEQGraph, TheDisplayRangeFollowsTheBands)
{
    EqRig rig;
    // Having no bands is a case of its own, with 48 dB. A band that exists but is inactive gives 6
    // dB, as the last check shows.
    EXPECT_EQ (rig.eqPanel->computeDisplayRange(), 48.0f) << "no bands";
    rig.addBand (1000.0f, 0.25f); // 0.25 x 24 dB = +6 dB
    EXPECT_EQ (rig.eqPanel->computeDisplayRange(), 6.0f);
    rig.set ("peq1Gain0", 0.3f); // +7.2 dB
    EXPECT_EQ (rig.eqPanel->computeDisplayRange(), 12.0f);
    // Only the size of the gain counts. 14.4 dB is past 12, so the next range is 24, though the
    // band cuts.
    rig.set ("peq1Gain0", -0.6f); // -14.4 dB
    EXPECT_EQ (rig.eqPanel->computeDisplayRange(), 24.0f);
    rig.set ("peq1Active0", 0.0f);
    EXPECT_EQ (rig.eqPanel->computeDisplayRange(), 6.0f) << "an inactive band leaves only 0 dB";
}

TEST (ParametricEQGraph, TheSpectrumIsTakenDecaysWhileOffAndClears)
{
    EqRig rig;
    ASSERT_NE (rig.eq, nullptr);
    rig.set ("eq1FFTMode", 3.0f); // both
    EXPECT_GT (rig.eq->analyser.displayCount.load(), 0) << "the shown panel claims the EQ";
    const auto sine = qs::test::makeSine (1000.0, 48000.0, 2048, 0.5f);
    // One frame of 2048 samples is pushed and one tick takes it up, so the check below sees the
    // trace after a single step.
    rig.eq->analyser.pushInput (sine.data(), 2048);
    rig.eqPanel->timerCallback();
    ASSERT_TRUE (rig.eqPanel->isSpectrumActive());
    // The search begins at the second value, so the first bin cannot supply the peak.
    const auto peak =
        *std::max_element (rig.eqPanel->getPreSpectrum().begin() + 1, rig.eqPanel->getPreSpectrum().end());
    EXPECT_GT (peak, -90.0f) << "the first frame lifts the trace from its -100 dB start";

    rig.set ("eq1Enabled", 0.0f);
    // The output trace is written directly to 0 dB, so the decay has a known start without any
    // output being pushed.
    std::fill_n (const_cast<float*> (rig.eqPanel->getPostSpectrum().data()), 1024, 0.0f);
    // Ten ticks must take off more than 80 dB, so the trace has to fall by over 8 dB a tick on
    // average.
    for (int tick = 0; tick < 10; ++tick)
        rig.eqPanel->timerCallback();
    for (const auto v : rig.eqPanel->getPostSpectrum())
        ASSERT_LT (v, -80.0f) << "a trace at 0 dB sinks below the graph's floor in 10 ticks";

    rig.set ("eq1FFTMode", 0.0f);
    // With the FFT mode at 0 the trace is not left to decay. One tick must set it to exactly zero.
    rig.eqPanel->timerCallback();
    EXPECT_FALSE (rig.eqPanel->isSpectrumActive());
    for (const auto v : rig.eqPanel->getPreSpectrum())
        ASSERT_EQ (v, 0.0f);

    rig.set ("eq1Mode", 0.0f);
    // The selector hides the panel through the message loop, so the test waits for it before it
    // looks at the claim.
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return !rig.eqPanel->isVisible(); }));
    EXPECT_EQ (rig.eq->analyser.displayCount.load(), 0) << "a hidden panel gives up its claim";
}

TEST (ParametricEQGraph, HandlesShowSelectionAndActivityAndTheZeroLineOutlivesTheGrid)
{
    EqRig rig;
    auto& laf = rig.checks.lookAndFeel (1.0f);
    rig.addBand (300.0f, 0.2f);
    rig.addBand (3000.0f, -0.2f);
    rig.eqPanel->selectBand (0);
    // The tick brings the panel up to date with the parameters set above, before it is drawn.
    rig.eqPanel->timerCallback();
    const auto origin = rig.eqPanel->getPosition();
    // Beside the centre, clear of the white number.
    const auto sample = [&] (const juce::Image& image, juce::Point<float> centre)
    { return image.getPixelAt ((int)centre.x - 5 + origin.x, (int)centre.y + origin.y); };
    auto image = qs::test::renderComponent (*rig.selector);
    // Both centres are kept, so that the spot of band 1 can be sampled again after its handle has
    // gone.
    const auto first = rig.handle (0), second = rig.handle (1);
    EXPECT_TRUE (qs::test::looksLike (sample (image, first), laf.fillColour))
        << sample (image, first).toString();
    EXPECT_TRUE (qs::test::looksLike (sample (image, second), laf.randomizableColour));

    rig.set ("peq1Active1", 0.0f);
    rig.eqPanel->timerCallback();
    image = qs::test::renderComponent (*rig.selector);
    EXPECT_FALSE (qs::test::looksLike (sample (image, second), laf.randomizableColour))
        << "inactive: no handle";

    // Grid alpha 0: a grid line is gone, the 0 dB line stays (no bands, so no curve over it).
    rig.set ("peq1NumBands", 0.0f);
    rig.eqPanel->timerCallback();
    // This first paint is needed for its side effect: it settles the display range that the next
    // lines read and use to place their samples.
    juce::ignoreUnused (qs::test::renderComponent (*rig.selector));
    ASSERT_EQ (rig.eqPanel->getDisplayRangeDb(), 48.0f);
    const auto a = rig.eqPanel->getGraphArea();
    const float range = rig.eqPanel->getDisplayRangeDb();
    const int x = a.getX() + 40 + origin.x;
    const int zeroY = (int)eqgraph::yForDb (0.0f, a, range) + origin.y;
    // One grid step above 0 dB is +12 dB in a range of 48, a quarter of the way from the zero line
    // to the top of the graph.
    const int gridY = (int)eqgraph::yForDb (eqgraph::gridStep (range), a, range) + origin.y;
    const float oldAlpha = laf.graphGridAlpha;
    // The look and feel belongs to the rig and is shared by its components, so the grid's alpha is
    // changed for one paint and put back.
    laf.graphGridAlpha = 0.0f;
    image = qs::test::renderComponent (*rig.selector);
    laf.graphGridAlpha = oldAlpha;
    // Two pixels below the grid line is plain background. The next line is 12 dB further down,
    // which is about 10 pixels in a graph 86 high.
    const auto background = image.getPixelAt (x, gridY + 2);
    EXPECT_EQ (image.getPixelAt (x, gridY), background);
    EXPECT_NE (image.getPixelAt (x, zeroY), background);
}

TEST (ParametricEQBandSelector, FollowsTheBandCount)
{
    qsCustomLookAndFeel laf;
    // A panel that has not been bound to a slot has an empty selector and reports the group
    // "curveeq". Once bound, its group carries the slot's name, here "peq1".
    ParametricEQComponent unbound (&laf);
    EXPECT_EQ (unbound.bandSelector.getNumItems(), 0);
    EXPECT_EQ (unbound.getRandomisationGroups(), (juce::StringArray{"global", "curveeq", "tone"}));

    EqRig rig;
    auto& panel = *rig.eqPanel;
    EXPECT_EQ (rig.selectorItems(), juce::StringArray{"--"});
    // Item ids are the band's index plus one, and 1000 stands for "--", which keeps it clear of
    // the bands' ids.
    EXPECT_EQ (panel.bandSelector.getSelectedId(), 1000);
    EXPECT_EQ (panel.getRandomisationGroups(), (juce::StringArray{"global", "peq1", "tone"}));

    for (int n = 0; n < 3; ++n)
        rig.addBand (200.0f * (n + 1), 0.0f);
    // The bands were added through parameters alone. The tick is what makes the selector follow
    // the new count.
    panel.timerCallback();
    EXPECT_EQ (rig.selectorItems(), (juce::StringArray{"--", "1", "2", "3"}));
    // Id 3 selects the band with index 2, and the editor's title again counts from one: "band 3".
    panel.bandSelector.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (panel.getSelectedBand(), 2);
    ASSERT_NE (panel.getBandEditor(), nullptr);
    EXPECT_EQ (panel.getBandEditor()->getTitle(), "band 3");

    // A count of 2 leaves indices 0 and 1, so the selected band 2 no longer exists. The tick must
    // drop the selection, shorten the list and close the band editor.
    rig.set ("peq1NumBands", 2.0f);
    panel.timerCallback();
    EXPECT_EQ (panel.getSelectedBand(), -1);
    EXPECT_EQ (rig.selectorItems(), (juce::StringArray{"--", "1", "2"}));
    // The band editor closes with a fade, so either state is accepted: already gone or still
    // closing.
    EXPECT_TRUE (panel.getBandEditorHost().getContent() == nullptr || panel.getBandEditorHost().isClosing());

    panel.bandSelector.setSelectedId (1, juce::sendNotificationSync);
    ASSERT_NE (panel.getBandEditor(), nullptr);
    panel.bandSelector.setSelectedId (1000, juce::sendNotificationSync);
    EXPECT_EQ (panel.getSelectedBand(), -1);
    EXPECT_TRUE (panel.getBandEditorHost().isClosing()) << "choosing -- closes the band editor with its fade";
    EXPECT_TRUE (panel.bandSelector.getText().isEmpty());
}

// A sound's band shows and a double-click adds one whether or not audio ever started.
class ParametricEQBeforeAudio : public ::testing::TestWithParam<qs::test::Preparation>
{
};

TEST_P (ParametricEQBeforeAudio, AStoredBandShowsAndADoubleClickAddsOne)
{
    EqRig rig (1.0f, GetParam());
    auto& panel = *rig.eqPanel;
    rig.addBand (500.0f, 0.25f); // +6 dB
    panel.timerCallback();
    EXPECT_EQ (rig.selectorItems(), (juce::StringArray{"--", "1"}));
    EXPECT_EQ (panel.computeDisplayRange(), 6.0f);
    const auto g = panel.getGraphArea();
    EXPECT_NEAR (rig.handle (0).x, eqgraph::xForFrequency (500.0f, g), 1.0f);

    // The click falls at 80 % of the width, well to the right of the handle at 500 Hz. On the
    // handle, a double-click would remove the band and not add one.
    rig.doubleClick ({(float)g.getX() + 0.8f * g.getWidth(), (float)g.getY() + g.getHeight() / 2.0f});
    panel.timerCallback();
    EXPECT_EQ (rig.value ("peq1NumBands"), 2.0f);
    EXPECT_EQ (rig.selectorItems(), (juce::StringArray{"--", "1", "2"}));
    // The new band has index 1 and is selected at once, so the box shows id 2.
    EXPECT_EQ (panel.bandSelector.getSelectedId(), 2);
}

// The empty first argument leaves out the instance prefix, and the function at the end names each
// test after its preparation, so a failure shows which case it was.
INSTANTIATE_TEST_SUITE_P (, ParametricEQBeforeAudio,
                          ::testing::Values (qs::test::Preparation::prepared,
                                             qs::test::Preparation::neverPrepared),
                          [] (const auto& instance)
                          { return std::string (qs::test::preparationName (instance.param)); });

TEST (ParametricEQEditing, TheHoverRingGoesWhenTheMouseLeavesThePanel)
{
    EqRig rig;
    rig.addBand (1000.0f, 0.25f);
    auto& panel = *rig.eqPanel;
    panel.timerCallback();
    panel.mouseMove (rig.at (rig.handle (0)));
    EXPECT_EQ (panel.getHoveredBand(), 0);
    // The leave event lies outside the panel. The ring must go because of the event itself, since
    // no mouseMove() follows to clear it.
    panel.mouseExit (rig.at ({-5.0f, -5.0f}));
    EXPECT_EQ (panel.getHoveredBand(), -1);
}

// A band's gain is a multiplier of the global gain: the host and the band editor read it alike.
TEST (ParametricEQBandEditor, TheBandGainReadsAsTheMultiplierEverywhere)
{
    EqRig rig;
    rig.addBand (1000.0f, -0.3f);
    auto& panel = *rig.eqPanel;
    panel.timerCallback();
    // A press and release on the handle without a move selects the band and opens its editor.
    panel.mouseDown (rig.at (rig.handle (0)));
    panel.mouseUp (rig.at (rig.handle (0)));
    auto* editor = panel.getBandEditor();
    ASSERT_NE (editor, nullptr);
    auto* gain = rig.checks.parameter ("peq1Gain0");
    ASSERT_NE (gain, nullptr);
    // The text has two decimals and the label is empty, so a host shows a bare factor and not
    // decibels. With a global gain of 24 dB, -0.30 means -7.2 dB.
    EXPECT_EQ (gain->getText (gain->getValue(), 32), "-0.30");
    EXPECT_EQ (gain->getLabel(), "");
    EXPECT_EQ (editor->gainSlider.getTextFromValue (editor->gainSlider.getValue()),
               gain->getText (gain->getValue(), 32));
}

TEST (ParametricEQEditing, APressGrabsAHandleWithinTwiceItsRadius)
{
    EqRig rig;
    rig.addBand (1000.0f, 0.0f);
    rig.addBand (1000.0f, 0.0f); // on top of band 0
    rig.addBand (5000.0f, 0.0f);
    const auto c = rig.handle (2);
    // At scale 1 a point 16 pixels away still grabs the handle and one 17 pixels away does not,
    // which makes the handle's radius 8.
    EXPECT_EQ (rig.eqPanel->bandAt ((c + juce::Point<float> (16.0f, 0.0f)).toInt()), 2);
    EXPECT_EQ (rig.eqPanel->bandAt ((c + juce::Point<float> (0.0f, 17.0f)).toInt()), -1);
    EXPECT_EQ (rig.eqPanel->bandAt (rig.handle (1).toInt()), 0) << "overlapping handles: the lower index";

    rig.eqPanel->mouseMove (rig.at (c));
    EXPECT_EQ (rig.eqPanel->getHoveredBand(), 2);
    EXPECT_EQ (rig.eqPanel->getCursorState(), 2);
    // Bands with gain 0 have their handles at the graph's middle height. Going 30 pixels down
    // leaves the 16 pixels within which a handle is grabbed.
    rig.eqPanel->mouseMove (
        rig.at (rig.eqPanel->getGraphArea().getCentre().toFloat() + juce::Point<float> (0, 30)));
    EXPECT_EQ (rig.eqPanel->getCursorState(), 1) << "empty graph: the add cursor";
    // This point lies outside the graph, where neither grabbing nor adding is possible, so the
    // cursor state is 0.
    rig.eqPanel->mouseMove (rig.at ({2.0f, 2.0f}));
    EXPECT_EQ (rig.eqPanel->getCursorState(), 0);
}

TEST (ParametricEQEditing, DraggingMapsToFrequencyAndGainAsOneUndoStep)
{
    EqRig rig;
    rig.addBand (1000.0f, 0.3f); // +7.2 dB: the graph spans +-12 dB
    rig.set ("peq1GlobalGain", 24.0f);
    rig.eqPanel->timerCallback();
    // The range belongs to the last paint, so the panel is painted once before the drags. Without
    // this the graph would not yet span 12 dB and the expected gains would be wrong.
    juce::ignoreUnused (qs::test::renderComponent (*rig.eqPanel));
    ASSERT_EQ (rig.eqPanel->getDisplayRangeDb(), 12.0f);
    const auto g = rig.eqPanel->getGraphArea().toFloat();

    struct Case
    {
        juce::Point<float> to;
        float frequency, gain;
    };
    // A frequency of -1 means that it is not checked. The top edge is +12 dB, and 12 / 24 of
    // global gain is 0.5. One graph height further up is 36 dB, or 1.5, which is held at 1; the
    // same distance below gives -1. The left edge stands for 15 Hz but is held at 20.
    for (const auto& c : std::vector<Case>{{{g.getX(), g.getCentreY()}, 20.0f, 0.0f},
                                           {{g.getRight() + 40.0f, g.getCentreY()}, 20000.0f, 0.0f},
                                           {{g.getCentreX(), g.getY()}, -1.0f, 0.5f},
                                           {{g.getCentreX(), g.getY() - g.getHeight()}, -1.0f, 1.0f},
                                           {{g.getCentreX(), g.getBottom() + g.getHeight()}, -1.0f, -1.0f}})
    {
        // The band is put back for each case, so that no drag starts from where the one before
        // left off.
        rig.set ("peq1Freq0", 1000.0f);
        rig.set ("peq1Gain0", 0.3f);
        rig.drag (0, {c.to});
        if (c.frequency > 0.0f)
        {
            EXPECT_NEAR (rig.value ("peq1Freq0"), c.frequency, 1.0f) << c.to.toString();
        }
        EXPECT_NEAR (rig.value ("peq1Gain0"), c.gain, 0.011f) << c.to.toString();
    }

    // While dragging the scale stays; the first paint after the release recomputes it.
    rig.set ("peq1Freq0", 1000.0f);
    rig.set ("peq1Gain0", 0.3f);
    rig.eqPanel->mouseDown (rig.at (rig.handle (0)));
    // The drag takes the gain to 1, which is 24 dB and twice what the graph shows. A scale that
    // changed now would move the handle away from under the mouse.
    rig.eqPanel->mouseDrag (rig.at ({g.getCentreX(), g.getY() - g.getHeight()}));
    juce::ignoreUnused (qs::test::renderComponent (*rig.eqPanel));
    EXPECT_EQ (rig.eqPanel->getDisplayRangeDb(), 12.0f);
    rig.eqPanel->mouseUp (rig.at ({g.getCentreX(), g.getY() - g.getHeight()}));
    juce::ignoreUnused (qs::test::renderComponent (*rig.eqPanel));
    EXPECT_EQ (rig.eqPanel->getDisplayRangeDb(), 24.0f);

    // A drag through several points is one "Drag EQ Band" step.
    rig.set ("peq1Freq0", 1000.0f);
    rig.set ("peq1Gain0", 0.2f);
    rig.eqPanel->timerCallback();
    juce::ignoreUnused (qs::test::renderComponent (*rig.eqPanel));
    // copyState() first writes pending parameter values into the state tree. They then belong to
    // the transaction before the new one, and the undo below takes back the drag but not this
    // setup.
    juce::ignoreUnused (rig.checks.processor().parameters.copyState());
    rig.undo().beginNewTransaction();
    rig.drag (0, {{g.getCentreX() - 100.0f, g.getCentreY()}, {g.getCentreX() - 200.0f, g.getY() + 10.0f}});
    EXPECT_EQ (rig.undo().getUndoDescription(), "Drag EQ Band");
    EXPECT_GT (std::abs (rig.value ("peq1Freq0") - 1000.0f), 50.0f);
    // One undo must go back to the values from before the press, not to the first of the two
    // points.
    rig.undo().undo();
    EXPECT_NEAR (rig.value ("peq1Freq0"), 1000.0f, 1.0f);
    EXPECT_NEAR (rig.value ("peq1Gain0"), 0.2f, 0.011f);
}

TEST (ParametricEQEditing, TheWheelStepsQWithinItsRange)
{
    EqRig rig;
    rig.addBand (1000.0f, 0.0f, 8, 0.98f);
    rig.addBand (5000.0f, 0.0f, 8, 0.12f);
    struct Case
    {
        int band;
        float delta, q;
    };
    // A step is 0.05. 0.98 would become 1.03 and stops at 1, and 0.12 would become 0.07 and stops
    // at 0.1. The third row continues from the first, since band 0 now stands at 1, so the order
    // of the rows matters.
    for (const auto& c : std::vector<Case>{{0, 1.0f, 1.0f}, {1, -1.0f, 0.1f}, {0, -1.0f, 0.95f}})
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = c.delta;
        rig.eqPanel->mouseWheelMove (rig.at (rig.handle (c.band)), wheel);
        EXPECT_NEAR (rig.value ("peq1Q" + juce::String (c.band)), c.q, 0.006f);
        EXPECT_EQ (rig.undo().getUndoDescription(), "Adjust EQ Band Q");
    }
}

TEST (ParametricEQEditing, ADoubleClickOnEmptyGraphAddsAPeakAndOpensIt)
{
    EqRig rig;
    auto& panel = *rig.eqPanel;
    const auto g = panel.getGraphArea();
    // The point is at half the graph's height, where the gain is 0 dB, so the new band starts
    // flat. Its frequency comes from the x position.
    const juce::Point<float> middle ((float)g.getX() + 0.3f * g.getWidth(),
                                     (float)g.getY() + g.getHeight() / 2.0f);
    rig.doubleClick (middle);
    EXPECT_EQ (rig.value ("peq1NumBands"), 1.0f);
    EXPECT_NEAR (rig.value ("peq1Gain0"), 0.0f, 0.011f);
    EXPECT_EQ (rig.value ("peq1Type0"), 8.0f);
    EXPECT_NEAR (rig.value ("peq1Q0"), 0.5f, 1.0e-4f);
    EXPECT_NEAR (rig.value ("peq1Freq0"), eqgraph::frequencyAtX (middle.x, g), 1.0f);
    EXPECT_EQ (rig.undo().getUndoDescription(), "Add EQ Band");
    EXPECT_EQ (rig.selectorItems(), (juce::StringArray{"--", "1"}));
    EXPECT_EQ (panel.bandSelector.getSelectedId(), 1);
    ASSERT_NE (panel.getBandEditor(), nullptr);
    EXPECT_EQ (panel.getBandEditor()->getTitle(), "band 1");

    // Adding the band is one step: a single undo takes the count back to zero.
    rig.undo().undo();
    EXPECT_EQ (rig.value ("peq1NumBands"), 0.0f);

    // At 32 bands nothing is added.
    rig.set ("peq1NumBands", 32.0f);
    // The click goes to the graph's lower left corner, away from the 0 dB line. If it hit a handle
    // it would remove a band, and the count would drop to 31.
    rig.doubleClick ({(float)g.getX() + 3.0f, (float)g.getBottom() - 3.0f});
    EXPECT_EQ (rig.value ("peq1NumBands"), 32.0f);
}

TEST (ParametricEQEditing, RemovingABandShiftsValuesAndModulationAndOneUndoRestoresBoth)
{
    EqRig rig;
    auto& m = rig.modulation();
    const float frequencies[] = {100.0f, 300.0f, 1000.0f, 3000.0f, 9000.0f};
    for (int n = 0; n < 5; ++n)
    {
        // Each band gets its own frequency, gain, Q and modulation depth, and only the last has
        // type 3, so a value left behind or moved to the wrong index shows up.
        rig.addBand (frequencies[n], 0.1f * (float)n, n == 4 ? 3 : 8, 0.2f + 0.1f * (float)n);
        m.setSettings ("peq1Freq" + juce::String (n), lfoWithDepth (0.1f * (float)(n + 1)));
    }
    m.setSettings ("peq1Gain3", lfoWithDepth (0.77f));
    // The setup is written to the state tree and closed off in its own transaction, so that the
    // undo at the end takes back the removal alone.
    juce::ignoreUnused (rig.checks.processor().parameters.copyState());
    rig.undo().beginNewTransaction();

    // The button stays down after the double-click, because the test goes on to move the mouse
    // before it releases it.
    rig.doubleClick (rig.handle (2), false); // the handle numbered 3, not yet released
    EXPECT_EQ (rig.undo().getUndoDescription(), "Remove EQ Band");
    EXPECT_EQ (rig.value ("peq1NumBands"), 4.0f);
    // The EQ itself must have the new count straight away, although no audio block has been
    // processed since.
    EXPECT_EQ (rig.eq->getNumBands(), 4);
    EXPECT_NEAR (rig.value ("peq1Freq2"), 3000.0f, 1.0f);
    EXPECT_NEAR (rig.value ("peq1Freq3"), 9000.0f, 1.0f);
    // Index 3 now holds what was band 4: type 3 and a Q of 0.2 + 0.1 x 4 = 0.6.
    EXPECT_EQ (rig.value ("peq1Type3"), 3.0f);
    EXPECT_NEAR (rig.value ("peq1Q3"), 0.6f, 0.006f);
    EXPECT_NEAR (rig.eq->getBandFreq (3), 9000.0f, 1.0f) << "the EQ's own state agrees";
    // The freed slot.
    EXPECT_EQ (rig.value ("peq1Type4"), 8.0f);
    EXPECT_NEAR (rig.value ("peq1Freq4"), 1000.0f, 1.0f);
    EXPECT_NEAR (rig.value ("peq1Q4"), 0.5f, 1.0e-4f);
    EXPECT_EQ (rig.value ("peq1Active4"), 1.0f);
    // Modulation moved with its band.
    EXPECT_FLOAT_EQ (m.getSettings ("peq1Freq2").lfoDepth, 0.4f);
    EXPECT_FLOAT_EQ (m.getSettings ("peq1Freq3").lfoDepth, 0.5f);
    EXPECT_FLOAT_EQ (m.getSettings ("peq1Gain2").lfoDepth, 0.77f);
    EXPECT_FALSE (m.hasSettings ("peq1Freq4"));
    EXPECT_EQ (rig.eqPanel->getSelectedBand(), -1);
    EXPECT_EQ (rig.selectorItems(), (juce::StringArray{"--", "1", "2", "3", "4"}));

    // A move before the double-click's release does not drag the band that took the index.
    rig.eqPanel->mouseDrag (rig.at ({10.0f, 10.0f}));
    rig.eqPanel->mouseUp (rig.at ({10.0f, 10.0f}));
    EXPECT_NEAR (rig.value ("peq1Freq2"), 3000.0f, 1.0f);

    // Values and modulation live in different places, but the removal is one step, so a single
    // undo must bring back both.
    rig.undo().undo();
    EXPECT_EQ (rig.value ("peq1NumBands"), 5.0f);
    EXPECT_NEAR (rig.value ("peq1Freq2"), 1000.0f, 1.0f);
    EXPECT_NEAR (rig.value ("peq1Freq4"), 9000.0f, 1.0f);
    for (int n = 0; n < 5; ++n)
        EXPECT_FLOAT_EQ (m.getSettings ("peq1Freq" + juce::String (n)).lfoDepth, 0.1f * (float)(n + 1)) << n;
    EXPECT_FLOAT_EQ (m.getSettings ("peq1Gain3").lfoDepth, 0.77f);
    // Before the removal this parameter had no modulation. The undo must take away what had moved
    // here as well as restore index 3.
    EXPECT_FALSE (m.hasSettings ("peq1Gain2"));
}

TEST (ParametricEQEditing, TheDeleteButtonRemovesOnlyASelectedBand)
{
    EqRig rig;
    rig.addBand (200.0f, 0.0f);
    rig.addBand (2000.0f, 0.0f);
    rig.eqPanel->deleteBandButton.triggerClick();
    // triggerClick() only posts the click. Nothing is expected to change, so there is no state to
    // wait for and the messages run for a fixed time.
    qs::test::pumpMessagesFor (10);
    EXPECT_EQ (rig.value ("peq1NumBands"), 2.0f) << "nothing selected: nothing removed";

    rig.eqPanel->selectBand (0);
    rig.eqPanel->deleteBandButton.triggerClick();
    // The click arrives through the message loop, so the test waits for the count to fall before
    // it looks at the band that moved up.
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return rig.value ("peq1NumBands") == 1.0f; }));
    EXPECT_NEAR (rig.value ("peq1Freq0"), 2000.0f, 1.0f);
    EXPECT_EQ (rig.undo().getUndoDescription(), "Delete EQ Band");

    rig.eqPanel->selectBand (0);
    // The direct call works at once, without messages. It removes the last band and leaves just
    // "--" in the selector.
    rig.eqPanel->deleteSelectedBand();
    EXPECT_EQ (rig.value ("peq1NumBands"), 0.0f);
    EXPECT_EQ (rig.selectorItems(), juce::StringArray{"--"});
}

// The check: a handle dragged on the graph changes what the processor renders at the
// band's frequency by the gain the graph shows.
TEST (ParametricEQEditing, DraggingAHandleMovesTheRenderedResponse)
{
    EqRig rig;
    const double rate = 48000.0;
    rig.doubleClick ({eqgraph::xForFrequency (1000.0f, rig.eqPanel->getGraphArea()),
                      (float)rig.eqPanel->getGraphArea().getCentreY()});
    ASSERT_EQ (rig.value ("peq1NumBands"), 1.0f);
    // The double-click gives a frequency that depends on the pixel grid. It is set to exactly 1000
    // Hz, so that the test tone meets the band at its centre.
    rig.set ("peq1Freq0", 1000.0f);
    rig.set ("peq1Q0", 1.0f);

    auto& processor = rig.checks.processor();
    const auto levelAt1k = [&]
    {
        // 94 blocks of 512 are 48128 samples, just over a second at 48 kHz. A whole number of
        // blocks keeps the copy below within the sine's data.
        const auto sine = qs::test::makeSine (1000.0, rate, 94 * 512, 0.1f); // about a second
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        std::vector<float> out;
        for (size_t start = 0; start < sine.size(); start += 512)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, sine.data() + start, 512);
            processor.processBlock (block, midi);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + 512);
        }
        // Only the last quarter of a second, 12000 samples, is measured, so the start of the tone
        // and the smoothing of the parameters have no part in the result.
        const int tail = (int)rate / 4;
        return qs::test::amplitudeAt (out.data() + out.size() - (size_t)tail, tail, 1000.0, rate);
    };
    // The first level is taken with the band already there at 0 dB. The rest of the signal path
    // affects both measurements alike and drops out of their ratio.
    const double before = levelAt1k();
    // The level is a divisor later on. A silent output must stop the test here and not give a
    // meaningless ratio.
    ASSERT_GT (before, 1.0e-4);

    // Up to +12 dB on the graph's scale (48 dB range at the time of the press).
    const auto a = rig.eqPanel->getGraphArea();
    rig.eqPanel->computeDisplayRange();
    // The target's height is worked out with the range that the drag itself uses. A different one
    // would put +12 dB at another height than the drag reads.
    const float range = rig.eqPanel->getDisplayRangeDb();
    // The x position stays at the handle's own, so the drag changes the gain and leaves the
    // frequency at the test tone.
    rig.drag (0, {{rig.handle (0).x, eqgraph::yForDb (12.0f, a, range)}});
    const float shownDb = rig.eq->getBandGain (0);
    EXPECT_NEAR (shownDb, 12.0f, 0.5f);
    const double after = levelAt1k();
    EXPECT_NEAR (qs::test::toDb (after / before), shownDb, 0.5);
}

TEST (ParametricEQBandEditor, RebindsOnSelectionAndDimsTheKnobsATypeDoesNotUse)
{
    EqRig rig;
    for (int n = 0; n < 3; ++n)
        rig.addBand (300.0f * (n + 1), 0.0f);
    auto& panel = *rig.eqPanel;
    panel.mouseDown (rig.at (rig.handle (2)));
    panel.mouseUp (rig.at (rig.handle (2)));
    auto* editor = panel.getBandEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getTitle(), "band 3");
    EXPECT_EQ (editor->getBounds().getWidth(), 339);
    EXPECT_EQ (editor->getBounds().getHeight(), 70);
    panel.mouseDown (rig.at (rig.handle (0)));
    panel.mouseUp (rig.at (rig.handle (0)));
    // The same pointer shows that the open editor was given the other band. A second editor would
    // have another address.
    EXPECT_EQ (panel.getBandEditor(), editor) << "re-bound, not re-opened";
    EXPECT_EQ (editor->getTitle(), "band 1");

    // The editor's knobs drive band 0 alone.
    editor->frequencySlider.setValue (2500.0, juce::sendNotificationSync);
    EXPECT_NEAR (rig.value ("peq1Freq0"), 2500.0f, 1.0f);
    EXPECT_NEAR (rig.value ("peq1Freq2"), 900.0f, 1.0f);

    struct Case
    {
        const char* type;
        std::vector<juce::Component*> dimmed;
    };
    // The lists are compared as vectors, so the order counts as well: frequency, Q, gain.
    for (const auto& c :
         std::vector<Case>{{"Peak", {}},
                           {"Low Shelf", {}},
                           {"HP 6dB", {&editor->qSlider, &editor->gainSlider}},
                           {"Notch", {&editor->gainSlider}},
                           {"Off", {&editor->frequencySlider, &editor->qSlider, &editor->gainSlider}}})
    {
        rig.set ("peq1Type0", (float)qs::gui::parametricBandTypes().indexOf (c.type));
        // The editor follows a changed type through the message loop, so the messages must run
        // before its box and knobs are read.
        qs::test::pumpMessagesFor (5);
        EXPECT_EQ (editor->typeBox.getText(), c.type);
        EXPECT_EQ (editor->unusedKnobs(), c.dimmed) << c.type;
    }

    // A dimmed knob shows the disabled pattern; with the slot off the veil covers the editor.
    const auto withOff = qs::test::renderComponent (*editor);
    rig.set ("peq1Type0", 8.0f);
    qs::test::pumpMessagesFor (5);
    const auto withPeak = qs::test::renderComponent (*editor);
    // The text in the type box changes as well, so a few differing pixels would not prove that the
    // knobs look different.
    EXPECT_GT (qs::test::countDifferingPixels (withOff, withPeak), 200);
    rig.selector->enableButton.setToggleState (false, juce::sendNotificationSync);
    // The tick passes the slot's switched-off state on to the open editor.
    panel.timerCallback();
    EXPECT_TRUE (editor->isVeiled());
    // The choice of dimmed knobs must still follow the type while the veil lies over the editor.
    rig.set ("peq1Type0", 0.0f);
    qs::test::pumpMessagesFor (5);
    EXPECT_FALSE (editor->unusedKnobs().empty());
}

TEST (ParametricEQBandEditor, InitialiseAndRandomiseTheSelectedBandByScope)
{
    EqRig rig;
    // Frequency, gain, type and Q all start away from their defaults, so a value that the reset
    // misses stands out.
    rig.addBand (3000.0f, 0.5f, 3, 0.9f);
    auto& m = rig.modulation();
    auto& panel = *rig.eqPanel;
    panel.selectBand (0);
    auto* editor = panel.getBandEditor();
    ASSERT_NE (editor, nullptr);

    // Values scope: the values reset, the modulation stays.
    m.setSettings ("peq1Freq0", lfoWithDepth (0.3f));
    editor->randomisationStrip.setScope ((int)qs::RandomizeScope::ParameterValues);
    editor->randomisationStrip.initializeClicked();
    EXPECT_NEAR (rig.value ("peq1Freq0"), 1000.0f, 1.0f);
    EXPECT_EQ (rig.value ("peq1Type0"), 8.0f);
    EXPECT_NEAR (rig.value ("peq1Q0"), 0.5f, 1.0e-4f);
    EXPECT_TRUE (m.hasSettings ("peq1Freq0"));

    // Values and modulation: the modulation goes too, and one undo restores both.
    rig.set ("peq1Freq0", 3000.0f);
    // The changed frequency is written to the state tree and closed off first, so that the undo
    // below returns to 3000 Hz and no further.
    juce::ignoreUnused (rig.checks.processor().parameters.copyState());
    rig.undo().beginNewTransaction();
    editor->randomisationStrip.setScope ((int)qs::RandomizeScope::ValuesAndModulation);
    editor->randomisationStrip.initializeClicked();
    EXPECT_NEAR (rig.value ("peq1Freq0"), 1000.0f, 1.0f);
    EXPECT_FALSE (m.hasSettings ("peq1Freq0"));
    rig.undo().undo();
    EXPECT_NEAR (rig.value ("peq1Freq0"), 3000.0f, 1.0f);
    EXPECT_TRUE (m.hasSettings ("peq1Freq0"));

    // A type marked not randomizable stays while the others change.
    rig.set ("peq1Type0", 5.0f);
    // The flags are read, changed in one place and written back, so the parameter's other flags
    // keep their values.
    auto flags = rig.randomisation().getFlags ("peq1Type0");
    flags.randomizable = false;
    rig.checks.context (1.0f).services.applyRandomizationFlags ("peq1Type0", flags, true, false);
    const float q = rig.value ("peq1Q0"), f = rig.value ("peq1Freq0");
    editor->randomisationStrip.setScope ((int)qs::RandomizeScope::ParameterValues);
    editor->randomisationStrip.randomizeClicked (0.5f);
    EXPECT_EQ (rig.value ("peq1Type0"), 5.0f);
    // One changed value is enough, since a single random draw may land on the old one.
    EXPECT_TRUE (rig.value ("peq1Q0") != q || rig.value ("peq1Freq0") != f);
}

TEST (ParametricEQBands, InitialiseAndRandomiseHonourFlagsAndScopes)
{
    EqRig rig;
    auto& panel = *rig.eqPanel;
    auto& m = rig.modulation();
    auto& controller = rig.checks.processor().randomizationController;
    const auto setFlag = [&] (const juce::String& id, bool randomizable)
    {
        auto flags = rig.randomisation().getFlags (id);
        flags.randomizable = randomizable;
        rig.checks.context (1.0f).services.applyRandomizationFlags (id, flags, true, false);
    };

    // Randomize with no bands changes nothing.
    panel.randomiseBands (1.0f);
    EXPECT_EQ (rig.value ("peq1NumBands"), 0.0f);

    for (int n = 0; n < 3; ++n)
        rig.addBand (500.0f, 0.0f);
    setFlag ("peq1Freq1", false);
    // Two passes make it less likely that a free band happens to stay at 500 Hz. The test fails
    // only if bands 0 and 2 are both still there.
    for (int pass = 0; pass < 2; ++pass)
        panel.randomise();
    EXPECT_NEAR (rig.value ("peq1Freq1"), 500.0f, 1.0f) << "not randomizable";
    EXPECT_FALSE (rig.value ("peq1Freq0") == 500.0f && rig.value ("peq1Freq2") == 500.0f);
    EXPECT_EQ (rig.value ("peq1NumBands"), 3.0f) << "randomise keeps the band count";
    EXPECT_EQ (rig.undo().getUndoDescription(), "Randomize Parametric EQ");

    // Values scope, no batch: band modulation is left alone; another scope randomises it.
    m.setSettings ("peq1Q0", lfoWithDepth (0.3f));
    const auto before = m.getSettings ("peq1Q0");
    // The scope of the panel's own strip decides when no batch is open. With values alone, the
    // LFO's depth and rate must stay exactly the same.
    panel.randomisationStrip.setScope ((int)qs::RandomizeScope::ParameterValues);
    panel.randomiseBands (1.0f);
    EXPECT_FLOAT_EQ (m.getSettings ("peq1Q0").lfoDepth, before.lfoDepth);
    EXPECT_FLOAT_EQ (m.getSettings ("peq1Q0").rate, before.rate);
    panel.randomisationStrip.setScope ((int)qs::RandomizeScope::ValuesAndModulation);
    panel.randomiseBands (1.0f);
    const auto after = m.getSettings ("peq1Q0");
    // The draw may also switch the LFO off, which leaves its other settings as they were.
    EXPECT_TRUE (after.lfoEnabled != before.lfoEnabled || after.lfoDepth != before.lfoDepth ||
                 after.rate != before.rate || after.waveform != before.waveform);

    // Init inside a batch without modulation keeps it; alone it removes it and every band.
    {
        // The last argument says that the batch leaves modulation out, and it overrides the
        // strip's scope, which still includes it. The inner block closes the batch before the
        // checks.
        qsRandomizationController::ScopedTransaction batch (&controller, "outer", false);
        panel.initialiseBands();
    }
    EXPECT_TRUE (m.hasSettings ("peq1Q0"));
    EXPECT_EQ (rig.value ("peq1NumBands"), 0.0f);
    // Removing the bands also resets their values, but a parameter marked not randomizable keeps
    // its own: band 1 stays at 500 Hz while band 0 returns to 1000.
    EXPECT_NEAR (rig.value ("peq1Freq1"), 500.0f, 1.0f) << "not randomizable: kept";
    EXPECT_NEAR (rig.value ("peq1Freq0"), 1000.0f, 1.0f);
    // The count is raised again so that the call outside a batch has bands to remove. Now the
    // strip's scope applies, and the modulation goes too.
    rig.set ("peq1NumBands", 2.0f);
    panel.initialiseBands();
    EXPECT_FALSE (m.hasSettings ("peq1Q0"));
    EXPECT_EQ (rig.value ("peq1NumBands"), 0.0f);
    EXPECT_EQ (rig.undo().getUndoDescription(), "Init EQ Bands");

    // The panel's initialise keeps the count and resets the shown bands.
    rig.addBand (4000.0f, 0.5f, 9);
    // refreshFromParameters() differs from initialiseBands() in that the band stays and only its
    // values go back to the defaults.
    panel.refreshFromParameters();
    EXPECT_EQ (rig.value ("peq1NumBands"), 1.0f);
    EXPECT_EQ (rig.value ("peq1Type0"), 8.0f);
    EXPECT_NEAR (rig.value ("peq1Gain0"), 0.0f, 0.011f);
}

TEST (ParametricEQBands, TheGlobalAndToneActionsReachTheBandsOnlyWhileTheSlotIsParametric)
{
    EqRig rig;
    auto& controller = rig.checks.processor().randomizationController;
    for (int n = 0; n < 4; ++n)
        rig.addBand (700.0f, 0.0f);
    controller.randomize ({"global"}, 1.0f);
    int moved = 0;
    for (int n = 0; n < 4; ++n)
        moved += std::abs (rig.value ("peq1Freq" + juce::String (n)) - 700.0f) > 1.0f ? 1 : 0;
    // Three of the four must move by more than 1 Hz. One may stay, because a draw can land close
    // to 700 Hz.
    EXPECT_GE (moved, 3);
    // Initialising the "tone" group removes the bands altogether, where the randomising before it
    // kept them.
    controller.initialize ({"tone"});
    EXPECT_EQ (rig.value ("peq1NumBands"), 0.0f);

    for (int n = 0; n < 2; ++n)
        rig.addBand (700.0f, 0.0f);
    rig.set ("eq1Mode", 0.0f);
    // The mode change reaches the panel through the message loop. The actions must come after the
    // panel is hidden, or they would still find the slot parametric.
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return !rig.eqPanel->isVisible(); }));
    controller.randomize ({"global"}, 1.0f);
    controller.initialize ({"global"});
    // Both actions ran on "global", so the count and the frequency show that neither reached the
    // bands of the hidden panel.
    EXPECT_EQ (rig.value ("peq1NumBands"), 2.0f);
    EXPECT_NEAR (rig.value ("peq1Freq1"), 700.0f, 1.0f);
}

TEST (ParametricEQBandEditor, AClickElsewhereClosesItAndDeselects)
{
    EqRig rig;
    rig.addBand (400.0f, 0.0f);
    rig.addBand (4000.0f, 0.0f);
    juce::Component elsewhere;
    // The component shares the panel's parent but lies far from the panel and its band editor, so
    // a press on it counts as outside.
    rig.editor.addAndMakeVisible (elsewhere);
    elsewhere.setBounds (1300, 600, 50, 50);
    auto& panel = *rig.eqPanel;
    auto& host = panel.getBandEditorHost();

    // The slot is switched off before the band is selected, so the editor must take on the veil as
    // it opens and not at a later change.
    rig.selector->enableButton.setToggleState (false, juce::sendNotificationSync);
    panel.selectBand (1);
    ASSERT_NE (panel.getBandEditor(), nullptr);
    EXPECT_TRUE (panel.getBandEditor()->isVeiled()) << "opened while the slot is off";

    auto* detector = host.getClickOutsideDetector();
    ASSERT_NE (detector, nullptr);
    detector->mouseDown (qs::test::mouseEventAt (panel, rig.handle (0), qs::test::leftButton));
    // The messages run for a while so that a close put off to the message loop would have time to
    // show. Without the wait the check could pass too early.
    qs::test::pumpMessagesFor (30);
    EXPECT_FALSE (host.isClosing()) << "a press on the panel is inside";
    detector->mouseDown (qs::test::mouseEventAt (elsewhere, {2.0f, 2.0f}, qs::test::leftButton));
    // The press must close the editor, whether the fade is still running or has already finished
    // when the test looks.
    ASSERT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return host.isClosing() || host.getContent() == nullptr; }));
    // Closing from outside must also clear the panel's selection and the selector's text, or the
    // panel would show a selected band with no editor.
    EXPECT_EQ (panel.getSelectedBand(), -1);
    EXPECT_TRUE (panel.bandSelector.getText().isEmpty());
    rig.editor.removeChildComponent (&elsewhere);
}
} // namespace
