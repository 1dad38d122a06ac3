#pragma once

#include <array>
#include <cstdint>

namespace qs::dsp
{
// The synthetic carrier of the vocoder and talkbox: three detuned band-limited saws and a square
// one octave down per note, following the sung pitch, a note or a chord, or plain noise; on
// unvoiced sounds it turns towards noise.
class VocoderCarrier
{
public:
    enum Source
    {
        voice = 0,
        note = 1,
        chord = 2,
        noise = 3
    };

    struct Oscillator
    {
        double lowSaw = 0.5, centreSaw = 0.5, highSaw = 0.5, subSquare = 0.25;
        float next (double frequency, double detuneRatio, double sampleRate) noexcept;
    };

    void prepare (double sampleRate) noexcept;
    // Phases, noise state, blend and glide back to their starts.
    void reset() noexcept;

    // The next white-noise sample in -1..1.
    float nextNoise() noexcept;
    // The next carrier sample for this noise sample.
    float next (float noiseSample) noexcept;

    // Settings, written at the control rate.
    int source = voice;
    double detuneRatio = 1.0;
    double noteFrequency = 440.0;
    std::array<double, 4> chordFrequencies{};
    int chordCount = 3;
    float unvoicedAmount = 0.5f;
    // Pitch tracking, written after each analysis.
    bool pitchKnown = false;
    bool voicedOrRecent = false;
    double glidePosition = 0.0, glideTarget = 0.0; // log2 of the frequency

    float getBlend() const noexcept { return blend; }

private:
    double rate = 44100.0;
    std::array<Oscillator, 4> oscillators{};
    std::uint32_t noiseState = 0x9E3779B9u;
    float blend = 0.0f, blendStep = 0.0f;
    double glideCoefficient = 0.0;
};
} // namespace qs::dsp
