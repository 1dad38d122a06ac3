// Writes the flow settings window with a chosen mode at UI scales 1 and 2 into <build>/gallery/art
// (flow-settings-<mode>.png and its @2x form), and checks that scale 2 is twice as wide.
#include "gui/editor/EditorArtPage.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"

#include <gtest/gtest.h>

using namespace qs::gui;

TEST (FlowSettingsGallery, WritesTheWindowWithAChosenModeAtScalesOneAndTwo)
{
    const std::pair<int, const char*> chosen[] = {{13, "eye"}, {4, "halftone"}, {0, "flowlines"}};
    for (const auto& [mode, name] : chosen)
    {
        juce::Rectangle<int> sizes[2];
        for (int scale = 1; scale <= 2; ++scale)
        {
            qsCustomLookAndFeel laf;
            laf.uiScale = (float)scale;
            laf.applyTheme();
            ParameterArtComponent art;
            art.getSettings().mode = mode;
            FlowSettingsWindow window (art, laf, laf.backgroundColour, {});
            auto* panel = window.getPanel();
            ASSERT_NE (panel, nullptr);
            EXPECT_EQ (panel->getModeList().getSelectedId(), mode + 1);
            const auto image = qs::test::renderComponent (*panel);
            sizes[scale - 1] = image.getBounds();
            EXPECT_TRUE (qs::test::writeGalleryPng (
                "art", image, juce::String ("flow-settings-") + name + (scale > 1 ? "@2x" : "") + ".png"));
        }
        // The window's frame and the display may take a few pixels off; the height may be cut to the display.
        EXPECT_NEAR (sizes[1].getWidth(), sizes[0].getWidth() * 2, 6) << name;
    }
}
