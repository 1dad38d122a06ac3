// Writes every row of the panel table at UI scales 1 and 2 into <build>/gallery/panels, with the
// effect on, with it off where the panel has an enable switch and in the states its case names,
// so that a reader can look.
#include <gtest/gtest.h>

#include "PanelCheckRig.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"

namespace
{
// Goes up from the binary to its folder and then to the build folder: /b/tests/run gives
// /b/gallery/panels. A binary kept at another depth would move the gallery with it.
juce::File panelGalleryFolder()
{
    // The test binary lives in <build>/tests.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("gallery")
        .getChildFile ("panels");
}

// The enable parameter of a panel's table, or null.
juce::RangedAudioParameter* enableParameter (qs::test::PanelCheckRig& rig,
                                             const qs::gui::RandomizableEffectComponent& panel)
{
    const auto* binding = panel.getControlBinding();
    if (binding == nullptr)
        return nullptr;
    // The first toggle whose suffix is exactly "Enabled" decides, and the first of its identifiers
    // names the parameter.
    for (const auto& row : binding->getRows())
        if (row.kind == qs::gui::ControlKind::toggle && row.suffix == "Enabled")
            return rig.parameter (binding->idsOf (row)[0]);
    return nullptr;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Equal bounds come first because the loops take their limits from one image and read both.
    // After that a single differing pixel is enough for false.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (PanelGallery, WritesEveryRowAtScaleOneAndTwo)
{
    // One rig serves all rows and scales, so each pass has to leave the parameters at their
    // defaults for the next.
    qs::test::PanelCheckRig rig;
    const auto folder = panelGalleryFolder();
    ASSERT_TRUE (qs::test::makeGalleryFolder (folder));
    int written = 0;
    // A failed ASSERT returns from this lambda only: the test is marked as failed but goes on with
    // the next image, and the count covers only the images written.
    const auto write = [&] (const juce::Image& image, const juce::String& name)
    {
        const auto file = folder.getChildFile (name);
        // A FileOutputStream on an existing file starts at its end, so without the deletion a
        // second run would append the new image to the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << name;
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out)) << name;
        ++written;
    };
    for (const auto& row : qs::gui::panelRows())
        for (const float scale : {1.0f, 2.0f})
        {
            auto panel = rig.build (row, scale);
            ASSERT_NE (panel, nullptr) << row.name;
            const auto suffix = juce::String ("@") + juce::String ((int)scale) + "x.png";
            auto* enable = enableParameter (rig, *panel);
            if (enable != nullptr)
            {
                // The effect is switched on and the message loop run before rendering, so that the
                // controls show the new value.
                enable->setValueNotifyingHost (1.0f);
                qs::test::pumpMessagesFor (20);
            }
            const auto on = qs::test::renderComponent (*panel);
            EXPECT_GT (qs::test::countInkedPixels (on), 0) << row.name << " draws nothing";
            write (on, juce::String (row.name) + suffix);
            if (const auto* panelCase = qs::test::findPanelCase (row.name))
                for (const auto& state : panelCase->states)
                {
                    for (const auto& [parameterSuffix, value] : state.settings)
                    {
                        // The setting is tried with the row's prefix first, then as a full
                        // identifier: prefix wah and setting Mix would look for wahMix, then Mix.
                        auto* parameter = rig.parameter (juce::String (row.prefix) + parameterSuffix);
                        if (parameter == nullptr)
                            parameter = rig.parameter (parameterSuffix);
                        // Cases give values in the parameter's own units, while the host call
                        // takes 0 to 1.
                        if (parameter != nullptr)
                            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                    }
                    qs::test::pumpMessagesFor (20);
                    const auto shown = qs::test::renderComponent (*panel);
                    EXPECT_FALSE (sameImage (shown, on)) << row.name << " looks the same " << state.name;
                    write (shown, juce::String (row.name) + "-" + state.name + suffix);
                    // The reset also takes the enable switch to its default, so the effect is
                    // switched on again and the next state starts from the same settings as the
                    // first image.
                    rig.resetParameters();
                    if (enable != nullptr)
                        enable->setValueNotifyingHost (1.0f);
                    qs::test::pumpMessagesFor (20);
                }
            if (enable != nullptr)
            {
                enable->setValueNotifyingHost (0.0f);
                qs::test::pumpMessagesFor (20);
                write (qs::test::renderComponent (*panel), juce::String (row.name) + "-off" + suffix);
            }
            // The panel goes before the reset, so no control of it has to follow the parameters
            // back.
            qs::test::PanelCheckRig::destroy (panel);
            rig.resetParameters();
        }
    std::cout << "panel gallery: " << written << " images in " << folder.getFullPathName() << std::endl;
}
} // namespace
