// The tuner's pitch detector per analysis call, and its gross pitch error rate on a synthetic set
// of sung-like tones with vibrato. With TORMIVEX2_TUNER_SET naming a folder, the set is also
// written there as WAV files with a "truth.txt" (file, base Hz, vibrato Hz, depth cents) so that
// bench/tuner_peer.sh can run a command-line peer on the same tones.
#include <benchmark/benchmark.h>

#include "dsp/voice/YinPitchDetector.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int frame = 4096;

struct Tone
{
    double base, vibratoHz, depthCents;
    std::vector<float> samples;
    double truthAt (double t) const
    {
        return base * std::pow (2.0, depthCents / 1200.0 *
                                         std::sin (juce::MathConstants<double>::twoPi * vibratoHz * t));
    }
};

// Two seconds each; a voice-like spectrum: five harmonics falling off, with a little breath noise.
const std::vector<Tone>& toneSet()
{
    static const std::vector<Tone> set = []
    {
        std::vector<Tone> tones;
        juce::Random random (7);
        for (int i = 0; i < 24; ++i)
        {
            Tone tone{80.0 * std::pow (2.0, i / 6.0), 4.5 + 0.1 * (i % 5), 20.0 + 5.0 * (i % 7), {}};
            tone.samples.resize ((size_t)(2 * rate));
            double phase = 0.0;
            for (size_t n = 0; n < tone.samples.size(); ++n)
            {
                phase += juce::MathConstants<double>::twoPi * tone.truthAt ((double)n / rate) / rate;
                double v = 0.0;
                for (int h = 1; h <= 5; ++h)
                    v += std::sin (h * phase) / (h * h);
                tone.samples[n] = (float)(0.3 * v) + 0.005f * (random.nextFloat() - 0.5f);
            }
            tones.push_back (std::move (tone));
        }
        if (const char* folder = std::getenv ("TORMIVEX2_TUNER_SET"))
        {
            const juce::File dir (folder);
            dir.createDirectory();
            juce::String truth;
            juce::WavAudioFormat wav;
            for (size_t i = 0; i < tones.size(); ++i)
            {
                const auto file = dir.getChildFile ("tone" + juce::String ((int)i) + ".wav");
                file.deleteFile();
                std::unique_ptr<juce::AudioFormatWriter> writer (
                    wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
                const float* channels[] = {tones[i].samples.data()};
                writer->writeFromFloatArrays (channels, 1, (int)tones[i].samples.size());
                truth << file.getFileName() << " " << tones[i].base << " " << tones[i].vibratoHz << " "
                      << tones[i].depthCents << "\n";
            }
            dir.getChildFile ("truth.txt").replaceWithText (truth);
        }
        return tones;
    }();
    return set;
}

void BM_TunerPitchDetectorCall (benchmark::State& state)
{
    const auto& tone = toneSet()[10];
    qs::dsp::YinState yin;
    yin.prepare (rate, frame);
    for (auto _ : state)
        benchmark::DoNotOptimize (qs::dsp::detectPitchYin (yin, tone.samples.data() + 12000, frame));
}
BENCHMARK (BM_TunerPitchDetectorCall);

// Frames every 2048 samples; an error above 20 % of the true pitch (at the frame's centre) or a
// missing detection counts as gross.
void BM_TunerGrossPitchErrors (benchmark::State& state)
{
    qs::dsp::YinState yin;
    yin.prepare (rate, frame);
    double errors = 0.0, frames = 0.0;
    for (auto _ : state)
    {
        errors = frames = 0.0;
        for (const auto& tone : toneSet())
            for (size_t start = 0; start + frame <= tone.samples.size(); start += 2048)
            {
                const auto f = qs::dsp::detectPitchYin (yin, tone.samples.data() + start, frame);
                const auto truth = tone.truthAt ((start + frame / 2) / rate);
                errors += (f <= 0.0f || std::abs (f - truth) > 0.2 * truth) ? 1.0 : 0.0;
                frames += 1.0;
            }
    }
    state.counters["gross_error_rate"] = errors / frames;
    state.counters["frames"] = frames;
}
BENCHMARK (BM_TunerGrossPitchErrors)->Iterations (1);
} // namespace
