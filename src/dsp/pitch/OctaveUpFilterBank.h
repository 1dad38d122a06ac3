#pragma once

#include <array>
#include <cstddef>

namespace qs::dsp::pitchshift
{
// Raises one channel by one or two octaves without pitch analysis: 32 narrow bands on the
// ERB-number scale each become an analytic signal z, and Re(z^2)/|z| or Re(z^4)/|z|^3 keeps the
// band's magnitude while doubling or quadrupling its frequency. Works on chords as well as notes.
class OctaveUpFilterBank
{
public:
    static constexpr int numBands = 32;

    // Coefficients for transposition factor 2 or 4; clears the state. Bands whose listening
    // frequency reaches 0.45 of the rate get zero coefficients and contribute nothing.
    void design (int factor, double firstErb, double bandsPer4Erb, double sampleRate);
    void clearState() noexcept;
    // power 2 or 4.
    float processSample (float x, int power) noexcept;

    // Centre frequency of a band after design (Hz).
    static double centreFrequency (int band, double firstErb, double bandsPer4Erb) noexcept;
    float getA2 (int band) const noexcept { return a2[(std::size_t)band]; }

private:
    using Row = std::array<float, numBands>;
    Row a1{}, a2{}, b0{}, b1{}, b2{}, r1{}, r2{}, i1{}, i2{};
    Row s1{}, s2{}, s3{}, s4{}, s5{}, s6{};
};
} // namespace qs::dsp::pitchshift
