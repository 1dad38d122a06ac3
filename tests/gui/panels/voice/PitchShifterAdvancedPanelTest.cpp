// The pitch shifter's advanced panel over a real processor: sizes, captions and contents by
// algorithm, its randomisation groups, and its replacement when the algorithm changes.
#include <gtest/gtest.h>

#include "dsp/pitch/PitchShifter.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/panels/PanelCheckRig.h"
#include "gui/panels/pitch/PitchShifterAdvancedHost.h"
#include "gui/panels/pitch/PitchShifterAdvancedPanel.h"
#include "modulation/qsRandomizationController.h"
#include "processor/EffectContextFromProcessor.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"

namespace
{
using namespace qs::gui;

// Google Test builds a new fixture object for each test, so the rig member is not shared between
// tests.
class PitchShifterAdvanced : public ::testing::Test
{
protected:
    qs::core::EffectContext services (float scale = 1.0f) { return rig.context (scale).services; }
    // Looks the effect up by its id; the cast gives null if that slot holds another type.
    qs::dsp::PitchShifter* effect()
    {
        return dynamic_cast<qs::dsp::PitchShifter*> (services().effectAt ("pitchShifter"));
    }
    float value (const juce::String& id) { return rig.parameter (id)->getValue(); }

    qs::test::PanelCheckRig rig;
};

// A stand-in for the pitch shifter's panel: its algorithm box and switch, and the host.
struct OwnerPanel : juce::Component
{
    OwnerPanel (qs::test::PanelCheckRig& r, qsCustomLookAndFeel* laf)
        : advanced (*this, laf, algorithmBox, enable)
    {
        // Ids start at 1, so an id is the algorithm's index plus one. The items must be there
        // before the attachment, which turns the parameter's value into an item index by the item
        // count.
        algorithmBox.addItemList ({"Splice", "Smooth", "Peaks"}, 1);
        algorithmBox.setSelectedId (1, juce::dontSendNotification);
        attachment =
            std::make_unique<juce::ComboBoxParameterAttachment> (*r.parameter ("psAlgorithm"), algorithmBox);
        // Set after the attachment, whose first sync of the box therefore cannot call the host
        // before it has its services.
        algorithmBox.onChange = [this] { advanced.algorithmChanged(); };
        // The button flips its own state first and then calls onClick, so the host is told after
        // the new state is in place.
        enable.setClickingTogglesState (true);
        enable.onClick = [this] { advanced.enableSwitchClicked(); };
        const auto s = r.context (1.0f).services;
        advanced.setServices ({dynamic_cast<qs::dsp::PitchShifter*> (s.effectAt ("pitchShifter")),
                               s.parameters,
                               s.randomizationManager,
                               s.randomizationController,
                               "pre",
                               {}});
        setBounds (20, 20, 300, 135);
        editor.setSize (1200, 600);
        editor.addAndMakeVisible (*this);
    }
    // Members go in reverse order, which would destroy the host before the attachment. Dropping
    // the attachment first means no parameter change can move the box and call a host already
    // gone.
    ~OwnerPanel() override { attachment.reset(); }

    // Null when the host has no content, which the last test reads as closed.
    PitchShifterAdvancedPanel* shown()
    {
        return dynamic_cast<PitchShifterAdvancedPanel*> (advanced.getHost().getContent());
    }

    // The box and the switch come before the host because its constructor takes them by reference;
    // they are built first and outlive it.
    juce::Component editor;
    juce::ComboBox algorithmBox;
    qsRandomizableButton enable;
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;
    PitchShifterAdvancedHost advanced;
};
} // namespace

TEST_F (PitchShifterAdvanced, SizesCaptionsAndContentsByAlgorithm)
{
    struct Case
    {
        int algorithm;
        const char* caption;
        const char* name;
    };
    // Algorithm 7 has none of the three contents: the panel keeps its general caption and its
    // size, and shows none of them.
    const Case cases[] = {{0, "octaver/advanced", "splice"},
                          {1, "smooth/advanced", "smooth"},
                          {2, "peaks/advanced", "peaks"},
                          {7, "pitch shifter/advanced", "other"}};
    for (const float scale : {1.0f, 2.0f})
        for (const auto& c : cases)
        {
            auto& laf = rig.lookAndFeel (scale);
            PitchShifterAdvancedPanel panel (&laf);
            EXPECT_EQ (panel.getTitle(), "pitch shifter/advanced");
            panel.setLookAndFeel (&laf);
            panel.attachToState (effect(), services().parameters, c.algorithm);
            panel.attachRandomisation (services().randomizationManager, services().randomizationController,
                                       "pre");
            EXPECT_EQ (panel.getTitle(), c.caption);
            // One size for all the algorithms: 350 x 150 at scale 1, 700 x 300 at scale 2.
            EXPECT_EQ (panel.getWidth(), (int)(350 * scale)) << c.name;
            EXPECT_EQ (panel.getHeight(), (int)(150 * scale)) << c.name;
            EXPECT_EQ (panel.xfade.isVisible(), c.algorithm == 0);
            EXPECT_EQ (panel.smoothPanel.isVisible(), c.algorithm == 1);
            EXPECT_EQ (panel.peaksPanel.isVisible(), c.algorithm == 2);
            // The casts give the list one element type, without which the loop's braces do not
            // compile.
            for (auto* child : {(juce::Component*)&panel.xfade, (juce::Component*)&panel.smoothPanel,
                                (juce::Component*)&panel.peaksPanel})
                if (child->isVisible())
                {
                    EXPECT_TRUE (panel.getLocalBounds().contains (child->getBounds())) << c.name;
                }
            if (c.algorithm == 1)
            {
                // A child's bounds are relative to its parent, so this button is held against
                // smoothPanel and not the whole panel.
                EXPECT_TRUE (panel.smoothPanel.getLocalBounds().contains (
                    panel.smoothPanel.formantCompensate.getBounds()));
            }
            qs::test::writeGalleryPng ("panels", qs::test::renderComponent (panel),
                                       juce::String ("pitchShifter-advanced-") + c.name + "@" +
                                           juce::String ((int)scale) + "x.png");
            panel.setLookAndFeel (nullptr);
        }
}

