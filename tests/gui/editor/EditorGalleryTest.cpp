// Writes the editor at each tab at UI scales 1 and 2 into <build>/gallery/editor, so that a reader
// can look: pre.png, tone.png, post.png, input.png and their @2x forms.
#include <gtest/gtest.h>

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "processor/ProcessorTestRig.h"
#include "support/MessageLoop.h"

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
} // namespace

TEST (EditorGallery, WritesEveryTabAtScalesOneAndTwo)
{
    const auto folder = editorGalleryFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto previous = Editor::mainDisplayArea;
    Editor::mainDisplayArea = [] { return std::optional<juce::Rectangle<int>> ({0, 0, 3840, 2160}); };
    for (const float scale : {1.0f, 2.0f})
    {
        qs::test::ProcessorRig rig;
        {
            Editor editor (*rig);
            editor.setUiScale (scale);
            for (int tab : Editor::tabOrder)
            {
                editor.selectTab (tab);
                ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (tab); }));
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
    ASSERT_TRUE (folder.createDirectory());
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
