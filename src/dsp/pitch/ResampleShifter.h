#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qs::dsp::pitchshift
{
// A delay line read by a head that moves at the pitch ratio: the head's delay drifts by
// (1 - ratio) per sample, and when it leaves its window [X + 4, 2P + X] it jumps back (by whole
// periods when the voice's period is known) while the output cross-fades from the old head over
// X samples (about 2.7 ms). Formants move with the pitch. Its home delay, and latency, is P + X.
// Audio thread only; allocates only in prepare.
class ResampleShifter
{
public:
    void prepare (double sampleRate, int maxPeriodSamples);
    void reset() noexcept;
    // A changed limit moves the head by the difference and cross-fades to it.
    void setPeriodLimit (int samples) noexcept;

    // In place, both channels; snapPeriod is the voice's period in samples, 0 when unknown.
    void process (float* left, float* right, int numSamples, float snapPeriod, float ratio) noexcept;

    int getLatencySamples() const noexcept { return periodLimit + crossfadeLength; }
    int getPeriodLimit() const noexcept { return periodLimit; }
    int getCrossfadeLength() const noexcept { return crossfadeLength; }
    double getDelay() const noexcept { return delayA; }
    bool isCrossfading() const noexcept { return crossfadePosition >= 0; }

private:
    float readAt (const std::vector<float>& ring, double delay) const noexcept;

    double sampleRate = 44100.0;
    int maxPeriod = 16, periodLimit = 16, crossfadeLength = 128;
    std::uint64_t mask = 0;
    std::vector<float> inputLeft, inputRight;
    std::uint64_t writeCount = 0;
    double delayA = 0.0, delayB = 0.0;
    int crossfadePosition = -1;
};
} // namespace qs::dsp::pitchshift