TEST_F (PitchShifterAdvanced, GroupsKeepTheCrossfadeToTheAdvancedStrip)
{
    auto& laf = rig.lookAndFeel (1.0f);
    auto* controller = services().randomizationController;
    PitchShifterAdvancedPanel panel (&laf);
    // Attached for Smooth, yet the Peaks and crossfade ids below are bound as well: binding does
    // not depend on the algorithm shown.
    panel.attachToState (effect(), services().parameters, 1);
    panel.attachRandomisation (services().randomizationManager, controller, "pre");
    EXPECT_EQ (panel.getControlBinding().getBoundIds(), juce::StringArray ("psResampleCrossfadeMs"));
    EXPECT_EQ (panel.smoothPanel.getControlBinding().getBoundIds().size(), 7);
    EXPECT_EQ (panel.peaksPanel.getControlBinding().getBoundIds(),
               juce::StringArray (
                   {"psPeaksLatencyMs", "psPeaksTimbre", "psPeaksTonalityLimit", "psPeaksTransientReset"}));
    EXPECT_EQ (panel.strip.groupKeys, juce::StringArray ("pitchshifter-advanced"));

    // The pitch shifter's own key reaches the engines, never the crossfade.
    const float crossfade = value ("psResampleCrossfadeMs");
    bool enginesMoved = false;
    // A random value may land on its default, so up to four draws are made, and one of the two
    // parameters moving is enough.
    for (int attempt = 0; attempt < 4 && !enginesMoved; ++attempt)
    {
        controller->randomize ({"pitchshifter"}, 1.0f);
        qs::test::pumpMessagesFor (5);
        enginesMoved =
            value ("psPeaksTimbre") != rig.parameter ("psPeaksTimbre")->getDefaultValue() ||
            value ("psSmoothFormantFactor") != rig.parameter ("psSmoothFormantFactor")->getDefaultValue();
    }
    EXPECT_TRUE (enginesMoved);
    EXPECT_EQ (value ("psResampleCrossfadeMs"), crossfade);

    // The advanced strip's key reaches the crossfade too (shown for Splice: the controller passes
    // over hidden controls).
    PitchShifterAdvancedPanel splice (&laf);
    splice.attachToState (effect(), services().parameters, 0);
    splice.attachRandomisation (services().randomizationManager, controller, "pre");
    bool crossfadeMoved = false;
    for (int attempt = 0; attempt < 4 && !crossfadeMoved; ++attempt)
    {
        controller->randomize ({"pitchshifter-advanced"}, 1.0f);
        qs::test::pumpMessagesFor (5);
        crossfadeMoved = value ("psResampleCrossfadeMs") != crossfade;
    }
    EXPECT_TRUE (crossfadeMoved);
    rig.resetParameters();
}

TEST_F (PitchShifterAdvanced, OpensClosesAndIsReplacedWhenTheAlgorithmChanges)
{
    OwnerPanel owner (rig, &rig.lookAndFeel (1.0f));
    // Effect off: the opened panel is veiled.
    owner.advanced.toggleAdvancedPanel();
    auto* first = owner.shown();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getTitle(), "octaver/advanced");
    EXPECT_TRUE (first->isDimmed());
    EXPECT_EQ (first->xfade.getTextBoxWidth(), 80);
    // triggerClick() only posts the click, so messages must run before the veil is checked.
    owner.enable.triggerClick();
    qs::test::pumpMessagesFor (5);
    EXPECT_FALSE (first->isDimmed());

    // The algorithm changes while open: a new panel for the new algorithm replaces it at once.
    rig.parameter ("psAlgorithm")
        ->setValueNotifyingHost (rig.parameter ("psAlgorithm")->convertTo0to1 (2.0f));
    // The parameter moves the box through the attachment, and the box's onChange makes the host
    // swap panels. From here first serves only as an address, since its panel may be gone.
    EXPECT_TRUE (
        qs::test::pumpMessagesUntil ([&] { return owner.shown() != nullptr && owner.shown() != first; }));
    auto* second = owner.shown();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getTitle(), "peaks/advanced");
    EXPECT_FALSE (owner.advanced.getHost().isClosing());

    // A click closes it; while closed, an algorithm change opens nothing.
    owner.advanced.toggleAdvancedPanel();
    // Closing has begun but is not over; closeNow() ends it without waiting, and the content is
    // then null.
    EXPECT_TRUE (owner.advanced.getHost().isClosing());
    owner.advanced.getHost().closeNow();
    // Id 2 is Smooth. The box stood at Peaks, so this is a real change, and the synchronous
    // notification runs algorithmChanged() before the next line.
    owner.algorithmBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (owner.shown(), nullptr);
    rig.resetParameters();
}
