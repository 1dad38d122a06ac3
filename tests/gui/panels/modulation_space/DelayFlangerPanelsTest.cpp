// The delay panel and both flanger panels bound to the product layout, driven as a user drives them.
#include <gtest/gtest.h>

#include "dsp/modulation_space/Flanger.h"
#include "dsp/modulation_space/StereoDelay.h"
#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/modulation_space/DelayComponent.h"
#include "gui/panels/modulation_space/FlangerComponent.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "parameters/ParameterLayout.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/ParameterTreeHolder.h"

namespace
{
using qs::gui::DelayComponent;
using qs::gui::FlangerComponent;

// Binds one panel type to its effect over the full parameter layout. The prefix selects the
// parameter identifiers and the page becomes a randomisation group. With bindEffect false the
// panel gets a null effect but still binds to the tree. The panel is declared after all it points
// to, so it is destroyed first.
template <typename Panel, typename Effect> struct Rig
{
    Rig (const juce::String& prefix, const juce::String& page, bool bindEffect = true)
    {
        // The effect reads the same prefixed parameters as the panel, so the two must be given the
        // same prefix.
        effect.setState (&holder.tree(), prefix);
        effect.prepare (48000.0, 256);
        panel.setGroupName (page);
        missing = panel.attachToState (bindEffect ? &effect : nullptr, &holder.tree(), prefix);
        panel.applyTextBoxStyle();
        panel.attach (&manager, &controller);
        panel.setSize (Panel::designWidth, 135);
    }

    // Returns the value in the parameter's own units, such as a choice index or milliseconds, not
    // 0..1. The id must exist, as the pointer is not checked.
    float value (const juce::String& id) { return holder.tree().getRawParameterValue (id)->load(); }

    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout()};
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qsCustomLookAndFeel laf;
    Effect effect;
    Panel panel{&laf};
    juce::StringArray missing;
};

using DelayRig = Rig<DelayComponent, qs::dsp::StereoDelay>;
using FlangerRig = Rig<FlangerComponent, qs::dsp::Flanger>;

// Returns the ids that do not belong to the prefix. "flanger" is itself the start of "flanger2",
// so "flanger2Mix" would pass for the first instance on startsWith alone; the second condition
// reports it.
juce::StringArray unmatched (const juce::StringArray& ids, const juce::String& prefix)
{
    juce::StringArray others;
    for (const auto& id : ids)
        if (!id.startsWith (prefix) || (prefix == "flanger" && id.startsWith ("flanger2")))
            others.add (id);
    return others;
}

// Each flanger binds, groups and keys its own identifiers; the Post one's strip reaches only its own.
TEST (FlangerPanel, EachInstanceKeepsItsIdentifiersAndGroups)
{
    const std::tuple<const char*, const char*> instances[] = {{"flanger", "pre"}, {"flanger2", "post"}};
    for (const auto& [prefix, page] : instances)
    {
        FlangerRig rig (prefix, page);
        auto& p = rig.panel;
        EXPECT_TRUE (rig.missing.isEmpty()) << rig.missing.joinIntoString (", ");
        const auto bound = p.getControlBinding()->getBoundIds();
        EXPECT_EQ (bound.size(), 13) << bound.joinIntoString (", ");
        EXPECT_TRUE (unmatched (bound, prefix).isEmpty()) << unmatched (bound, prefix).joinIntoString (", ");
        // StringArray equality compares order too, so the groups must come as global, prefix,
        // page.
        const juce::StringArray main{"global", prefix, page};
        EXPECT_EQ (p.getRandomisationGroups(), main);
        EXPECT_EQ (p.strip.groupKeys, juce::StringArray ({prefix}));
        EXPECT_EQ (p.delayRangeSlider.getGroupKeys(), main);
        EXPECT_EQ (p.rateControl.leftSlider.getGroupKeys(), main);
        // The enable button lacks the prefix group, which is the strip's only key, so the strip's
        // actions do not reach it.
        EXPECT_EQ (p.enableButton.getGroupKeys(), juce::StringArray ({"global", page}));
        // The range slider drives two parameters but is registered under the minimum's id.
        EXPECT_EQ (p.delayRangeSlider.getRandomizationId(), juce::String (prefix) + "MinDelay");
    }

    // The Post strip's Randomize moves only "flanger2" parameters.
    FlangerRig rig ("flanger2", "post");
    // The rolls are not seeded and one may land where a value started, so a move in any of the
    // eight counts.
    bool ownMoved = false;
    for (int i = 0; i < 8; ++i)
    {
        rig.panel.strip.randomizeClicked (1.0f);
        qs::test::pumpMessagesFor (5);
        ownMoved = ownMoved || rig.value ("flanger2Feedback") != 0.0f || rig.value ("flanger2Mix") != 0.5f;
    }
    EXPECT_TRUE (ownMoved);
    // The other instance lives in the same tree, so a strip that matched too widely would have
    // moved these off their defaults.
    auto* pre = rig.holder.tree().getParameter ("flangerFeedback");
    EXPECT_EQ (pre->getValue(), pre->getDefaultValue());
    auto* preMix = rig.holder.tree().getParameter ("flangerMix");
    EXPECT_EQ (preMix->getValue(), preMix->getDefaultValue());
}

