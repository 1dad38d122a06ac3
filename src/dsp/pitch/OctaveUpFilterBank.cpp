/*
 * Splits the signal into narrow band-pass filters and raises each band by whole octaves, one
 * sample at a time. design places the bands and fills the coefficient rows; processSample then
 * runs the filters, forms a complex value per band, multiplies its angle by 2 or 4 and sums the
 * real parts. The filter memory sits in six state rows that design and clearState zero. The factor
 * given to design and the power given to processSample have to agree, or the bands do not land on
 * their centre frequencies.
 */
#include "dsp/pitch/OctaveUpFilterBank.h"

#include "dsp/core/FastInverseSqrt.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace qs::dsp::pitchshift
{
namespace
{
constexpr double pi = 3.141592653589793;

// Cosine of the frequency at which a section with denominator (1, a, b) peaks.
double peakCosine (double a, double b) noexcept
{
    // The section also has zeros at 0 Hz and Nyquist (numerator 1, 0, -1, as design sets it).
    // Setting the slope of its magnitude to zero gives c*x^2 + 2*p*x + c = 0 for the cosine x.
    const double c = 2.0 * a * (b + 1.0);
    // With a = 0 the equation leaves x = 0, a peak at a quarter of the sample rate, and the
    // division by c has to be skipped.
    if (std::abs (c) < 1e-300)
        return 0.0;
    const double p = (1.0 - b) * (1.0 - b) + a * a + 4.0 * b;
    const double r = std::sqrt (std::max (0.0, p * p - c * c));
    // The two roots multiply to 1, so the one within -1 .. 1 is the cosine.
    const double f = (r - p) / c;
    return std::abs (f) <= 1.0 ? f : (-p - r) / c;
}

double peakAngle (double a, double b) noexcept
{
    return std::acos (std::clamp (peakCosine (a, b), -1.0, 1.0));
}

float stepFloat (float value, int steps) noexcept
{
    const float direction = steps < 0 ? -INFINITY : INFINITY;
    for (int i = 0; i < std::abs (steps); ++i)
        value = std::nextafter (value, direction);
    return value;
}

} // namespace

double OctaveUpFilterBank::centreFrequency (int band, double firstErb, double bandsPer4Erb) noexcept
{
    // Inverse of the ERB-number formula. With firstErb 5 band 0 lies at 228.7 * (10^(5 / 21.3) -
    // 1), about 164 Hz; each further band is 4 / bandsPer4Erb ERB higher.
    return 228.7 * (std::pow (10.0, (firstErb + band * 4.0 / bandsPer4Erb) / 21.3) - 1.0);
}

void OctaveUpFilterBank::design (int factor, double firstErb, double bandsPer4Erb, double sampleRate)
{
    for (int k = 0; k < numBands; ++k)
    {
        const auto i = (size_t)k;
        a1[i] = a2[i] = b0[i] = b1[i] = b2[i] = r1[i] = r2[i] = i1[i] = i2[i] = 0.0f;
        const double fc = centreFrequency (k, firstErb, bandsPer4Erb);
        // Ratio to the next centre, which sets the bandwidth; the last band has no upper neighbour
        // and takes the ratio to the one below.
        const double q = k < numBands - 1 ? centreFrequency (k + 1, firstErb, bandsPer4Erb) / fc
                                          : fc / centreFrequency (k - 1, firstErb, bandsPer4Erb);
        // fc is where the band is heard after the shift, so the filter itself listens factor times
        // lower: 164 Hz at factor 2 listens at 82 Hz.
        const double listenHz = fc / factor;
        if (listenHz >= 0.45 * sampleRate)
            continue; // past Nyquist the design would leave the unit circle

        const double w0 = 2.0 * pi * listenHz;
        // Bilinear transform with prewarping, so the centre stays exactly at listenHz; alpha comes
        // out as 1 / tan (w0 / (2 * sampleRate)).
        const double kk = w0 / std::tan (w0 / (2.0 * sampleRate));
        const double alpha = kk / w0;
        const double beta = (q - 1.0) * alpha;
        const double t = 1.0 / (1.0 + beta + alpha * alpha);
        const double db0 = beta * t;
        const double da1 = 2.0 * (1.0 - alpha * alpha) * t;
        const double da2 = (1.0 - beta + alpha * alpha) * t;

        // Poles of the section: w is the real part and v the size of the imaginary part.
        const auto root = std::sqrt (std::complex<double> (da1 * da1 - 4.0 * da2, 0.0));
        const double w = (root.real() - da1) / 2.0;
        const double v = std::abs (root.imag()) / 2.0;

        const double bigA = -2.0 * w;
        const double bigB = w * w + v * v;
        const double targetAngle = peakAngle (bigA, bigB);
        float bestA = (float)bigA, bestB = (float)bigB;
        double bestError = std::abs (peakAngle (bestA, bestB) - targetAngle);
        // Rounding to float moves the peak of a narrow band, so the 13 x 13 neighbouring float
        // pairs are tried and the one peaking closest to the double design wins. On a tie the
        // earlier choice stays.
        for (int da = -6; da <= 6; ++da)
        {
            const float candidateA = stepFloat ((float)bigA, da);
            for (int dbStep = -6; dbStep <= 6; ++dbStep)
            {
                const float candidateB = stepFloat ((float)bigB, dbStep);
                // For a complex pole pair this coefficient is the squared pole radius, so it has
                // to stay below 1 for the filter to be stable.
                if (candidateB <= 0.0f || candidateB >= 1.0f)
                    continue;
                const double error = std::abs (peakAngle (candidateA, candidateB) - targetAngle);
                if (error < bestError)
                {
                    bestError = error;
                    bestA = candidateA;
                    bestB = candidateB;
                }
            }
        }
        a1[i] = bestA;
        a2[i] = bestB;
        b0[i] = (float)db0;
        b1[i] = 0.0f;
        b2[i] = (float)-db0;
        // Numerator of the analytic stage: the square of (1 - (w - jv) z^-1), split into real and
        // imaginary parts. One factor cancels the negative-frequency pole, the other puts a zero
        // there, which leaves mostly positive frequencies.
        r1[i] = (float)(-2.0 * w);
        r2[i] = (float)(w * w - v * v);
        i1[i] = (float)(2.0 * v);
        i2[i] = (float)(-2.0 * v * w);
    }
    clearState();
}

void OctaveUpFilterBank::clearState() noexcept
{
    for (auto* row : {&s1, &s2, &s3, &s4, &s5, &s6})
        row->fill (0.0f);
}

float OctaveUpFilterBank::processSample (float x, int power) noexcept
{
    float sum = 0.0f;
    for (size_t k = 0; k < (size_t)numBands; ++k)
    {
        const float y = b0[k] * x + s1[k];
        s1[k] = b1[k] * x + s2[k] - a1[k] * y;
        s2[k] = b2[k] * x - a2[k] * y;
        const float re = y + s3[k];
        s3[k] = r1[k] * y + s4[k] - a1[k] * re;
        s4[k] = r2[k] * y - a2[k] * re;
        // The imaginary numerator has no undelayed term, so the output is the state alone.
        const float im = s5[k];
        s5[k] = i1[k] * y + s6[k] - a1[k] * im;
        s6[k] = i2[k] * y - a2[k] * im;
        const float m = re * re + im * im;
        // Near-silent bands add nothing, which also keeps the divisions below away from zero. The
        // states above have already advanced.
        if (m <= 1.1920929e-7f)
            continue;
        const float re2 = re * re, im2 = im * im;
        if (power == 4)
        {
            // For re = 0.6 and im = 0.8, m is 1 and d is -0.28; the result is 0.0784 - 0.9216 =
            // -0.8432, the cosine of four times the angle. The power 2 branch gives -0.28, the
            // cosine of twice the angle.
            const float d = re2 - im2;
            sum += (d * d - 4.0f * re2 * im2) / (m * std::sqrt (m));
        }
        else
        {
            sum += (re2 - im2) * fastInverseSqrt (m);
        }
    }
    return sum * (power == 4 ? 0.05775375f : 0.04160375f);
}
} // namespace qs::dsp::pitchshift
