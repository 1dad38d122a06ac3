/*
 * Holds the arithmetic behind both tuner modes. For a single pitch, TunerSmoother steadies the
 * frequency and describeTunerPitch turns it into note, octave and cents. For a set of strings,
 * PolyStringAnalyzer takes one windowed spectrum and looks for a peak near each expected note. Its
 * prepare must run first, as it creates the transform and the buffers; findHarmonicPeak then reads
 * the magnitudes that analyse leaves in fftBuffer.
 */
#include "processor/TunerAnalysis.h"

#include <cmath>

namespace qs::dsp
{
const char* const tunerNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

TunerReading describeTunerPitch (float h, float c, float reference)
{
    if (h < 20.0f || h > 5000.0f || c < 0.1f)
        return {};
    // MIDI numbering, with the reference as note 69. At 440 Hz, a pitch of 445 Hz gives 69.196, so
    // note 69, name index 9 (A), octave 4 and about +19.6 cents.
    const float m = 12.0f * std::log2 (h / reference) + 69.0f;
    const int note = (int)std::nearbyint (m);
    TunerReading reading;
    reading.noteName = tunerNoteNames[((note % 12) + 12) % 12];
    reading.octave = note / 12 - 1;
    reading.cents = 1200.0f * std::log2 (h / (std::pow (2.0f, (float)(note - 69) / 12.0f) * reference));
    reading.frequency = h;
    reading.confidence = c;
    reading.valid = true;
    return reading;
}

float TunerSmoother::smooth (float x) noexcept
{
    // A step from 100 to 110 Hz is 1.65 semitones and restarts the history. The mean then holds
    // the new value alone and is too far from lastOutput for the blend below, so the new note
    // shows without a glide.
    if (lastOutput > 0.0f && x > 0.0f && std::abs (12.0f * std::log2 (x / lastOutput)) > 1.5f)
    {
        history.fill (0.0f);
        writeIndex = 0;
    }
    history[(size_t)writeIndex] = x;
    writeIndex = (writeIndex + 1) % 7;

    float sum = 0.0f, weights = 0.0f;
    for (int k = 0; k < 7; ++k)
    {
        // Zero marks an empty slot, so a partly filled history is averaged over its real readings
        // only.
        if (history[(size_t)k] <= 0.0f)
            continue;
        const float w = 1.0f / (1.0f + 0.1f * (float)((writeIndex + 7 - k) % 7));
        sum += w * history[(size_t)k];
        weights += w;
    }
    if (!(weights > 0.0f))
        return x;
    float y = sum / weights;
    // Small movements are damped further: after 100 Hz, a mean of 104 Hz comes out as 25 + 78 =
    // 103 Hz.
    if (lastOutput > 0.0f && std::abs (12.0f * std::log2 (y / lastOutput)) <= 1.0f)
        y = 0.25f * lastOutput + 0.75f * y;
    lastOutput = y;
    return y;
}

void PolyStringAnalyzer::prepare (double newSampleRate, int maxWindow)
{
    sampleRate = newSampleRate;
    const int m = std::max (maxWindow, 16);
    int order = 0;
    // Takes the first power of two that is at least four times the window, so the zero padding
    // narrows the bin spacing. A window of 16384 gives 65536 points, or 0.73 Hz per bin at 48 kHz.
    while ((1 << order) < 4 * m)
        ++order;
    fftSize = 1 << order;
    fft = std::make_unique<juce::dsp::FFT> (order);
    // The in-place transform needs room for twice its size in floats.
    fftBuffer.assign ((size_t)(2 * fftSize), 0.0f);
    windowLimit.assign ((size_t)m, 0.0f);
}

HarmonicPeak PolyStringAnalyzer::findHarmonicPeak (double f) const
{
    HarmonicPeak none;
    if (fftSize <= 0)
        return none;
    const double b = sampleRate / fftSize;
    const double c = std::pow (2.0, 0.7 / 12.0);
    // Searches 0.7 semitones to either side. For 110 Hz at 48 kHz and 65536 points that is bins
    // 144 to 157. The upper cap keeps the neighbour p + 1 inside the spectrum.
    const int lo = std::max (1, (int)std::floor (f / c / b));
    const int hi = std::min ((int)std::ceil (c * f / b), fftSize / 2 - 2);
    int p = -1;
    float best = 0.0f;
    for (int k = lo; k <= hi; ++k)
        if (fftBuffer[(size_t)k] > best)
        {
            best = fftBuffer[(size_t)k];
            p = k;
        }
    // A maximum on the border of the range may be just the slope of a peak outside it, so it does
    // not count.
    if (p < 0 || !(lo < p && p < hi))
        return none;
    const double a = std::log (fftBuffer[(size_t)(p - 1)] + 1e-12);
    const double z = std::log (fftBuffer[(size_t)p] + 1e-12);
    const double e = std::log (fftBuffer[(size_t)(p + 1)] + 1e-12);
    // Fits a parabola through the three log magnitudes to place the peak between bins. The offset
    // is at most half a bin, and zero when the three points are too flat to fit.
    const double q = a - 2.0 * z + e;
    const double offset = std::abs (q) > 1e-12 ? juce::jlimit (-0.5, 0.5, 0.5 * (a - e) / q) : 0.0;
    return {p, (p + offset) * b, fftBuffer[(size_t)p], 1};
}

PolyTunerReading PolyStringAnalyzer::analyse (const float* x, int n, float reference, const int* notes, int k)
{
    PolyTunerReading result;
    result.stringCount = k < 0 ? 0 : std::min (k, 8);
    for (int s = 0; s < result.stringCount; ++s)
        result.strings[(size_t)s].note = notes[s];
    if (fft == nullptr || x == nullptr || n <= 0 || result.stringCount == 0)
        return result;

    const int length = std::min ((int)windowLimit.size(), n);
    // The transform overwrites this buffer with magnitudes, so it has to be cleared each time for
    // the padding behind the window to be zero.
    std::fill (fftBuffer.begin(), fftBuffer.end(), 0.0f);
    const double denominator = std::max (length - 1, 1);
    for (int i = 0; i < length; ++i)
        fftBuffer[(size_t)i] =
            (float)(0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / denominator)) *
            x[n - length + i];
    fft->performFrequencyOnlyForwardTransform (fftBuffer.data());
    // Peak magnitude of a full-scale sine under this window: the Hann weights sum to about length
    // / 2, and half of that falls on the positive frequency.
    const double fullScale = length * 0.25;
    const double r = juce::jlimit (400.0, 500.0, (double)reference);