// The panel is never attached, so it has no prefix and must fall back to the plain flanger key.
TEST (FlangerPanel, EmptyPrefixKeysTheStripAndRandomiseAsFlanger)
{
    qsCustomLookAndFeel laf;
    FlangerComponent panel (&laf);
    EXPECT_EQ (panel.strip.groupKeys, juce::StringArray ({"flanger"}));
    EXPECT_EQ (panel.getGroupKey(), "flanger");
    EXPECT_EQ (panel.getRandomisationGroups(), juce::StringArray ({"global", "flanger"}));
}

TEST (FlangerPanel, BarberpoleModesHideTheWaveformBox)
{
    FlangerRig rig ("flanger2", "post");
    auto& p = rig.panel;
    EXPECT_TRUE (p.waveformBox.isVisible());
    // Box ids start at 1 and parameter values at 0, so id 2 stores 1. Going back to id 1 between
    // the two hiding modes checks that the box reappears.
    const std::pair<int, bool> picks[] = {{2, false}, {1, true}, {3, false}};
    for (const auto& [id, shown] : picks)
    {
        p.modeBox.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (p.waveformBox.isVisible(), shown) << id;
        EXPECT_EQ (rig.value ("flanger2Mode"), (float)(id - 1));
    }
    // A preset (or the host) that sets a barberpole mode hides it through the attachment.
    p.modeBox.setSelectedId (1, juce::sendNotificationSync);
    // A normalised value: over the modes 0 to 2, 0.5 gives index 1, which is box id 2.
    rig.holder.tree().getParameter ("flanger2Mode")->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return !p.waveformBox.isVisible(); }));
}

TEST (FlangerPanel, InitializeMovesBothDelayThumbsToTheirDefaults)
{
    FlangerRig rig ("flanger", "pre");
    auto& p = rig.panel;
    // The high thumb moves first, so the low value of 10 is set below a high value already at 40.
    p.delayRangeSlider.setHighValue (40.0, 3);
    p.delayRangeSlider.setLowValue (10.0, 3);
    qs::test::pumpMessagesFor (20);
    EXPECT_NEAR (rig.value ("flangerMinDelay"), 10.0f, 0.05f);
    EXPECT_NEAR (rig.value ("flangerMaxDelay"), 40.0f, 0.05f);
    p.refreshFromParameters();
    qs::test::pumpMessagesFor (20);
    auto* low = rig.holder.tree().getParameter ("flangerMinDelay");
    auto* high = rig.holder.tree().getParameter ("flangerMaxDelay");
    // Defaults are stored normalised, so they are converted to the parameter's own units before
    // comparing with the raw value.
    EXPECT_NEAR (rig.value ("flangerMinDelay"), low->convertFrom0to1 (low->getDefaultValue()), 0.05f);
    EXPECT_NEAR (rig.value ("flangerMaxDelay"), high->convertFrom0to1 (high->getDefaultValue()), 0.05f);
    // The thumb is checked as well, since a parameter could be reset while the slider still shows
    // the old value.
    EXPECT_NEAR (p.delayRangeSlider.getLowValue(), low->convertFrom0to1 (low->getDefaultValue()), 0.05);
}

// The note values convert at the effect's host tempo; at 120 while there is no effect or no
// tempo is known.
TEST (DelayFlangerPanels, TheTempoProviderFallsBackTo120)
{
    {
        DelayRig unbound ("delay", "post", false);
        EXPECT_EQ (unbound.panel.getTempo(), 120.0);
        DelayRig noTempo ("delay", "post");
        EXPECT_EQ (noTempo.panel.getTempo(), 120.0);
        // Only the effect is told the tempo; the panel has to ask it again on each getTempo() call
        // rather than keep the first answer.
        noTempo.effect.updateTempo (90.0);
        EXPECT_EQ (noTempo.panel.getTempo(), 90.0);
    }
    FlangerRig unbound ("flanger", "pre", false);
    EXPECT_EQ (unbound.panel.getTempo(), 120.0);
    FlangerRig noTempo ("flanger", "pre");
    EXPECT_EQ (noTempo.panel.getTempo(), 120.0);
    noTempo.effect.updateTempo (140.0);
    EXPECT_EQ (noTempo.panel.getTempo(), 140.0);
}

