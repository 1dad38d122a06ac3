// Writes the parametric EQ of both slots beside the panel gallery: eq1Parametric@1x.png and
// @2x.png with three bands, the spectrum and the band editor open below the panel, and
// eq1Parametric-off@1x.png with the slot switched off.
#include <gtest/gtest.h>

#include "../PanelCheckRig.h"
#include "dsp/dynamics_eq/ParametricEQ.h"
#include "gui/panels/tone/EQSelectorComponent.h"
#include "gui/panels/tone/ParametricEQBandEditorPanel.h"
#include "gui/panels/tone/ParametricEQComponent.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/SignalTools.h"

namespace
{
// The selector with its band editor below it, as the editor shows them.
juce::Image renderWithEditor (juce::Component& selector, juce::Component* bandEditor)
{
    // The two bounds can be joined because the selector and the band editor are placed in the same
    // parent. With no band editor the image is just as large as the selector.
    auto area = selector.getBounds();
    if (bandEditor != nullptr)
        area = area.getUnion (bandEditor->getBounds());
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF333333));
    const auto paintAt = [&] (juce::Component& c)
    {
        // The saved state puts the origin back after each component. Without it the band editor's
        // offset would be added to the selector's.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (c.getPosition() - area.getPosition());
        c.paintEntireComponent (g, true);
    };
    paintAt (selector);
    if (bandEditor != nullptr)
        paintAt (*bandEditor);
    return image;
}
} // namespace

TEST (PanelGallery, WritesTheParametricEQsWithTheirBandEditor)
{
    qs::test::PanelCheckRig rig;
    const auto folder = qs::test::galleryFolder ("panels");
    ASSERT_TRUE (qs::test::makeGalleryFolder (folder));
    for (const juce::String slot : {"eq1", "eq2"})
        for (const float scale : {1.0f, 2.0f})
        {
            // Band parameters carry a "p" before the slot's name, as in "peq1Freq0", while the
            // slot's own parameters do not, as in "eq1Mode".
            const juce::String p = "p" + slot;
            const auto set = [&] (const juce::String& id, float value)
            {
                auto* parameter = rig.parameter (id);
                ASSERT_NE (parameter, nullptr) << id;
                // The host call takes a value from 0 to 1, so the real value, such as 120 Hz, is
                // converted through the parameter's own range first.
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            };
            set (slot + "Mode", 1.0f);
            set (slot + "Enabled", 1.0f);
            set (slot + "FFTMode", 3.0f);
            const float bands[][3] = {{120.0f, 0.4f, 3.0f}, {900.0f, -0.35f, 8.0f}, {6000.0f, 0.25f, 9.0f}};
            for (int n = 0; n < 3; ++n)
            {
                set (p + "Freq" + juce::String (n), bands[n][0]);
                set (p + "Gain" + juce::String (n), bands[n][1]);
                set (p + "Type" + juce::String (n), bands[n][2]);
            }
            // The count is written after the bands' values, so the three bands are complete when
            // they start to count.
            set (p + "NumBands", 3.0f);

            auto panel = rig.build (*qs::gui::findPanelRow ((slot + "Graphic").toStdString()), scale);
            auto* selector = dynamic_cast<qs::gui::EQSelectorComponent*> (panel.get());
            ASSERT_NE (selector, nullptr);
            auto* eqPanel = dynamic_cast<qs::gui::ParametricEQComponent*> (selector->getParametricPanel());
            ASSERT_NE (eqPanel, nullptr);
            juce::Component editor;
            editor.setSize (3000, 2000);
            editor.addAndMakeVisible (*panel);
            panel->setTopLeftPosition (0, 0);

            auto* eq = dynamic_cast<qs::dsp::ParametricEQ*> (
                rig.context (scale).services.effectAt ((slot + "Parametric").toStdString()));
            ASSERT_NE (eq, nullptr);
            // Enough frames for the smoothed traces to settle.
            auto noise = qs::test::makeNoise (2048, 0.3f);
            for (int frame = 0; frame < 30; ++frame)
                eq->analyser.pushInput (noise.data(), 2048);
            // A quarter of the amplitude is about 12 dB less, which keeps the output trace apart
            // from the input trace in the picture.
            for (auto& v : noise)
                v *= 0.25f;
            for (int frame = 0; frame < 30; ++frame)
                eq->analyser.pushOutput (noise.data(), 2048);
            // Calling the timer by hand takes up the pushed frames now, without waiting for a real
            // tick.
            eqPanel->timerCallback();
            eqPanel->selectBand (1);
            auto* bandEditor = eqPanel->getBandEditor();
            ASSERT_NE (bandEditor, nullptr);
            // Full alpha is forced so that the picture does not depend on how far a fade has got.
            bandEditor->setAlpha (1.0f);
            qs::test::pumpMessagesFor (20);

            const auto suffix = juce::String ("@") + juce::String ((int)scale) + "x.png";
            const juce::String row = slot + "Parametric";
            const auto on = renderWithEditor (*panel, bandEditor);
            EXPECT_GT (qs::test::countInkedPixels (on), 0);
            EXPECT_TRUE (qs::test::writeGalleryPng (on, folder.getChildFile (row + suffix)));

            set (slot + "Enabled", 0.0f);
            qs::test::pumpMessagesFor (20);
            eqPanel->timerCallback();
            // The same two components are drawn again at the same bounds, so this image has the
            // size of the first and can be compared with it pixel by pixel.
            const auto off = renderWithEditor (*panel, bandEditor);
            EXPECT_GT (qs::test::countDifferingPixels (on, off), 0) << "the veil does not show";
            EXPECT_TRUE (qs::test::writeGalleryPng (off, folder.getChildFile (row + "-off" + suffix)));

            // The order matters: the panel leaves its parent before it is destroyed, and the
            // parameters are reset last, so that the next slot or scale does not start from this
            // pass's values.
            editor.removeChildComponent (panel.get());
            qs::test::PanelCheckRig::destroy (panel);
            rig.resetParameters();
        }
}
