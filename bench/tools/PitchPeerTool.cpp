// Files and measurements for comparing the octave stretch processor with a command-line peer:
//   sine OUT SECONDS RATE HZ      a stereo sine, 32-bit float
//   music OUT SECONDS RATE        stereo test material: drifting harmonic tones over soft noise
//   shift IN OUT SEMITONES        the processor's unshifted output, transposed; prints the
//                                 processing time without file reading and writing
//   effect IN OUT SEMITONES ALGORITHM  the same through the pitch shifter effect (0 Splice,
//                                 1 Smooth, 2 Peaks), the transposed voice alone
//   peak IN HZ [SKIP_SECONDS]     the strongest spectral peak and its distance from HZ in cents
#include "dsp/pitch/OctaveStretchProcessor.h"
#include "dsp/pitch/PitchShifter.h"

#include "support/SignalMeasures.h"
#include "support/WavFiles.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <random>

namespace
{
// A relative path is taken from the working directory; an absolute one is used as it is.
juce::File fileArgument (const char* path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// A WAV file with at least two channels (a mono file's channel twice).
qs::test::WavContent readStereo (const char* in)
{
    auto content = qs::test::readWav (fileArgument (in));
    // A file without channels counts as unreadable, since the callers take pointers to channels 0
    // and 1.
    if (content.ok && content.samples.getNumChannels() < 1)
        content.ok = false;
    if (content.ok && content.samples.getNumChannels() == 1)
    {
        auto& samples = content.samples;
        // The true keeps the existing samples while the second channel is added; without it
        // channel 0 could be lost before it is copied. Files with more than two channels keep them
        // all, but the shifts process only the first two.
        samples.setSize (2, samples.getNumSamples(), true);
        samples.copyFrom (1, 0, samples, 0, 0, samples.getNumSamples());
    }
    return content;
}

int writeSine (const char* out, double seconds, double rate, double hz)
{
    juce::AudioBuffer<float> buffer (2, (int)(seconds * rate));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The phase comes from the sample index instead of a running sum, so rounding errors don't
        // build up and the frequency stays exact for the peak measurement.
        const auto v = (float)(0.5 * std::sin (6.283185307179586 * hz * i / rate));
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, v);
    }
    return qs::test::writeWav (fileArgument (out), buffer, rate, 32) ? 0 : 1;
}

// The generator's seed is fixed, so the same length and rate give the same file on each run, and
// two processors can be fed identical material.
int writeMusic (const char* out, double seconds, double rate)
{
    juce::AudioBuffer<float> buffer (2, (int)(seconds * rate));
    std::mt19937 rng (17);
    std::uniform_real_distribution<float> noise (-0.02f, 0.02f);
    double phase[3] = {};
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The exponents are in octaves: the first voice wanders between 55 and 220 Hz, the second
        // between about 156 and 311 Hz, the third between about 278 and 392 Hz.
        const double t = i / rate;
        // three voices whose pitches wander slowly, each with a few harmonics
        const double pitches[3] = {110.0 * std::pow (2.0, std::sin (0.21 * t)),
                                   220.0 * std::pow (2.0, 0.5 * std::sin (0.13 * t + 1.0)),
                                   330.0 * std::pow (2.0, 0.25 * std::sin (0.37 * t + 2.0))};
        double left = 0.0, right = 0.0;
        for (int v = 0; v < 3; ++v)
        {
            // With a moving pitch the phase has to be summed sample by sample. Computing it as
            // pitch times time would make it jump ahead or back as the pitch changes, and the
            // heard pitch would be wrong.
            phase[v] += 6.283185307179586 * pitches[v] / rate;
            const double tone =
                0.12 * std::sin (phase[v]) + 0.05 * std::sin (2 * phase[v]) + 0.03 * std::sin (3 * phase[v]);
            // The first voice leans left, the third right, and the second sits in the middle. A
            // voice peaks at 0.20 at most, so a side stays within 0.20 * 2.2 + 0.02 = 0.46 and
            // can't clip.
            left += tone * (v == 0 ? 1.0 : 0.6);
            right += tone * (v == 2 ? 1.0 : 0.6);
        }
        buffer.setSample (0, i, (float)left + noise (rng));
        buffer.setSample (1, i, (float)right + noise (rng));
    }
    return qs::test::writeWav (fileArgument (out), buffer, rate, 32) ? 0 : 1;
}

