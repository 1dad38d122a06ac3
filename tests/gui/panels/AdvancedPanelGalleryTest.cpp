// Writes the advanced panel of every panel-table row that opens one (its "Advanced" icon button),
// with the effect on and off, at UI scales 1 and 2, beside the panel gallery's pictures:
// <row>-advanced@1x.png, <row>-advanced-off@1x.png and so on.
#include <gtest/gtest.h>

#include "PanelCheckRig.h"
#include "gui/foundation/SvgIconButton.h"
#include "gui/panels/framework/qsExpandablePanelHost.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"

namespace
{
// Finds the button by the start of its name among the panel's direct children, without looking
// deeper. A null result means the row opens no advanced panel, and the test skips such a row.
juce::Button* advancedButton (juce::Component& panel)
{
    for (auto* child : panel.getChildren())
        if (auto* button = dynamic_cast<qs::gui::SvgIconButton*> (child);
            button != nullptr && button->getName().startsWith ("Advanced"))
            return button;
    return nullptr;
}

} // namespace

TEST (PanelGallery, WritesTheAdvancedPanelsOnAndOff)
{
    qs::test::PanelCheckRig rig;
    const auto folder = qs::test::galleryFolder ("panels");
    ASSERT_TRUE (qs::test::makeGalleryFolder (folder));
    int rows = 0;
    for (const auto& row : qs::gui::panelRows())
        for (const float scale : {1.0f, 2.0f})
        {
            auto panel = rig.build (row, scale);
            ASSERT_NE (panel, nullptr);
            auto* button = advancedButton (*panel);
            if (button == nullptr)
            {
                qs::test::PanelCheckRig::destroy (panel);
                continue;
            }
            // The opened panel is looked for among the children of this parent, so the checked
            // panel needs one. It is made large enough to hold both at scale 2.
            juce::Component editor;
            editor.setSize (3000, 2000);
            editor.addAndMakeVisible (*panel);
            const auto enabledId = juce::String (row.prefix) + "Enabled";
            auto* enable = rig.parameter (enabledId);
            ASSERT_NE (enable, nullptr) << enabledId;
            enable->setValueNotifyingHost (1.0f);
            qs::test::pumpMessagesFor (20);
            // A triggered click is delivered through the message queue, so nothing has opened
            // until the messages are pumped.
            button->triggerClick();
            qs::test::pumpMessagesFor (20);

            // Any child other than the panel itself that carries the connection-line interface
            // counts as the opened content. With several such children the last one is taken.
            juce::Component* content = nullptr;
            for (auto* child : editor.getChildren())
                if (child != panel.get() &&
                    dynamic_cast<qs::qsExpandablePanelHost::ConnectionLineInterface*> (child))
                    content = child;
            ASSERT_NE (content, nullptr) << row.name << " opens no advanced panel";
            // Full opacity is forced, so the picture does not depend on the opacity the content
            // has at this moment.
            content->setAlpha (1.0f);
            const auto suffix = juce::String ("@") + juce::String ((int)scale) + "x.png";
            const auto on = qs::test::renderComponent (*content);
            EXPECT_GT (qs::test::countInkedPixels (on), 0) << row.name;
            EXPECT_TRUE (qs::test::writeGalleryPng (
                on, folder.getChildFile (juce::String (row.name) + "-advanced" + suffix)));
            // The same component is drawn a second time with just the switch moved, so the two
            // pictures can be compared pixel by pixel.
            enable->setValueNotifyingHost (0.0f);
            qs::test::pumpMessagesFor (20);
            const auto off = qs::test::renderComponent (*content);
            EXPECT_GT (qs::test::countDifferingPixels (on, off), 0) << row.name << ": the veil does not show";
            EXPECT_TRUE (qs::test::writeGalleryPng (
                off, folder.getChildFile (juce::String (row.name) + "-advanced-off" + suffix)));

            editor.removeChildComponent (panel.get());
            qs::test::PanelCheckRig::destroy (panel);
            // The next scale or row uses the same rig, so the switch and all else must be back at
            // its default.
            rig.resetParameters();
            ++rows;
        }
    // Each row counts once per scale, so three rows at two scales make 6. Without this floor the
    // test would pass with no picture written if no button were found.
    EXPECT_GE (rows, 6);
}