    const auto fundamental = [r] (int note) { return std::pow (2.0, (note - 69) / 12.0) * r; };
    std::array<HarmonicPeak, 8> best{};
    float loudest = 0.0f;
    for (int s = 0; s < result.stringCount; ++s)
    {
        const double f0 = fundamental (notes[s]);
        const int harmonics = f0 < 110.0 ? 3 : 1;
        HarmonicPeak found;
        for (int h = 1; h <= harmonics; ++h)
        {
            bool nearOther = false;
            // An overtone within 140 cents of another string's fundamental could be that string
            // sounding. With notes 40 and 59, the third harmonic of 82.4 Hz is 247.2 Hz and the
            // other string is at 246.9 Hz, so it is skipped.
            for (int o = 0; h > 1 && o < result.stringCount; ++o)
                if (o != s && std::abs (1200.0 * std::log2 (h * f0 / fundamental (notes[o]))) < 140.0)
                    nearOther = true;
            if (nearOther)
                continue;
            auto peak = findHarmonicPeak (h * f0);
            if (peak.bin >= 0 && peak.magnitude > found.magnitude)
            {
                found = peak;
                found.harmonic = h;
            }
        }
        best[(size_t)s] = found;
        loudest = std::max (loudest, found.magnitude);
    }

    const auto levelDb = [] (double ratio)
    { return ratio > 0.0 ? std::max (-200.0, 20.0 * std::log10 (ratio)) : -200.0; };
    for (int s = 0; s < result.stringCount; ++s)
    {
        const auto& peak = best[(size_t)s];
        if (peak.bin < 0 || loudest <= 0.0f)
            continue;
        // A string counts as sounding when it is within 30 dB of the loudest string and no more
        // than 70 dB below full scale.
        if (levelDb (peak.magnitude / loudest) >= -30.0 && levelDb (peak.magnitude / fullScale) >= -70.0)
        {
            auto& string = result.strings[(size_t)s];
            string.detected = 1;
            // Measured against the same harmonic that was found, so an overtone gives the
            // deviation of the string itself.
            string.cents =
                (float)(1200.0 * std::log2 (peak.frequency / (fundamental (notes[s]) * peak.harmonic)));
            result.anyDetected = 1;
        }
    }
    return result;
}
} // namespace qs::dsp
