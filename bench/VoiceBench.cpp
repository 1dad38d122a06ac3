// One 512-sample stereo block at 48 kHz through each voice effect, at its defaults and at the
// settings that cost it most. The input is a sung vowel with sibilant bursts, so the voice
// analyses detect pitch and the detectors have work to do; blocks are taken in turn from 2 s of it.
// A block lasts 10.67 ms: the time per iteration over that is the share of one core the effect takes.
#include "dsp/pitch/PitchShifter.h"
#include "dsp/voice/Air.h"
#include "dsp/voice/BreathControl.h"
#include "dsp/voice/DeEsser.h"
#include "dsp/voice/Doubler.h"
#include "dsp/voice/Harmonizer.h"
#include "dsp/voice/Throat.h"
#include "dsp/voice/Vocoder.h"
#include "support/VoiceSignals.h"

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <utility>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int sourceLength = 96000;
using Settings = std::initializer_list<std::pair<const char*, float>>;

struct VoiceSource
{
    VoiceSource()
    {
        left = qs::test::makeVowel (196.0, rate, sourceLength, 0.3f);
        const auto ess = qs::test::makeBandNoise (6000.0, 8000.0, rate, sourceLength, 0.8f, 5);
        for (int i = 0; i < sourceLength; ++i)
            if ((i / 24000) % 2 == 1)
                left[(size_t)i] += ess[(size_t)i];
        right = left;
    }
    std::vector<float> left, right;
};

template <typename Effect>
void runVoiceEffect (benchmark::State& state, const char* prefix, Settings settings)
{
    static const VoiceSource source;
    Effect effect;
    effect.parameterChanged (juce::String (prefix) + "Enabled", 1.0f);
    for (const auto& [suffix, value] : settings)
        effect.parameterChanged (juce::String (prefix) + suffix, value);
    effect.prepare (rate, 1024);
    effect.enableFade.restartRequested = false;

    std::array<float, blockSize> left{}, right{};
    int position = 0;
    for (auto _ : state)
    {
        std::copy_n (source.left.begin() + position, blockSize, left.begin());
        std::copy_n (source.right.begin() + position, blockSize, right.begin());
        position = (position + blockSize) % (sourceLength - blockSize);
        effect.processStereo (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
    }
}
} // namespace

static void DoublerDefault (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::Doubler> (state, "dbl", {});
}
BENCHMARK (DoublerDefault);

// Four voices on the detuned two-head path, saturated, with tape wow and flutter.
static void DoublerWorst (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::Doubler> (
        state, "dbl", {{"Voices", 4.0f}, {"Style", 2.0f}, {"Detune", 25.0f}, {"Drive", 1.0f}});
}
BENCHMARK (DoublerWorst);

static void AirDefault (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::Air> (state, "air", {});
}
BENCHMARK (AirDefault);

// Harmonics loud enough that their level is compressed (one power function per sample).
static void AirWorst (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::Air> (
        state, "air", {{"Harmonics", 0.0f}, {"Drive", 24.0f}, {"Dynamics", 1.0f}, {"Density", 1.0f}});
}
BENCHMARK (AirWorst);

static void DeEsserDefault (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::DeEsser> (state, "deess", {});
}
BENCHMARK (DeEsserDefault);

// Split reduction with the high cut on and the full look-ahead.
static void DeEsserWorst (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::DeEsser> (state, "deess", {{"Lookahead", 10.0f}, {"HighCut", 12000.0f}});
}
BENCHMARK (DeEsserWorst);

static void BreathControlDefault (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::BreathControl> (state, "breath", {});
}
BENCHMARK (BreathControlDefault);

static void BreathControlWorst (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::BreathControl> (state, "breath", {{"Tone", 1.0f}, {"Adapt", 1.0f}});
}
BENCHMARK (BreathControlWorst);

static void VocoderDefault (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::Vocoder> (state, "voc", {});
}
BENCHMARK (VocoderDefault);

// 32 bands on a four-note chord.
static void VocoderWorst (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::Vocoder> (state, "voc", {{"Bands", 32.0f}, {"Carrier", 2.0f}, {"Chord", 4.0f}});
}
BENCHMARK (VocoderWorst);

static void VocoderTalkbox (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::Vocoder> (state, "voc", {{"Mode", 1.0f}, {"Carrier", 2.0f}, {"Chord", 4.0f}});
}
BENCHMARK (VocoderTalkbox);

static void VocoderRobot (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::Vocoder> (state, "voc", {{"Mode", 2.0f}});
}
BENCHMARK (VocoderRobot);

static void PitchShifterDefault (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::PitchShifter> (state, "ps", {});
}
BENCHMARK (PitchShifterDefault);

// +3 semitones with each algorithm (0 Splice, 1 Smooth, 2 Peaks), the transposed voice alone.
static void PitchShifterThreeSemitones (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::PitchShifter> (
        state, "ps", {{"Algorithm", (float)state.range (0)}, {"Semitones", 3.0f}, {"OctBase", 1.0f}});
}
BENCHMARK (PitchShifterThreeSemitones)->Arg (0)->Arg (1)->Arg (2);

// Every octave voice on, off unison, with the delayed dry: Splice runs both up banks and both
// down voices per channel; Smooth renders all five outputs with split computation; Peaks shifts
// five voices at its longest latency with the timbre correction.
static void PitchShifterWorst (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::PitchShifter> (state, "ps",
                                           {{"Algorithm", (float)state.range (0)},
                                            {"Semitones", 3.0f},
                                            {"OctMinus2", 0.5f},
                                            {"OctMinus1", 0.5f},
                                            {"OctPlus1", 0.5f},
                                            {"OctPlus2", 0.5f},
                                            {"SmoothDry", 0.5f},
                                            {"SmoothDelayDry", 1.0f},
                                            {"SmoothSplitComputation", 1.0f},
                                            {"PeaksLatencyMs", 40.0f},
                                            {"PeaksTimbre", 1.0f}});
}
BENCHMARK (PitchShifterWorst)->Arg (0)->Arg (1)->Arg (2);

static void FormantShifterDefault (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::Throat> (state, "throat", {});
}
BENCHMARK (FormantShifterDefault);

// Formants up (the anti-alias low-pass fully in), pitch moved, the longest window.
static void FormantShifterWorst (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::Throat> (state, "throat",
                                     {{"Formant", 12.0f}, {"Pitch", 7.0f}, {"Link", 1.0f}, {"Range", 1.0f}});
}
BENCHMARK (FormantShifterWorst);

static void HarmonizerDefault (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::Harmonizer> (state, "harm", {});
}
BENCHMARK (HarmonizerDefault);

// All four voices audible, full humanize and formant change, the longest window.
static void HarmonizerWorst (benchmark::State& state)
{
    runVoiceEffect<qs::dsp::Harmonizer> (state, "harm",
                                         {{"Voice3Level", 0.6f},
                                          {"Voice4Level", 0.6f},
                                          {"Humanize", 1.0f},
                                          {"Formant", 1.0f},
                                          {"Range", 1.0f}});
}
BENCHMARK (HarmonizerWorst);
