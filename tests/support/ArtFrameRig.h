#pragma once

#include "gui/art/ArtFrame.h"
#include "gui/art/ArtFramePainter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace qs::test
{
// A recording played into the art as the processor's output history would hold it.
class RecordedArtSource : public qs::gui::ArtAudioSource
{
public:
    explicit RecordedArtSource (const juce::AudioBuffer<float>& recording)
        : left (recording.getReadPointer (0), recording.getReadPointer (0) + recording.getNumSamples()),
          right (recording.getReadPointer (recording.getNumChannels() > 1 ? 1 : 0),
                 recording.getReadPointer (recording.getNumChannels() > 1 ? 1 : 0) +
                     recording.getNumSamples())
    {
    }

    // Plays up to sample n of the recording.
    void playTo (std::int64_t n) { position = juce::jlimit<std::int64_t> (0, (std::int64_t)left.size(), n); }

    std::int64_t getRecordedCount() const noexcept override { return position; }
    void copyLatest (float* l, float* r, int n) const noexcept override
    {
        for (int i = 0; i < n; ++i)
        {
            const auto index = position - n + i;
            const bool inside = index >= 0 && index < (std::int64_t)left.size();
            l[i] = inside ? left[(size_t)index] : 0.0f;
            r[i] = inside ? right[(size_t)index] : 0.0f;
        }
    }

private:
    std::vector<float> left, right;
    std::int64_t position = 0;
};

// What the worker does for a page, without a display: the clock's frame input, then the
// renderer's steps, one frame at a time.
struct ArtFrameRig
{
    qs::gui::FlowNoise noise;
    qs::gui::ArtModeSet modes = qs::gui::createArtModes();
    qs::gui::ArtAudioAnalyser analyser;
    qs::gui::ArtFrameClock clock;
    qs::gui::ArtFrameRenderer renderer;
    qs::gui::ArtFrameInput input;
    qs::gui::ArtFrame frame;
    std::vector<float> parameterValues;

    ArtFrameRig (juce::Rectangle<float> page, std::uint32_t seed, int parameterCount = 240)
    {
        noise.reset();
        input.x = page.getX();
        input.y = page.getY();
        input.width = page.getWidth();
        input.height = page.getHeight();
        juce::Random random ((juce::int64)seed);
        for (int i = 0; i < parameterCount; ++i)
            parameterValues.push_back (random.nextFloat());
    }

    bool step (const qs::gui::ArtSettings& settings, double interval = 1.0 / 30.0)
    {
        clock.tick (input, interval, parameterValues, settings);
        return renderer.renderFrame (input, modes, noise, analyser, frame);
    }

    // The frame painted over the background into an image of the page's component size, as the
    // worker draws its pictures (frameworkStrokes: every stroke the framework's way).
    juce::Image paint (int width, int height, float scale, bool frameworkStrokes = false) const
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float)width * scale),
                           juce::roundToInt ((float)height * scale), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (juce::Colour (input.backgroundColour));
        const auto text = qs::gui::makeArtTextOutlines (frame, juce::Font (13.0f));
        painter.frameworkStrokes = frameworkStrokes;
        painter.paint (g, image, juce::AffineTransform::scale (scale), frame, juce::Colour (input.artColour),
                       &text);
        return image;
    }

    mutable qs::gui::ArtFramePainter painter;
};
} // namespace qs::test
