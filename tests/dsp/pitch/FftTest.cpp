/*
 * Checks the complex and real FFTs against a slow direct DFT in double precision, over every
 * length the engines can ask for and some odd ones. Seeded random signals go through both, and the
 * relative error between the two spectra must stay under one shared tolerance. The real transforms
 * run at twice each complex length through a common template. The inverses are unscaled, so
 * forward followed by inverse gives the input times n, and the round trips compare against that.
 */
#include <gtest/gtest.h>

#include "dsp/pitch/ComplexFft.h"
#include "dsp/pitch/RealFft.h"

#include <complex>
#include <random>
#include <set>
#include <vector>

using namespace qs::dsp;

namespace
{
using Cd = std::complex<double>;
using Cf = std::complex<float>;

// Direct DFT in double precision; `halfBin` moves every bin up by half a bin.
std::vector<Cd> naiveDft (const std::vector<Cd>& x, int sign, double halfBin = 0.0, int bins = -1)
{
    const int n = (int)x.size();
    if (bins < 0)
        bins = n;
    // Entries lie pi / n apart, half a bin's step, so whole and half bins both fall on table
    // entries. Any nonzero halfBin counts as one half. With n = 8, k = 1 and the shift, step is 3,
    // and j = 6 reads entry 18 % 16 = 2.
    std::vector<Cd> table ((size_t)(2 * n));
    for (int m = 0; m < 2 * n; ++m)
        table[(size_t)m] = std::polar (1.0, sign * 3.141592653589793 * m / n);
    std::vector<Cd> out ((size_t)bins);
    for (int k = 0; k < bins; ++k)
    {
        Cd sum{};
        // exp(sign 2 pi i (k + halfBin) j / n), with the angle index kept below 2n
        const long step = 2 * k + (halfBin != 0.0 ? 1 : 0);
        long index = 0;
        for (int j = 0; j < n; ++j)
        {
            sum += x[(size_t)j] * table[(size_t)index];
            index = (index + step) % (2 * n);
        }
        out[(size_t)k] = sum;
    }
    return out;
}

// Root of the summed squared error over the summed squared reference, so one bound serves every
// length and scale. The loop follows expected, so got must be at least as long.
template <typename A, typename B>
double relativeError (const std::vector<A>& got, const std::vector<B>& expected)
{
    double err = 0.0, ref = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        err += std::norm (Cd (got[i]) - Cd (expected[i]));
        ref += std::norm (Cd (expected[i]));
    }
    // The floor keeps an all-zero reference from dividing by zero.
    return std::sqrt (err / std::max (ref, 1e-300));
}

// Every size fftFriendlySize can give up to the largest transform the engines use (the complex
// half of a 12288-point real transform is 6144), plus odd sizes for the general butterfly.
std::vector<int> complexSizes()
{
    // The set drops duplicates, since neighbouring x often round up to the same size.
    std::set<int> sizes{7, 9, 15, 21, 27, 7 * 16, 9 * 32};
    for (unsigned x = 1; x <= 6144; ++x)
        sizes.insert ((int)fftFriendlySize (x));
    return {sizes.begin(), sizes.end()};
}

std::vector<Cd> randomSignal (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    std::vector<Cd> x ((size_t)n);
    // The braces fix the order of the two draws, real part first, so a seed repeats its signal.
    for (auto& v : x)
        v = {dist (rng), dist (rng)};
    return x;
}

// About 17 times the float epsilon of 1.19e-7. It also has to absorb the rounding of the double
// input to float, because the reference is computed from the unrounded values.
constexpr double tolerance = 2e-6;
} // namespace

TEST (Fft, FriendlySizeFollowsTheSizeRule)
{
    // The rule does not pick the smallest length of the form 2^a times 1, 3 or 5: 5 goes to 8, 17
    // skips 20 and 24 for 32, and 33 skips 40 for 48. Larger inputs do use those factors, as 600
    // -> 640 = 5 * 128 shows.
    const std::pair<unsigned, unsigned> examples[] = {{0, 0},     {3, 4},       {5, 8},      {16, 16},
                                                      {17, 32},   {33, 48},     {100, 128},  {360, 384},
                                                      {600, 640}, {1000, 1024}, {1323, 1536}};
    for (auto [x, expected] : examples)
        EXPECT_EQ (fftFriendlySize (x), expected) << x;

    // Starts at 1 because 0 maps to 0, and halving 0 below would never end. ASSERT_GE stops the
    // test before that loop if a size came back as 0.
    for (unsigned x = 1; x <= 20000; ++x)
    {
        const unsigned size = fftFriendlySize (x);
        ASSERT_GE (size, x);
        unsigned odd = size;
        while (odd % 2 == 0)
            odd /= 2;
        ASSERT_TRUE (odd == 1 || odd == 3 || odd == 5) << x << " -> " << size;
    }
}

TEST (Fft, PlanUsesTheFixedButterfliesForThreeAndFive)
{
    // 48 = 3 * 16 and 80 = 5 * 16 end in their own butterfly, while 15 takes the general one
    // although it is 3 * 5.
    const std::pair<int, ComplexFft::StepKind> cases[] = {{16, ComplexFft::StepKind::innerDirect},
                                                          {48, ComplexFft::StepKind::butterfly3},
                                                          {80, ComplexFft::StepKind::butterfly5},
                                                          {7, ComplexFft::StepKind::butterflyGeneral},
                                                          {15, ComplexFft::StepKind::butterflyGeneral}};
    for (auto [size, lastKind] : cases)
    {
        ComplexFft fft;
        fft.setSize (size);
        ASSERT_FALSE (fft.getPlan().empty());
        EXPECT_EQ (fft.getPlan().back().kind, lastKind) << size;
        EXPECT_EQ (fft.getInnerSize() * fft.getOuterSize(), size);
    }
}

