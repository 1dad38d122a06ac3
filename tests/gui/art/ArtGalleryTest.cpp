// Writes one picture per art mode into <build>/gallery/art, from a fixed seed and a second of the
// demo voice, through the worker's steps without a display, and checks that each one shows art.
#include "gui/art/SoundTerrainMode.h"
#include "support/ArtFrameRig.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace qs::gui;

namespace
{
juce::File artGalleryFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("gallery")
        .getChildFile ("art");
}

juce::File demoVoice()
{
    return juce::File (TORMIVEX2_TEST_DATA_DIR)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("examples/demo-voice.wav");
}

struct GalleryEntry
{
    juce::String name;
    int mode;
    std::function<void (ArtSettings&, FinishSettings&)> adjust;
    bool withPanel = false;
};

// The free region around one opaque panel in the middle of the page, as an editor page leaves it.
juce::Array<juce::Rectangle<int>> freeAroundPanel (juce::Rectangle<int> page, juce::Rectangle<int> panel)
{
    return {page.withBottom (panel.getY()), page.withTop (panel.getBottom()),
            page.withTop (panel.getY()).withBottom (panel.getBottom()).withRight (panel.getX()),
            page.withTop (panel.getY()).withBottom (panel.getBottom()).withLeft (panel.getRight())};
}

// The opaque panel as the editor shows it over the art.
void drawPanel (juce::Image& image, juce::Rectangle<int> panel, float scale)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setColour (juce::Colour (0xFF24282E));
    g.fillRoundedRectangle (panel.toFloat(), 6.0f);
    g.setColour (juce::Colour (0xFF5A6270));
    g.drawRoundedRectangle (panel.toFloat().reduced (0.5f), 6.0f, 1.0f);
}

constexpr int pageWidth = 1453, pageHeight = 946;
} // namespace

