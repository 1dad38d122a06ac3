// Writes the modulator window with each of its sections switched on, at UI scales 1 and 2, and the
// call-out holding it, into <build>/gallery/modulation, so that a reader can look.
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/modulation/qsModulatorModal.h"
#include "processor/ProcessorTestRig.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"

#include <functional>

namespace
{
using qs::gui::qsModulatorModal;
using qs::modulation::ModulationSettings;

// Walks up two levels from the running executable and then down again: an executable at
// build/tests/app gives build/gallery/modulation. Nothing is created here; each test makes the
// folder before it writes.
juce::File galleryFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("gallery")
        .getChildFile ("modulation");
}

// Returns void because the ASSERT macros leave the function with a plain return. A failure
// therefore ends only this helper, and the calling test goes on to its next picture.
void writePng (const juce::Image& image, const juce::String& name)
{
    const auto file = galleryFolder().getChildFile (name);
    // A juce::FileOutputStream opens an existing file at its end, so without the delete a second
    // run would append its PNG behind the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << name;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out)) << name;
}

// Walks the bounds of the first image only, so the caller has to compare the sizes first.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// One picture to make: name becomes the file name and the key in the map of pictures, keySections
// goes to the engine's flag, and set edits settings that start from their defaults.
struct State
{
    const char* name;
    bool keySections;
    std::function<void (ModulationSettings&)> set;
};

TEST (ModulatorGallery, WritesEachSectionAtScaleOneAndTwo)
{
    ASSERT_TRUE (qs::test::makeGalleryFolder (galleryFolder()));
    const State states[] = {
        {"lfo", false,
         [] (ModulationSettings& s)
         {
             s.lfoEnabled = true;
             s.waveform = 8;
         }},
        {"envelope-follower", false, [] (ModulationSettings& s) { s.envEnabled = true; }},
        {"key-triggered", true,
         [] (ModulationSettings& s)
         {
             s.keyEnvEnabled = s.inputEnabled = true;
             s.lfoEnabled = true;
         }},
        {"formula", false,
         [] (ModulationSettings& s)
         {
             s.exprEnabled = true;
             qs::modulation::compileFormula (s, "// knobs: a=0.3\na * sin(2*pi*beat) + b * 0.2");
         }},
    };
    // Filled by the pass at scale 1 and read by the pass at scale 2 of the same state, so 1 has to
    // come before 2 in the inner loop. In the other order operator[] would add an empty image of
    // width 0.
    std::map<juce::String, juce::Image> atOne;
    for (const auto& state : states)
        for (const float scale : {1.0f, 2.0f})
        {
            // Each picture gets its own rig, settings and window, so no section stays switched on
            // from the picture before.
            qs::test::ProcessorRig rig;
            rig->modulationManager.getEngine().keySourcesEnabled = state.keySections;
            ModulationSettings s;
            state.set (s);
            rig->modulationManager.setSettings ("outputGain", s);
            qsCustomLookAndFeel laf;
            laf.uiScale = scale;
            // The scale changes after the look was constructed, so its fonts are dropped before
            // the window is built with it.
            laf.invalidateFonts();
            qsModulatorModal window (&laf);
            window.attachToParameter ("outputGain", "Output", &rig->modulationManager,
                                      &rig->randomizationManager, &rig->parameters);
            // One tick fills the Base, Mod and reach readouts.
            window.timerCallback();
            // A steady trace to draw: 256 points at 0.1 radian each make 25.6 radians, about four
            // cycles. It is written after the tick, so the tick cannot overwrite it, and lowest
            // and highest match its amplitude of 0.6.
            for (int i = 0; i < 256; ++i)
                window.outputHistory[(size_t)i] = 0.6f * std::sin ((float)i * 0.1f);
            window.lowest = -0.6f;
            window.highest = 0.6f;
            // The call-out that holds the window paints its background.
            juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
            {
                // The inner braces end the Graphics before the image is read, compared or written.
                juce::Graphics g (image);
                g.fillAll (laf.backgroundColour);
                window.paintEntireComponent (g, false);
            }
            EXPECT_EQ (image.getWidth(), window.getPreferredWidth());
            const auto name = juce::String (state.name) + "@" + juce::String ((int)scale) + "x.png";
            writePng (image, name);
            if (scale == 1.0f)
            {
                // Each state shows something the others do not.
                for (const auto& [other, picture] : atOne)
                    EXPECT_FALSE (picture.getBounds() == image.getBounds() && sameImage (picture, image))
                        << state.name << " looks like " << other;
                atOne[state.name] = image;
            }
            else
                EXPECT_EQ (image.getWidth(), 2 * atOne[state.name].getWidth()) << state.name;
        }
}

TEST (ModulatorGallery, WritesTheCallOut)
{
    ASSERT_TRUE (qs::test::makeGalleryFolder (galleryFolder()));
    qs::test::ProcessorRig rig;
    qsCustomLookAndFeel laf;
    auto window = std::make_unique<qsModulatorModal> (&laf);
    window->attachToParameter ("outputGain", "Output", &rig->modulationManager, &rig->randomizationManager,
                               &rig->parameters);
    // The box refers to the window without owning it. Locals go in reverse order, so the box is
    // gone before the window, and the look outlives both.
    juce::CallOutBox box (*window, {400, 300, 60, 60}, nullptr);
    box.setLookAndFeel (&laf);
    box.setArrowSize (0.0f);
    // Places the box again now that the arrow size is 0, within an area of 3000 by 3000 that
    // leaves room on every side of the target.
    box.updatePosition ({400, 300, 60, 60}, {0, 0, 3000, 3000});
    const auto image = qs::test::renderComponent (box);
    EXPECT_GT (qs::test::countInkedPixels (image), 0);
    EXPECT_GE (image.getWidth(), window->getWidth());
    writePng (image, "callout@1x.png");
    box.setLookAndFeel (nullptr);
}
} // namespace
