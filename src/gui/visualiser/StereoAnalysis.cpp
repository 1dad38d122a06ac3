/*
 * Computes the goniometer point, correlation and pan position of stereo values from the arguments
 * alone.
 */
#include "gui/visualiser/StereoAnalysis.h"

#include <cmath>

namespace qs::gui::stereo
{
juce::Point<float> goniometerPoint (float left, float right) noexcept
{
    constexpr float r = 0.70710678f;
    return {(right - left) * r, (left + right) * r};
}

float correlation (const float* left, const float* right, int count) noexcept
{
    if (left == nullptr || right == nullptr || count < 1)
        return 0.0f;
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (int i = 0; i < count; ++i)
    {
        lr += (double)left[i] * right[i];
        ll += (double)left[i] * left[i];
        rr += (double)right[i] * right[i];
    }
    const double norm = std::sqrt (ll * rr);
    // Silence in either channel makes the norm zero, and the threshold keeps it out of the
    // division below.
    if (!(norm > 1.0e-20))
        return 0.0f;
    return (float)juce::jlimit (-1.0, 1.0, lr / norm);
}

float panPosition (float leftMagnitude, float rightMagnitude) noexcept
{
    const float l = std::abs (leftMagnitude), r = std::abs (rightMagnitude);
    if (!(l + r > 1.0e-12f))
        return 0.0f;
    // Equal magnitudes give an angle of pi / 4, which maps to 1 - 1 = 0; right alone gives pi / 2
    // and so +1.
    return (float)(std::atan2 (r, l) * 4.0 / juce::MathConstants<double>::pi - 1.0);
}
} // namespace qs::gui::stereo