// Shifts the file in place, so the output has exactly as many samples as the input. The clock
// starts after reading and preparing and stops before writing, leaving only the process calls in
// the printed time.
int shiftFile (const char* in, const char* out, float semitones)
{
    auto content = readStereo (in);
    if (!content.ok)
        return 1;
    auto& samples = content.samples;
    constexpr int blockSize = 1024;
    qs::dsp::pitchshift::OctaveStretchProcessor processor;
    processor.prepare (content.sampleRate, blockSize);
    processor.setTransposeSemitones (semitones);

    const auto start = std::chrono::steady_clock::now();
    for (int position = 0; position < samples.getNumSamples(); position += blockSize)
    {
        // The last block may be shorter, and none is longer than the size given to prepare: 2500
        // samples go through as 1024, 1024 and 452.
        const int n = std::min (blockSize, samples.getNumSamples() - position);
        processor.process (samples.getWritePointer (0, position), samples.getWritePointer (1, position), n);
    }
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::printf ("processing %.3f s\n", elapsed);
    return qs::test::writeWav (fileArgument (out), samples, content.sampleRate, 32) ? 0 : 1;
}

// Works as shiftFile does, with the same block size and the same span timed, so the two printed
// times can be compared.
int shiftFileWithEffect (const char* in, const char* out, float semitones, int algorithm)
{
    auto content = readStereo (in);
    if (!content.ok)
        return 1;
    auto& samples = content.samples;
    constexpr int blockSize = 1024;
    qs::dsp::PitchShifter effect;
    // The effect runs without a plug-in around it, so its parameters are delivered by hand, in
    // their own units, before prepare.
    effect.parameterChanged ("psEnabled", 1.0f);
    effect.parameterChanged ("psAlgorithm", (float)algorithm);
    effect.parameterChanged ("psSemitones", semitones);
    effect.parameterChanged ("psOctBase", 1.0f);
    effect.prepare (content.sampleRate, blockSize);

    const auto start = std::chrono::steady_clock::now();
    for (int position = 0; position < samples.getNumSamples(); position += blockSize)
    {
        const int n = std::min (blockSize, samples.getNumSamples() - position);
        effect.processStereo (samples.getWritePointer (0, position), samples.getWritePointer (1, position),
                              n);
    }
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::printf ("processing %.3f s\n", elapsed);
    return qs::test::writeWav (fileArgument (out), samples, content.sampleRate, 32) ? 0 : 1;
}

// Looks at the first channel only, over at most eight seconds after the skipped start.
int measurePeak (const char* in, double expectedHz, double skipSeconds)
{
    const auto content = qs::test::readWav (fileArgument (in));
    if (!content.ok)
        return 1;
    const int skip = (int)(skipSeconds * content.sampleRate);
    // At 48 kHz with one second skipped, a 5 s file gives 192000 samples and a 12 s file is cut to
    // 384000. A file no longer than the skip leaves nothing to measure and fails below.
    const int n = std::min (content.samples.getNumSamples() - skip, (int)(8.0 * content.sampleRate));
    if (n <= 0)
        return 1;
    const double found =
        qs::test::dominantFrequency (content.samples.getReadPointer (0, skip), n, content.sampleRate);
    std::printf ("peak %.3f Hz, %+.2f cents\n", found, qs::test::centsBetween (found, expectedHz));
    return 0;
}
} // namespace

// Returns 0 on success, 1 when a file can't be read, written or measured, and 2 for an unknown
// command or a wrong argument count.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::String command = argc > 1 ? argv[1] : "";
    // argc includes the program and the command, so four arguments make 6. Numbers aren't checked:
    // atof and atoi turn text that isn't a number into 0.
    if (command == "sine" && argc == 6)
        return writeSine (argv[2], std::atof (argv[3]), std::atof (argv[4]), std::atof (argv[5]));
    if (command == "music" && argc == 5)
        return writeMusic (argv[2], std::atof (argv[3]), std::atof (argv[4]));
    if (command == "effect" && argc == 6)
        return shiftFileWithEffect (argv[2], argv[3], (float)std::atof (argv[4]), std::atoi (argv[5]));
    if (command == "shift" && argc == 5)
        return shiftFile (argv[2], argv[3], (float)std::atof (argv[4]));
    // One second is skipped by default, which keeps the start of a processed file out of the
    // spectrum.
    if (command == "peak" && (argc == 4 || argc == 5))
        return measurePeak (argv[2], std::atof (argv[3]), argc == 5 ? std::atof (argv[4]) : 1.0);
    std::fprintf (stderr,
                  "usage: sine OUT SECONDS RATE HZ | music OUT SECONDS RATE | shift IN OUT SEMITONES | "
                  "effect IN OUT SEMITONES ALGORITHM | "
                  "peak IN HZ [SKIP_SECONDS]\n");
    return 2;
}
