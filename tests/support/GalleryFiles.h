#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qs::test
{
// <build>/gallery or a folder in it, where the pictures for looking at go (the test binary lives in
// <build>/tests).
inline juce::File galleryFolder (const juce::String& sub = {})
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getParentDirectory()
                            .getChildFile ("gallery");
    return sub.isEmpty() ? folder : folder.getChildFile (sub);
}

// Makes the folder; other test processes may be making it (or its parents) at the same time, so
// what counts is that it is there afterwards.
inline bool makeGalleryFolder (const juce::File& folder)
{
    folder.createDirectory();
    return folder.isDirectory();
}

// Writes the image as a PNG file in place of what was there; returns whether it was written.
inline bool writeGalleryPng (const juce::Image& image, const juce::File& file)
{
    makeGalleryFolder (file.getParentDirectory());
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// Writes the image as <build>/gallery/<sub>/<name>.
inline bool writeGalleryPng (const juce::String& sub, const juce::Image& image, const juce::String& name)
{
    return writeGalleryPng (image, galleryFolder (sub).getChildFile (name));
}
} // namespace qs::test