TEST (ArtGallery, WritesEveryBuiltModeFromTheDemoVoice)
{
    const auto voice = qs::test::readWav (demoVoice());
    ASSERT_TRUE (voice.ok);
    const auto folder = artGalleryFolder();
    ASSERT_TRUE (qs::test::makeGalleryFolder (folder));

    const std::vector<GalleryEntry> entries = {
        {"flowlines", 0, {}},
        {"streamlines", 1, [] (ArtSettings& s, FinishSettings&) { s.isolineSmoothing = 0.5f; }},
        {"contours", 2, {}},
        {"ridgelines", 3, {}},
        {"halftone", 4, {}},
        {"lattice", 5, [] (ArtSettings& s, FinishSettings&) { s.lattice.diagonals = 0.4f; }},
        {"terrain", 6, {}},
        {"spiral", 7, {}},
        // Near its base coefficients, where the Clifford map is a cloud rather than a short cycle.
        {"attractor", 8, [] (ArtSettings& s, FinishSettings&) { s.attractor.paramInfluence = 0.1f; }},
        {"interference", 9, {}},
        {"recurrence", 10, {}},
        {"portrait", 11, {}},
        {"soundterrain", 12, {}},
        {"eye", 13, {}},
        {"flowlines-finish", 0,
         [] (ArtSettings&, FinishSettings& f)
         {
             f.aberration = 0.6f;
             f.vignette = 0.8f;
         }},
        {"contours-panel", 2, {}, true},
        {"halftone-panel", 4, {}, true},
        {"ridgelines-panel", 3, {}, true},
    };
    const juce::Rectangle<int> panel (420, 260, 620, 380);

    // The page of an editor of that size, less the default margins (left and right 12, top 2, bottom 7).
    const juce::Rectangle<float> page (12.0f, 2.0f, (float)pageWidth - 24.0f, (float)pageHeight - 9.0f);
    std::vector<juce::Image> written;
    for (const auto& entry : entries)
        for (float scale : {1.0f, 2.0f})
        {
            qs::test::RecordedArtSource source (voice.samples);
            qs::test::ArtFrameRig rig (page, 20240601u);
            rig.analyser.setSampleRate (voice.sampleRate);
            rig.analyser.setSource (&source);
            rig.input.renderScale = scale;
            dynamic_cast<SoundTerrainMode&> (*rig.modes[12]).setRandomSeed (20240601);
            if (entry.withPanel)
            {
                rig.input.freeRectangles = freeAroundPanel (page.toNearestInt(), panel);
                rig.input.coverageKnown = true;
            }
            ArtSettings settings;
            settings.mode = entry.mode;
            if (entry.adjust)
                entry.adjust (settings, rig.input.finish);
            // One second of the voice, from 0.5 s on, at 30 frames per second.
            const auto start = (std::int64_t) (voice.sampleRate * 0.5);
            for (int frame = 0; frame < 30; ++frame)
            {
                source.playTo (start + (std::int64_t) (voice.sampleRate * frame / 30.0));
                if (entry.mode == 12 && frame > 0) // the playing snapshot where the camera stands
                {
                    ArtSnapshotMarker marker;
                    marker.text = "B";
                    marker.x = rig.input.targetX;
                    marker.y = rig.input.targetY;
                    std::copy (std::begin (rig.input.rawSignature), std::end (rig.input.rawSignature),
                               marker.signature);
                    marker.active = true;
                    rig.input.snapshotMarkers = {marker};
                }
                rig.input.level = rig.renderer.getFeatures().level;
                ASSERT_TRUE (rig.step (settings));
            }
            EXPECT_TRUE (rig.renderer.getFeatures().valid);
            const auto art = rig.paint (pageWidth, pageHeight, scale);
            auto image = art.createCopy();
            if (entry.withPanel)
                drawPanel (image, panel, scale);
            const auto file = folder.getChildFile (entry.name + (scale > 1.0f ? "@2x" : "") + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
            if (scale == 1.0f)
            {
                // Art shows on at least 0.5 % of the page and is not a flood.
                int lit = 0;
                for (int y = 0; y < pageHeight; y += 2)
                    for (int x = 0; x < pageWidth; x += 2)
                        lit += art.getPixelAt (x, y).getBrightness() > 0.15f ? 1 : 0;
                const int samples = (pageWidth / 2) * (pageHeight / 2);
                EXPECT_GT (lit, samples / 200) << entry.name;
                EXPECT_LT (lit, samples * 9 / 10) << entry.name;
                written.push_back (art);
                if (entry.withPanel)
                {
                    // The art may reach under the panel's edge (the panel hides it) but not deeper
                    // than the free grid's rounding and the mode's reach, and it comes up to the edge.
                    const auto inner = panel.reduced (34);
                    for (int y = inner.getY(); y < inner.getBottom(); y += 3)
                        for (int x = inner.getX(); x < inner.getRight(); x += 3)
                            ASSERT_LT (art.getPixelAt (x, y).getBrightness(), 0.05f)
                                << entry.name << " " << x << "," << y;
                    int nearEdge = 0;
                    for (int x = panel.getX(); x < panel.getRight(); ++x)
                        nearEdge += art.getPixelAt (x, panel.getY() - 4).getBrightness() > 0.15f ? 1 : 0;
                    EXPECT_GT (nearEdge, 0) << entry.name;
                }
            }
        }

    // Every picture differs from every other.
    for (size_t a = 0; a < written.size(); ++a)
        for (size_t b = a + 1; b < written.size(); ++b)
        {
            int differing = 0;
            for (int y = 0; y < pageHeight; y += 7)
                for (int x = 0; x < pageWidth; x += 7)
                    differing += written[a].getPixelAt (x, y) != written[b].getPixelAt (x, y) ? 1 : 0;
            EXPECT_GT (differing, 100) << entries[a].name << " / " << entries[b].name;
        }
    std::cout << "art gallery: " << folder.getFullPathName() << std::endl;
}
