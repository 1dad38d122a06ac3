// Writes the editor at each tab at UI scales 1 and 2 into <build>/gallery/editor, so that a reader
// can look: pre.png, tone.png, post.png, input.png and their @2x forms.
#include <gtest/gtest.h>

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "processor/ProcessorTestRig.h"
#include "support/GalleryFiles.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <vector>

namespace
{
using Editor = QsEffectAudioProcessorEditor;

juce::File editorGalleryFolder()
{
    // The test binary lives in <build>/tests.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("gallery")
        .getChildFile ("editor");
}
// The art page behind the pages draws a frame from the current page's holes before the snapshot
// (off the desktop it is not showing, so its tick asks for no frames itself).
void settleArt (Editor& editor)
{
    auto* art = editor.getArtPage();
    if (art == nullptr)
        return;
    editor.getUpdateJob().feedArtPage();
    art->timerCallback();
    const auto before = art->getRenderedFrameCount();
    art->requestRender();
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return art->getRenderedFrameCount() > before; }));
    qs::test::pumpMessagesFor (20); // the finished frame's repaint
}
} // namespace

TEST (EditorGallery, WritesEveryTabAtScalesOneAndTwo)
{
    const auto folder = editorGalleryFolder();
    ASSERT_TRUE (qs::test::makeGalleryFolder (folder));
    const auto previous = Editor::mainDisplayArea;
    Editor::mainDisplayArea = [] { return std::optional<juce::Rectangle<int>> ({0, 0, 3840, 2160}); };
    for (const float scale : {1.0f, 2.0f})
    {
        qs::test::ProcessorRig rig;
        {
            Editor editor (*rig);
            editor.setUiScale (scale);
            // A second of sound so that the art has a level and audio features to draw from.
            std::vector<float> tone (48000);
            for (size_t i = 0; i < tone.size(); ++i)
                tone[i] = 0.4f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 196.0 * (double)i /
                                                  48000.0);
            rig.render (tone, 512);
            for (int tab : Editor::tabOrder)
            {
                editor.selectTab (tab);
                ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (tab); }));
                settleArt (editor);
                const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
                EXPECT_EQ (image.getWidth(), (int)(1453 * scale));
                const auto name =
                    Editor::labelTextOf (tab).toLowerCase() + (scale > 1.5f ? "@2x" : "") + ".png";
                juce::FileOutputStream stream (folder.getChildFile (name));
                ASSERT_TRUE (stream.openedOk());
                stream.setPosition (0);
                stream.truncate();
                juce::PNGImageFormat().writeImageToStream (image, stream);
            }
        }
        qs::test::pumpMessagesFor (20);
    }
    Editor::mainDisplayArea = previous;
}

// The overlays the header opens over the window: the tuner and the settings panel.
TEST (EditorGallery, WritesTheHeadersOverlaysAtScalesOneAndTwo)
{
    const auto folder = editorGalleryFolder();
    ASSERT_TRUE (qs::test::makeGalleryFolder (folder));
    const auto previous = Editor::mainDisplayArea;
    Editor::mainDisplayArea = [] { return std::optional<juce::Rectangle<int>> ({0, 0, 3840, 2160}); };
    for (const float scale : {1.0f, 2.0f})
    {
        qs::test::ProcessorRig rig;
        {
            Editor editor (*rig);
            editor.setUiScale (scale);
            ASSERT_TRUE (
                qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (Editor::preTab); }));
            const auto plain = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
            const std::pair<const char*, std::function<void()>> states[] = {
                {"tuner", [&] { editor.getHeader().tunerButton.triggerClick(); }},
                {"settings", [&] { editor.getHeader().settingsButton.triggerClick(); }},
            };
            for (const auto& [name, open] : states)
            {
                open();
                qs::test::pumpMessagesFor (400); // the overlay fades in
                const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
                // The veil darkens what lies beneath.
                const auto corner = juce::Point<int> (image.getWidth() - 3, image.getHeight() - 3);
                EXPECT_LT (image.getPixelAt (corner.x, corner.y).getBrightness(),
                           plain.getPixelAt (corner.x, corner.y).getBrightness())
                    << name;
                juce::FileOutputStream stream (
                    folder.getChildFile (juce::String (name) + (scale > 1.5f ? "@2x" : "") + ".png"));
                ASSERT_TRUE (stream.openedOk());
                stream.setPosition (0);
                stream.truncate();
                juce::PNGImageFormat().writeImageToStream (image, stream);
                if (juce::String (name) == "tuner")
                    editor.closeTuner();
                else if (auto* overlay = editor.getHeader().settingsOverlay.get())
                    overlay->dismiss();
                qs::test::pumpMessagesFor (400);
            }
        }
        qs::test::pumpMessagesFor (20);
    }
    Editor::mainDisplayArea = previous;
}
