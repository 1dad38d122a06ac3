#pragma once

#include "gui/visualiser/LoudnessMeter.h"
#include "gui/visualiser/SpectrumAnalyser.h"
#include "gui/visualiser/VisualizerSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

namespace qs::gui
{
class VisualizerSampleRing;

// The theme's colours and font as the render thread uses them (a copy made on the message thread).
struct VisualizerPalette
{
    juce::Colour background{0xFF222222}, grid{0xFFBBBBBB}, text{0xFFBBBBBB}, outline{0xFF111111};
    juce::Colour left{0xFF007DC0}, right{0xFFE76942};
    float gridAlpha = 0.1f;
    bool outlineTraces = false;
    juce::Typeface::Ptr typeface;
};

// Figures the render thread measures, readable from any thread.
struct VisualizerReadouts
{
    std::atomic<float> correlation{0.0f};
    std::atomic<float> momentaryLufs{-std::numeric_limits<float>::infinity()};
    std::atomic<float> shortTermLufs{-std::numeric_limits<float>::infinity()};
    std::atomic<float> integratedLufs{-std::numeric_limits<float>::infinity()};
    std::atomic<float> spectrumPeakHz{0.0f};
};

// A line of text the renderer placed while drawing its shapes, drawn later in one pass.
struct VisualizerText
{
    juce::String text;
    juce::Rectangle<float> area;
    juce::Justification justification = juce::Justification::centred;
    juce::Font font;
    juce::Colour colour;
    juce::Rectangle<int> clip;
};

// The visualiser's analysis and drawing, on one thread (the render thread, or a test's).
class VisualizerRenderer
{
public:
    VisualizerRenderer();

    void setSampleRate (double sampleRate);
    double getSampleRate() const noexcept { return sampleRate; }

    // Takes what the shown modes need from the ring and updates their analysis.
    void update (const VisualizerSettings& settings, const VisualizerSampleRing& ring);

    // Draws both halves (one across the whole area when linked). scale: pixels per design unit.
    // The same as drawShapes followed by drawText.
    void draw (juce::Graphics& g, juce::Rectangle<float> area, const VisualizerSettings& settings,
               const VisualizerPalette& palette, float scale);
    // Everything but the text, which is laid out into getTexts(); uses no font.
    void drawShapes (juce::Graphics& g, juce::Rectangle<float> area, const VisualizerSettings& settings,
                     const VisualizerPalette& palette, float scale);
    // The text of the last drawShapes, in order, each clipped to its half. The only pass that needs
    // the font engine.
    void drawText (juce::Graphics& g) const { drawTexts (g, texts); }
    static void drawTexts (juce::Graphics& g, const std::vector<VisualizerText>& textsToDraw);
    const std::vector<VisualizerText>& getTexts() const noexcept { return texts; }

    // The halves' areas within the area: side by side with a gap, or one when linked.
    static std::array<juce::Rectangle<float>, 2> halfAreas (juce::Rectangle<float> area, bool linked,
                                                            float gap);

    const VisualizerReadouts& getReadouts() const noexcept { return readouts; }
    // The shown levels of a half's spectrum (channel 0 left or mid, 1 right or side) in dB per bin.
    const std::vector<float>& getSpectrumLevels (int half, int channel) const;
    // The newest samples the last update took (per channel) and their count.
    const float* getSamples (int channel) const noexcept { return samples[(size_t)(channel != 0)].data(); }
    int getSampleCount() const noexcept { return sampleCount; }

    // x and y of a frequency and a level in a plot (log frequency from 20 Hz to the top frequency).
    static float frequencyToX (float hz, float topHz, juce::Rectangle<float> plot);
    static float levelToY (float db, juce::Rectangle<float> plot);
    static constexpr float lowestHz = 20.0f, bottomDb = -96.0f;

private:
    struct Half
    {
        SpectrumAnalyser analysers[2];
        std::vector<float> levels[2];
        VisualizerMode analysed = VisualizerMode::waveform;
        juce::Image spectrogram;
        std::vector<float> correlationHistory;
        int historyWrite = 0;
    };

    void analyse (Half& half, VisualizerMode mode, const VisualizerSettings& settings);
    void feedLoudness (const VisualizerSampleRing& ring, bool shown);

    void drawHalf (juce::Graphics&, Half&, VisualizerMode, juce::Rectangle<float>, const VisualizerSettings&,
                   const VisualizerPalette&, float scale);
    void drawWaveform (juce::Graphics&, juce::Rectangle<float>, const VisualizerSettings&,
                       const VisualizerPalette&, float);
    void drawSpectrum (juce::Graphics&, const Half&, juce::Rectangle<float>, const VisualizerPalette&, float,
                       const char* firstName, const char* secondName);
    void drawSpectrogram (juce::Graphics&, const Half&, juce::Rectangle<float>, const VisualizerPalette&,
                          float);
    void drawGoniometer (juce::Graphics&, juce::Rectangle<float>, const VisualizerSettings&,
                         const VisualizerPalette&, float);
    void drawCorrelation (juce::Graphics&, const Half&, juce::Rectangle<float>, const VisualizerPalette&,
                          float);
    void drawPolar (juce::Graphics&, const Half&, juce::Rectangle<float>, const VisualizerPalette&, float);
    void drawLoudness (juce::Graphics&, juce::Rectangle<float>, const VisualizerPalette&, float);
    void drawFrequencyGrid (juce::Graphics&, juce::Rectangle<float> plot, float topHz,
                            const VisualizerPalette&, float scale);
    void addReadout (const juce::String&, juce::Rectangle<float>, const VisualizerPalette&, float scale);
    void addText (const juce::String&, juce::Rectangle<float>, juce::Justification, juce::Colour);

    double sampleRate = 48000.0;
    std::array<Half, 2> halves;
    std::array<std::vector<float>, 2> samples;
    int sampleCount = 0;
    std::vector<float> frameLevels;
    LoudnessMeter loudness;
    bool loudnessShown = false;
    std::uint64_t loudnessPosition = 0;
    std::array<std::vector<float>, 2> loudnessScratch;
    VisualizerReadouts readouts;
    std::vector<VisualizerText> texts;
    juce::Font textFont;
    juce::Rectangle<int> textClip;
};
} // namespace qs::gui
