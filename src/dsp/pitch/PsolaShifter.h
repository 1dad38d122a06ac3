#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qs::dsp::pitchshift
{
// Pitch-synchronous overlap-add: grains two periods long around analysis marks one period apart
// are laid down again one period divided by the pitch ratio apart, so each period's waveform (and
// with it the formants) stays while the repetition rate changes. The owner passes the period;
// a formant ratio other than 1 resamples each grain. Two channels share one set of marks.
// Latency 2 x the period limit. Audio thread only; allocates only in prepare.
class PsolaShifter
{
public:
    static constexpr int maxMarks = 256;

    void prepare (double sampleRate, int maxPeriodSamples);
    // 16 .. the prepared longest period; takes effect at once (the latency moves with it).
    void setPeriodLimit (int samples) noexcept;
    void reset() noexcept;

    // In place; left and right may be the same buffer. period <= 0 means unknown (6 ms marks).
    void process (float* left, float* right, int numSamples, float periodSamples, float ratio) noexcept;

    int getLatencySamples() const noexcept { return 2 * periodLimit; }
    int getPeriodLimit() const noexcept { return periodLimit; }
    int getMaxPeriod() const noexcept { return maxPeriod; }
    int getRingSize() const noexcept { return (int)(mask + 1); }

    // Grain resampling factor, written by the owner before process.
    float formantRatio = 1.0f;

private:
    struct Mark
    {
        std::int64_t position = 0;
        float period = 0.0f;
    };

    void placeGrain (std::int64_t centre, std::int64_t lowerBound, std::int64_t newestInput) noexcept;
    float inputAt (const std::vector<float>& ring, std::int64_t position) const noexcept
    {
        return ring[(size_t)(position & mask)];
    }

    double sampleRate = 44100.0;
    int maxPeriod = 1, periodLimit = 1;
    std::int64_t mask = 0;
    std::vector<float> inputLeft, inputRight, outputLeft, outputRight, windowSum;
    std::int64_t writeCount = 0;
    std::array<Mark, maxMarks> marks{};
    int markIndex = -1, markCount = 0;
    double markPhase = 0.0, nextSynthesis = 0.0;
    float currentPeriod = 0.0f, pitchRatio = 1.0f;
};
} // namespace qs::dsp::pitchshift
