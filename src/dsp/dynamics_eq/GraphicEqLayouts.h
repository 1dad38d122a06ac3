#pragma once

#include <array>

namespace qs::dsp
{
// The five band layouts of the graphic EQ and their centre frequencies in Hz.
inline constexpr std::array<int, 5> graphicEqBandCounts{10, 15, 31, 61, 121};

// A supported count: 10, 15, 31, 61 and 121 stay; other values go to the layout whose range
// holds them (up to 12: 10, up to 23: 15, up to 46: 31, up to 91: 61, above: 121).
int snapGraphicEqBandCount (int count) noexcept;

// The centre frequencies of a supported count (count values); null for any other count.
const float* graphicEqCentreFrequencies (int count) noexcept;

// The count that the "Bands" choice index selects (nearest integer, limited to 0..4).
int graphicEqBandCountForChoice (float choiceValue) noexcept;
} // namespace qs::dsp
