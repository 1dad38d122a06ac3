#pragma once

#include "gui/art/ArtMode.h"

#include <complex>

namespace qs::gui
{
// Mode 11: the waveform against itself a quarter and a half period later, rebuilt from its
// harmonics when the note is clean, with the frames before it left on the page as echoes.
class PortraitMode final : public ArtMode
{
public:
    static constexpr int ringSize = 32, maxPoints = 1200, waveLength = 2048;

    struct PortraitFrame
    {
        std::vector<juce::Point<float>> points;
        std::vector<float> depths;
        int count = 0;
        float level = 0.0f, maxRadius = 0.0f;
        bool closed = false;
    };

    int getIndex() const override { return 11; }
    juce::String getId() const override { return "portrait"; }
    juce::String getDisplayName() const override { return "Phase Portrait"; }
    juce::String getDescription() const override { return getArtModeDescription (11); }
    juce::String getParameterPrefix() const override { return "portrait"; }
    void describeParameters (ArtSettings& settings, ArtParameterList& list) override;
    void render (const ArtRenderContext& context, ArtLayerList& layers) override;
    int getLastItemCount() const override { return itemCount.load(); }
    juce::String getItemNounPlural() const override { return "points"; }
    ArtMotion* getMotion (ArtSettings& settings) override { return &settings.portrait.motion; }

    const PortraitFrame& getNewestFrame() const noexcept { return frames[(size_t)writeIndex]; }
    float getPeriod() const noexcept { return period; }
    float getNoisiness() const noexcept { return noisiness; }

private:
    void buildFrame (const ArtRenderContext& context, PortraitFrame& frame, int pointCount);
    // Harmonics 1..h of the last whole periods of the waveform, phase-locked to the fundamental;
    // returns the share of the variance they leave unexplained.
    float analyse (const float* wave, int h, std::complex<float>* out) const;

    std::atomic<int> itemCount{0};
    std::vector<PortraitFrame> frames;
    int writeIndex = -1, filledCount = 0;
    float period = 0.0f, pitchAngle = 0.0f;
    bool pitchAngleSet = false;
    float spinAngle = 0.0f;
    std::complex<float> coefficients[16] = {};
    float noisiness = 0.0f;
    std::vector<float> workBuffer, prefix;
};
} // namespace qs::gui
