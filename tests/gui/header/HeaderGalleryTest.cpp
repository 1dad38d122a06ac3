// Writes the header bar, the settings panel, the about box and the theme editor at UI scales 1 and
// 2 into <build>/gallery, and checks that scale 2 is twice scale 1.
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/header/ThemeEditorComponent.h"
#include "gui/header/qsHeader.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"

namespace
{
// Goes up from the executable to its folder, then to the folder above, and takes "gallery" there.
// It is the build folder's own gallery as long as the executable lies one folder below the build
// folder.
juce::File galleryFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("gallery");
}

// Renders the component, stores the picture as a PNG and returns the image, so the caller can
// measure what was drawn without reading the file.
juce::Image writePicture (juce::Component& component, const juce::String& name)
{
    const auto image = qs::test::renderComponent (component);
    qs::test::makeGalleryFolder (galleryFolder());
    const auto file = galleryFolder().getChildFile (name + ".png");
    // A JUCE file stream opens an existing file at its end, so without this the new picture would
    // be appended to the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return image;
}
} // namespace

TEST (HeaderGallery, PicturesAtScalesOneAndTwo)
{
    // The first index is the picture and the second the scale. The bottom right corner of an
    // image's bounds equals its width and height.
    juce::Point<int> sizes[4][2];
    for (int scale = 1; scale <= 2; ++scale)
    {
        qsCustomLookAndFeel laf;
        laf.uiScale = (float)scale;
        laf.applyTheme();
        const auto suffix = "_x" + juce::String (scale);

        qsHeader header (&laf);
        header.setPresetName ("Warm Vocal");
        header.getInputLevelBeforeGain = [] { return 0.25f; };
        header.getInputLevelAfterGain = [] { return 0.7f; };
        // The levels are read once by hand, since no messages are pumped here and the header's own
        // tick does not run.
        header.refreshInputMeter();
        header.setSize (1400 * scale, qsHeader::barHeight * scale);
        sizes[0][scale - 1] = writePicture (header, "header_bar" + suffix).getBounds().getBottomRight();

        qs::gui::qsSettingsPanel panel (&laf);
        qs::gui::qsSettingsPanel::Sections all;
        all.tunerBase = all.renderer = all.seed = true;
        panel.setSections (all);
        panel.addToggle ("Suspend Effects On Silence", "", nullptr);
        panel.seedValue.setText ("421337", juce::dontSendNotification);
        panel.oversamplingBox.setSelectedId (3, juce::dontSendNotification);
        panel.looperModeBox.setSelectedId (2, juce::dontSendNotification);
        // Ids 3 and 6 are the choices for factors 1 and 2, so the box in the picture agrees with
        // the scale it is drawn at.
        panel.uiScaleBox.setSelectedId (scale == 1 ? 3 : 6, juce::dontSendNotification);
        panel.parameterArtToggle.setToggleState (true, juce::dontSendNotification);
        // The panel's preferred size is given for scale 1 and has to be multiplied.
        panel.setSize (panel.getPreferredSize().x * scale, panel.getPreferredSize().y * scale);
        sizes[1][scale - 1] = writePicture (panel, "settings_panel" + suffix).getBounds().getBottomRight();

        qsAbout about (&laf);
        about.setSize (qsAbout::naturalWidth * scale, qsAbout::naturalHeight * scale);
        sizes[2][scale - 1] = writePicture (about, "about_box" + suffix).getBounds().getBottomRight();

        qs::gui::ThemeEditorComponent editor (&laf, nullptr);
        // Makes one row non-randomisable, so the picture shows both kinds of row.
        editor.rows[3]->randomizable = false;
        // Unlike the panel's, this preferred size already includes the scale, and multiplying it
        // again would break the check below.
        editor.setSize (editor.getPreferredSize().x, editor.getPreferredSize().y);
        sizes[3][scale - 1] = writePicture (editor, "theme_editor" + suffix).getBounds().getBottomRight();
    }
    for (auto& pair : sizes)
        EXPECT_EQ (pair[1], pair[0] * 2);
}
