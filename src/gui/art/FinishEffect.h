/*
 * Declares a finishing pass over a list of art layers, together with what it carries from one
 * apply call to the next: glitch timers, a random generator, the last onset count, and image and
 * row buffers. Since apply is non-const and these are plain members, one instance can serve one
 * call at a time.
 */
#pragma once

#include "gui/art/ArtAudioFeatures.h"
#include "gui/art/ArtLayer.h"
#include "gui/art/ArtParameters.h"
#include "gui/art/ArtSettings.h"
#include "gui/art/ArtStrokeRaster.h"

namespace qs::gui
{
void describeFinishParameters (FinishSettings& finish, ArtParameterList& list);

// Rasterises a frame's path and image layers into one picture with chromatic aberration,
// onset-triggered glitches and a vignette. Art worker only.
class FinishEffect
{
public:
    FinishEffect();

    void apply (ArtLayerList& layers, const FinishSettings& settings, const ArtAudioFeatures& features,
                float dt, juce::Rectangle<float> bounds, float renderScale, juce::Colour colourA,
                juce::Colour colourB, float widthScale);

private:
    juce::Image takeOutputImage (int width, int height);

    static constexpr int maskPad = 16;

    juce::Random random;
    float glitchTime = 0, glitchStrength = 0, patternTime = 0;
    std::uint32_t patternSeed = 0;
    int lastOnsetCount = 0;
    bool onsetCountSet = false;
    juce::Image mask;
    juce::Image output[3];
    std::vector<float> rowShift, rowSplit;
    std::vector<int> rowSource;
    std::vector<unsigned char> rowHasInk;
    ArtStrokeRaster strokes;
    std::vector<int> redColumns, blueColumns, glitchColumns;
    std::vector<juce::uint8> blankRow;
    // Row shading clamps its index to 1024, hence 1025 entries.
    float vignetteTable[1025] = {};
};
} // namespace qs::gui