TEST (Fft, ComplexTransformEqualsTheDirectDftAndInvertsForEverySize)
{
    for (int n : complexSizes())
    {
        const auto x = randomSignal (n, (unsigned)n);
        std::vector<float> re ((size_t)n), im ((size_t)n);
        for (int i = 0; i < n; ++i)
        {
            re[(size_t)i] = (float)x[(size_t)i].real();
            im[(size_t)i] = (float)x[(size_t)i].imag();
        }
        ComplexFft fft;
        fft.setSize (n);
        std::vector<float> outRe ((size_t)n), outIm ((size_t)n), backRe ((size_t)n), backIm ((size_t)n);
        fft.forward (re.data(), im.data(), outRe.data(), outIm.data());
        std::vector<Cf> spectrum ((size_t)n);
        for (int i = 0; i < n; ++i)
            spectrum[(size_t)i] = {outRe[(size_t)i], outIm[(size_t)i]};
        EXPECT_LT (relativeError (spectrum, naiveDft (x, -1)), tolerance) << "forward " << n;

        // Fed with the time signal rather than a spectrum, so the inverse is checked on its own
        // against the DFT with positive sign and no 1 / n.
        fft.inverse (re.data(), im.data(), backRe.data(), backIm.data());
        std::vector<Cf> inverse ((size_t)n);
        for (int i = 0; i < n; ++i)
            inverse[(size_t)i] = {backRe[(size_t)i], backIm[(size_t)i]};
        EXPECT_LT (relativeError (inverse, naiveDft (x, +1)), tolerance) << "inverse " << n;

        // inverse of forward is n x
        fft.inverse (outRe.data(), outIm.data(), backRe.data(), backIm.data());
        std::vector<Cd> scaled ((size_t)n);
        for (int i = 0; i < n; ++i)
            scaled[(size_t)i] = x[(size_t)i] * (double)n;
        std::vector<Cf> roundTrip ((size_t)n);
        for (int i = 0; i < n; ++i)
            roundTrip[(size_t)i] = {backRe[(size_t)i], backIm[(size_t)i]};
        EXPECT_LT (relativeError (roundTrip, scaled), tolerance) << "round trip " << n;
    }
}

namespace
{
// Runs both real transforms of size n against the direct DFT and through a round trip.
template <typename Fft> void checkRealTransform (int n, double halfBin)
{
    const auto complexSignal = randomSignal (n, 1000u + (unsigned)n);
    std::vector<float> time ((size_t)n);
    std::vector<Cd> x ((size_t)n);
    for (int i = 0; i < n; ++i)
    {
        time[(size_t)i] = (float)complexSignal[(size_t)i].real();
        x[(size_t)i] = complexSignal[(size_t)i].real();
    }
    Fft fft;
    fft.setSize (n);
    std::vector<Cf> spectrum ((size_t)(n / 2));
    fft.forward (time.data(), spectrum.data());

    // A real signal's whole-bin spectrum is determined by bins 0 to n / 2, the half-bin one by n /
    // 2 bins, as bin n - 1 - k mirrors bin k. For n = 8 the first case starts with 5 bins; bin 4
    // moves into bin 0 and is dropped, leaving the 4 that forward writes.
    auto expected = naiveDft (x, -1, halfBin, halfBin != 0.0 ? n / 2 : n / 2 + 1);
    if (halfBin == 0.0)
    {
        // DC in the real part of bin 0, Nyquist in its imaginary part
        expected[0] = {expected[0].real(), expected[(size_t)(n / 2)].real()};
        expected.pop_back();
    }
    EXPECT_LT (relativeError (spectrum, expected), tolerance) << "forward " << n;

    std::vector<float> back ((size_t)n);
    fft.inverse (spectrum.data(), back.data());
    double err = 0.0, ref = 0.0;
    for (int i = 0; i < n; ++i)
    {
        err += std::pow (back[(size_t)i] - n * (double)time[(size_t)i], 2.0);
        ref += std::pow (n * (double)time[(size_t)i], 2.0);
    }
    EXPECT_LT (std::sqrt (err / ref), tolerance) << "round trip " << n;
}
} // namespace

TEST (Fft, RealTransformsEqualTheDirectDftAndInvertForEverySize)
{
    for (int half : complexSizes())
    {
        checkRealTransform<PackedRealFft> (2 * half, 0.0);
        checkRealTransform<HalfBinRealFft> (2 * half, 0.5);
    }
}

TEST (Fft, UnitImpulseGivesOneInEveryBin)
{
    for (int n : {2, 8, 24, 40, 6144})
    {
        std::vector<float> impulse ((size_t)n, 0.0f);
        impulse[0] = 1.0f;
        std::vector<Cf> spectrum ((size_t)(n / 2));

        PackedRealFft packed;
        packed.setSize (n);
        packed.forward (impulse.data(), spectrum.data());
        // DC and Nyquist are both 1 for an impulse and share this bin, hence (1, 1). The half-bin
        // transform packs nothing, so its check starts at bin 0.
        EXPECT_EQ (spectrum[0], Cf (1.0f, 1.0f)) << n;
        for (size_t k = 1; k < spectrum.size(); ++k)
            ASSERT_LT (std::abs (spectrum[k] - Cf (1.0f, 0.0f)), 1e-5f) << n << " bin " << k;

        HalfBinRealFft halfBin;
        halfBin.setSize (n);
        halfBin.forward (impulse.data(), spectrum.data());
        for (size_t k = 0; k < spectrum.size(); ++k)
            ASSERT_LT (std::abs (spectrum[k] - Cf (1.0f, 0.0f)), 1e-5f) << n << " bin " << k;
    }
}
