// Writes the modulator window's input section and its keyed-envelope section in each shape mode,
// running and with a drawn shape, at UI scales 1 and 2 into <build>/gallery/modulation.
#include <gtest/gtest.h>

#include "gui/modulation/KeySectionWindowRig.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"

#include <map>

namespace
{
using qs::modulation::ModulationSettings;

// One picture to write. The name becomes the file name and the key under which the scale 1 picture
// is remembered; set changes a default setup before the window receives it.
struct State
{
    const char* name;
    // Picks the part cut out of the whole window's picture: 3 for the keyed envelope, 4 for the
    // input section.
    int frame; // the window's frame index
    std::function<void (ModulationSettings&)> set;
};

// Fills the fields of all three shape modes at once, so the three pictures differ by the mode and
// by the loop, not by their amounts or times.
void drawnShape (ModulationSettings& s, int mode)
{
    s.keyEnvEnabled = true;
    s.keyEnvMode = mode;
    s.keyEnvAttackCurve = 0.5f;
    s.keyEnvDecayCurve = -0.4f;
    s.keyEnvSustain = 0.55f;
    s.keyEnvAmount = 0.8f;
    s.keyEnvDelayMs = 20.0f;
    s.keyEnvHoldMs = 150.0f;
    // The angle runs from 0 to 3 pi over the 128 points, which gives three half waves between 0.1
    // and 0.9: about 0.9 at i = 21, about 0.1 at i = 63 and back to 0.5 at i = 127.
    for (int i = 0; i < 128; ++i)
        s.keyEnvPixel[i] = 0.5f + 0.4f * std::sin ((float)i / 127.0f * juce::MathConstants<float>::pi * 3.0f);
    // Seven levels, starting and ending at zero. The copy overwrites just the first seven entries
    // of the setup's array.
    const float levels[] = {0.0f, 1.0f, 0.4f, 0.7f, 0.3f, 0.8f, 0.0f};
    std::copy (std::begin (levels), std::end (levels), std::begin (s.keyEnvMsegLevel));
    s.keyEnvMsegLength[1] = 450.0f;
    s.keyEnvMsegSmoothing = 0.3f;
    s.keyEnvLengthMs = 2400.0f;
    // The loop is on for modes 1 and 2 and off for mode 0.
    s.keyEnvLoopEnabled = mode != 0;
    s.keyEnvLoopStart = 0.25f;
    s.keyEnvLoopEnd = 0.7f;
}
} // namespace

TEST (ModulatorKeySectionsGallery, WritesTheInputAndKeyedEnvelopeSectionsAtScaleOneAndTwo)
{
    const State states[] = {
        {"input-section", 4,
         [] (ModulationSettings& s)
         {
             s.inputEnabled = true;
             s.inputNoteAmount = 0.4f;
             s.inputVelocityAmount = -0.6f;
             s.inputRandomAmount = 0.25f;
             s.inputSmoothMs = 400.0f;
             s.inputRandomScope = 1;
         }},
        {"key-envelope-dahdsr", 3, [] (ModulationSettings& s) { drawnShape (s, 0); }},
        {"key-envelope-pixel", 3, [] (ModulationSettings& s) { drawnShape (s, 1); }},
        {"key-envelope-mseg", 3, [] (ModulationSettings& s) { drawnShape (s, 2); }},
    };
    // Filled in the scale 1 round and read in the scale 2 round, so 1 must stay the first scale of
    // the loop below.
    std::map<juce::String, juce::Image> atOne;
    for (const float scale : {1.0f, 2.0f})
        for (const auto& state : states)
        {
            // Each picture gets a fresh window and a fresh setup, so no field carries over from
            // the state before.
            qs::test::KeySectionWindow w ("outputGain", scale);
            ModulationSettings s;
            state.set (s);
            w.manager().setSettings (w.parameterId, s);
            juce::Image image (juce::Image::ARGB, w->getWidth(), w->getHeight(), true);
            {
                // The inner block ends the Graphics before the image's pixels are read and written
                // out.
                juce::Graphics g (image);
                g.fillAll (w.laf.backgroundColour); // the call-out's background
                w->paintEntireComponent (g, false);
            }
            const auto section = image.getClippedImage (w->frames[(size_t)state.frame].getBounds());
            const auto name = juce::String (state.name) + "@" + juce::String ((int)scale) + "x";
            ASSERT_TRUE (qs::test::writeGalleryPng ("modulation", section, name + ".png")) << name;
            if (scale == 1.0f)
            {
                for (const auto& [other, picture] : atOne)
                {
                    // Pictures of unequal size are skipped. The three shape modes share one frame,
                    // so they are compared with each other, and each pair must differ in more than
                    // 500 pixels.
                    if (picture.getBounds() == section.getBounds())
                    {
                        EXPECT_GT (qs::test::countDifferingPixels (picture, section), 500)
                            << state.name << " looks like " << other;
                    }
                }
                atOne[state.name] = section;
            }
            else
            {
                // Doubling must be exact: a section 521 wide at scale 1 has to be 1042 wide here.
                EXPECT_EQ (section.getWidth(), 2 * atOne[state.name].getWidth()) << state.name;
                EXPECT_EQ (section.getHeight(), 2 * atOne[state.name].getHeight()) << state.name;
            }
        }
}
