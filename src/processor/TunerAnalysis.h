#pragma once

#include "dsp/voice/TunerReadings.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

namespace qs::dsp
{
// Note names by pitch class, sharps only.
extern const char* const tunerNoteNames[12];

struct HarmonicPeak
{
    int bin = -1;
    double frequency = 0.0;
    float magnitude = 0.0f;
    int harmonic = 1;
};

// Names the nearest note of a detected pitch with its deviation in cents; not valid outside
// 20..5000 Hz or below a confidence of 0.1.
TunerReading describeTunerPitch (float frequency, float confidence, float reference);

// The mono tuner's smoother: a weighted mean of the last seven readings that restarts on a jump of
// more than a semitone and a half.
struct TunerSmoother
{
    std::array<float, 7> history{};
    int writeIndex = 0;
    float lastOutput = 0.0f;

    float smooth (float frequency) noexcept;
    void clear() noexcept { *this = {}; }
};

// The poly tuner: one large FFT, searched for the fundamental or a low harmonic of every string.
class PolyStringAnalyzer
{
public:
    void prepare (double newSampleRate, int maxWindow);
    PolyTunerReading analyse (const float* samples, int count, float reference, const int* notes,
                              int noteCount);
    HarmonicPeak findHarmonicPeak (double frequency) const;

    double sampleRate = 48000.0;
    int fftSize = 0;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> fftBuffer;
    std::vector<float> windowLimit;
};
} // namespace qs::dsp
