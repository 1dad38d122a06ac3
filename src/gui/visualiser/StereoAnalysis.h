#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qs::gui
{
// Stateless measures of a stereo pair that the goniometer, correlation and polar views draw.
namespace stereo
{
// The goniometer's point of a sample pair: x = (R - L) / sqrt 2 (left channel to the left),
// y = (L + R) / sqrt 2 (mono on the vertical line, upwards in phase).
juce::Point<float> goniometerPoint (float left, float right) noexcept;

// Pearson correlation of the two channels, -1 to +1; 0 when either channel is silent.
float correlation (const float* left, const float* right, int count) noexcept;

// The position of a component of magnitudes (left, right) in the stereo field: -1 left only,
// 0 centre, +1 right only; 0 for silence.
float panPosition (float leftMagnitude, float rightMagnitude) noexcept;
} // namespace stereo
} // namespace qs::gui
