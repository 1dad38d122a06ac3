/*
 * Checks the filter control's frequency texts, its layout and its binding to a parameter tree. The
 * layout checks need no parameters, and the binding checks set no bounds. The middle section is
 * optional: a control shows and binds it only after enableMidSection(), called here before
 * setBounds() and attach(). Values that are set or reset are read back from the dial, the sliders
 * and the tree.
 */
#include <gtest/gtest.h>

#include "gui/foundation/HpLpControl.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "support/ParameterTreeHolder.h"

TEST (HpLpControl, FrequencyTextsUseKiloAboveAThousand)
{
    // The k form depends on the raw value, not the rounded one: 999.6 is below 1000, so it rounds
    // to "1000" without a k. Ties go to the even number, so 440.5 gives 440 and 441.5 gives 442.
    const std::pair<double, const char*> table[] = {
        {999.6, "1000"}, {1000.0, "1.00 k"}, {20000.0, "20.00 k"}, {1500.0, "1.50 k"},
        {440.0, "440"},  {440.5, "440"},     {441.5, "442"},
    };
    for (const auto& [value, text] : table)
        EXPECT_EQ (qs::HpLpControl::formatFrequency (value), juce::String (text)) << value;

    qsCustomLookAndFeel laf;
    qs::HpLpControl control (&laf, 0);
    control.filterDial.setRange (20.0, 20000.0, 0.0, 1.0);
    EXPECT_EQ (control.filterDial.formatValue (1500.0, false), "1.50 k Hz");
    EXPECT_EQ (control.filterDial.formatValue (440.0, false), "440 Hz");
}

TEST (HpLpControl, LayoutBoundsPerStyleAndPeakSection)
{
    qsCustomLookAndFeel laf;
    struct Case
    {
        bool peak;
        int style;
        juce::Rectangle<int> bounds, q, gain;
    };
    // The total width is where the rightmost slider ends: 98 + 60 = 158 and 140 + 60 = 200 in
    // style 0, 90 + 29 = 119 and 119 + 29 = 148 in style 1.
    const Case cases[] = {
        {false, 0, {0, 0, 158, 90}, {98, 0, 60, 60}, {}},
        {true, 0, {0, 0, 200, 90}, {98, 0, 60, 60}, {140, 30, 60, 60}},
        {false, 1, {0, 0, 119, 90}, {90, 0, 29, 87}, {}},
        {true, 1, {0, 0, 148, 90}, {90, 0, 29, 87}, {119, 0, 29, 87}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (qs::HpLpControl::layoutBounds (&laf, c.peak, c.style), c.bounds) << c.peak << c.style;
        qs::HpLpControl control (&laf, c.style);
        if (c.peak)
            control.enableMidSection();
        control.setBounds (c.bounds);
        EXPECT_EQ (control.getQSlider().getBounds(), c.q);
        EXPECT_EQ (control.getGainSlider().getBounds(), c.gain);
        EXPECT_EQ (control.getGainSlider().isVisible(), c.peak);
        EXPECT_EQ (control.filterDial.getBounds(), juce::Rectangle<int> (0, 0, 100, 90));
    }
    laf.uiScale = 2.0f;
    EXPECT_EQ (qs::HpLpControl::layoutBounds (&laf, true, 0), juce::Rectangle<int> (0, 0, 400, 180));
}

TEST (HpLpControl, BindsThePeakSectionOnlyWhenEnabled)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (qs::test::makeFloatParameter ("eqHPFFreq", 20.0f, 20000.0f, 80.0f));
    layout.add (qs::test::makeFloatParameter ("eqLPFFreq", 20.0f, 20000.0f, 12000.0f));
    layout.add (qs::test::makeFloatParameter ("eqMidFreq", 20.0f, 20000.0f, 1200.0f));
    layout.add (qs::test::makeFloatParameter ("eqFilterQ", 0.1f, 10.0f, 0.7f));
    layout.add (qs::test::makeFloatParameter ("eqMidGain", -24.0f, 24.0f, 0.0f));
    qs::test::ParameterTreeHolder holder (std::move (layout));
    qsCustomLookAndFeel laf;

    qs::HpLpControl plain (&laf, 0);
    plain.attach (holder.tree(), "eq");
    EXPECT_FALSE (plain.filterDial.hasMid);
    EXPECT_TRUE (plain.filterDial.midParameterId.isEmpty());
    EXPECT_EQ (plain.filterDial.lowValue, 80.0);
    EXPECT_NEAR (plain.getQSlider().getValue(), 0.7, 1e-6);

    qs::HpLpControl peak (&laf, 1);
    peak.enableMidSection();
    peak.attach (holder.tree(), "eq");
    EXPECT_TRUE (peak.filterDial.hasMid);
    EXPECT_EQ (peak.filterDial.defaultMid, 1200.0);
    // The new high value 50 lies below the low value 80, so the middle value has to drop from 1200
    // into the range 50 to 80.
    peak.filterDial.setHighValue (50.0, 3);
    EXPECT_EQ (peak.filterDial.lowValue, 50.0) << "the cutoffs swap";
    EXPECT_EQ (peak.filterDial.highValue, 80.0);
    EXPECT_LE (peak.filterDial.midValue, 80.0) << "the peak is pulled between them";
    EXPECT_GE (peak.filterDial.midValue, 50.0);
    // Moved off its default first, so that the reset has something to undo.
    holder.setValue ("eqMidGain", 6.0f);
    peak.resetToDefaults();
    EXPECT_EQ (peak.filterDial.lowValue, 80.0);
    EXPECT_EQ (peak.filterDial.highValue, 12000.0);
    EXPECT_NEAR (peak.filterDial.midValue, 1200.0, 0.01);
    EXPECT_NEAR (peak.getGainSlider().getValue(), 0.0, 1e-6);
    // Read from the parameter itself, to show that the reset reached the tree and not just the
    // slider.
    auto* gain = holder.tree().getParameter ("eqMidGain");
    EXPECT_NEAR (gain->convertFrom0to1 (gain->getValue()), 0.0f, 1e-4f);
}