TEST (DelayPanel, IdentifiersGroupsAndTexts)
{
    DelayRig rig ("delay", "post");
    auto& p = rig.panel;
    EXPECT_TRUE (rig.missing.isEmpty()) << rig.missing.joinIntoString (", ");
    const auto bound = p.getControlBinding()->getBoundIds();
    for (const auto* id : {"delayEnabled", "delayLeftTime", "delayRightTime", "delayLeftNoteValue",
                           "delayRightNoteValue", "delayTempoSync", "delayTimeLinked", "delayFeedback",
                           "delayHPFFreq", "delayLPFFreq", "delayFilterQ", "delayMix", "delaySpillover"})
        EXPECT_TRUE (bound.contains (id)) << id;
    // With the 13 distinct ids found above, this count proves that nothing else is bound.
    EXPECT_EQ (bound.size(), 13);
    EXPECT_EQ (p.getRandomisationGroups(), juce::StringArray ({"global", "delay", "post"}));
    EXPECT_EQ (p.strip.groupKeys, juce::StringArray ({"delay"}));
    EXPECT_EQ (p.feedbackSlider.getGroupKeys(), juce::StringArray ({"global", "delay", "post"}));
    EXPECT_EQ (p.spilloverButton.getButtonText(), "Spillover");
    EXPECT_EQ (p.spilloverButton.getRandomizationId(), "delaySpillover");
    // Without group keys no strip or global action can match the switch, though it still carries a
    // randomisation id.
    EXPECT_TRUE (p.spilloverButton.getGroupKeys().isEmpty());
    EXPECT_EQ (p.frame.getText(), "delay");
}

// Neither the strip nor a global Randomize touch the spill-over switch; they do move the rest.
TEST (DelayPanel, SpilloverIsNeverRandomised)
{
    DelayRig rig ("delay", "post");
    auto& p = rig.panel;
    p.spilloverButton.setToggleState (true, juce::sendNotificationSync);
    ASSERT_EQ (rig.value ("delaySpillover"), 1.0f);
    bool feedbackMoved = false;
    for (int i = 0; i < 16; ++i)
    {
        // Cleared every round, so a request left from an earlier round cannot satisfy the check
        // below.
        rig.effect.enableFade.restartRequested.store (false);
        // Both routes are used: the strip matches on the delay group, the controller on the global
        // one.
        p.strip.randomizeClicked (1.0f);
        rig.controller.randomize ({"global"}, 1.0f);
        qs::test::pumpMessagesFor (5);
        EXPECT_TRUE (rig.effect.enableFade.restartRequested.load());
        EXPECT_EQ (rig.value ("delaySpillover"), 1.0f);
        // The raw feedback starts at 0.5, and the small margin keeps a rounding difference from
        // counting as a move.
        feedbackMoved = feedbackMoved || std::abs (rig.value ("delayFeedback") - 0.5f) > 1e-3f;
    }
    EXPECT_TRUE (feedbackMoved);
    p.strip.initializeClicked();
    rig.controller.initialize ({"global"});
    qs::test::pumpMessagesFor (5);
    EXPECT_EQ (rig.value ("delaySpillover"), 1.0f);
}

TEST (DelayPanel, SyncSwapsTheTimeKnobsForNoteValues)
{
    DelayRig rig ("delay", "post");
    auto& p = rig.panel;
    EXPECT_TRUE (p.timeControl.leftSlider.isVisible());
    EXPECT_FALSE (p.timeControl.leftNoteSlider.isVisible());
    // Set through the parameter, not the button, so the swap has to follow a change from a preset
    // or the host too.
    rig.holder.tree().getParameter ("delayTempoSync")->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return p.timeControl.leftNoteSlider.isVisible(); }));
    EXPECT_FALSE (p.timeControl.leftSlider.isVisible());
}
} // namespace

// Every item of the mode and waveform boxes fits its box when chosen, at scales 1 and 2.
TEST (FlangerPanel, EveryChoiceFitsItsBox)
{
    for (const float scale : {1.0f, 2.0f})
    {
        FlangerRig rig ("flanger", "pre");
        // The rig builds its panel before the scale is known, so the scale, the look and feel and
        // the scaled size are applied afterwards.
        rig.laf.uiScale = scale;
        rig.panel.setLookAndFeel (&rig.laf);
        rig.panel.setSize ((int)((float)FlangerComponent::designWidth * scale), (int)(135.0f * scale));
        for (auto* box : {&rig.panel.modeBox, &rig.panel.waveformBox})
            for (int i = 0; i < box->getNumItems(); ++i)
            {
                // A barberpole mode would hide the waveform box and leave its text undrawn. The
                // synchronous notification runs the handler that shows the box; the next selection
                // is silent, so trying the modes themselves does not hide it again.
                rig.panel.modeBox.setSelectedItemIndex (0, juce::sendNotificationSync); // waveform shown
                box->setSelectedItemIndex (i, juce::dontSendNotification);
                std::vector<qs::gui::DrawnText> cut;
                {
                    // Records text only while it is in scope, here for a single render. The box's
                    // text is drawn by a child component, hence the comparison with the parent.
                    const qs::gui::ScopedDrawnTextObserver observer (
                        [&] (const qs::gui::DrawnText& drawn)
                        {
                            if (drawn.component != nullptr && drawn.component->getParentComponent() == box &&
                                !drawn.fits())
                                cut.push_back (drawn);
                        });
                    qs::test::renderComponent (rig.panel);
                }
                for (const auto& drawn : cut)
                    ADD_FAILURE() << drawn.text << " needs " << drawn.width << " px in "
                                  << drawn.area.getWidth() << " at scale " << scale;
            }
        // The look and feel is detached before the rig is destroyed, as JUCE expects none to be in
        // use when it is deleted.
        rig.panel.setLookAndFeel (nullptr);
    }
}
