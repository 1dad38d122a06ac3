#pragma once

#include <array>
#include <vector>

namespace qs::dsp
{
// Up to four cascaded 2x stages of half-band polyphase IIR filters (the framework's design at its
// highest quality, step for step as its oversampler computes them) on eight signals side by side:
// each frame holds one sample of every signal, so the filters run as two float vectors per step.
class BandOversampler
{
public:
    static constexpr int lanes = 8;
    static constexpr int maxStages = 4;

    // Designs the filters and sizes the buffers (allocates); states cleared.
    void prepare (int numStages, int maximumBlockSize);
    void reset() noexcept;

    int getFactor() const noexcept { return 1 << (int)stages.size(); }
    // The framework's reported latency for this design, in base-rate samples.
    float getLatencyInSamples() const noexcept { return latency; }

    // numSamples frames in, numSamples * factor frames out; the result may be changed in place
    // before processDown takes it back.
    float* processUp (const float* frames, int numSamples) noexcept;
    // Writes numSamples frames from the buffer processUp returned.
    void processDown (float* frames, int numSamples) noexcept;

private:
    struct Path
    {
        std::vector<float> coefficients;
        int direct = 0;
        std::vector<float> state; // lanes per coefficient
    };
    struct Stage
    {
        Path up, down;
        std::array<float, lanes> delay{};
        std::vector<float> buffer; // this stage's output, lanes per frame
    };

    std::vector<Stage> stages;
    float latency = 0.0f;
};
} // namespace qs::dsp
