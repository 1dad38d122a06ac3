#pragma once

#include <cstdint>
#include <vector>

namespace qs::dsp
{
// Gain computer of the look-ahead limiter: the moving average, over a window of W samples, of the
// sliding-window minimum of the gain each sample needs, with a one-pole release. A sample that
// leaves a delay of W - 1 samples times the returned gain never exceeds the threshold.
class LookAheadGain
{
public:
    // Allocates; call while not processing.
    void prepare (int windowLength);
    void reset();

    void setReleaseCoefficient (float coef) { releaseCoef = coef; }
    static float releaseCoefficient (float releaseMs, double sampleRate);

    float process (float level, float thresholdGain);
    // process() for each sample of a block, the level being the larger magnitude of the channels
    // (b may be null). gains may be a, sample i being read before its gain is written. True when
    // every gain is 1: the gain was at rest and no level of the block exceeded the threshold (the
    // samples leaving the look-ahead delay entered under earlier thresholds).
    bool process (const float* a, const float* b, float thresholdGain, float* gains, int numSamples);

    int getWindowLength() const { return window; }

private:
    int window = 1;
    // The window's minimum without branches: the window is the part of the previous run of W
    // samples after the current phase, then the current run up to it. Before the phase the array
    // holds the current run's gains, from it on the previous run's minima from each phase to its
    // end (entry W is 1). At the end of a run its gains become those minima.
    std::vector<float> runMinima;
    float runPrefixMinimum = 1.0f; // of the current run so far

    std::vector<float> averageRing;
    int phase = 0; // of the run and of the average ring alike
    double averageSum = 1.0;

    float previousGain = 1.0f;
    float releaseCoef = 0.0f;
    // Consecutive window minima of exactly 1 (saturating); from W on, every value in the run array
    // and the average ring is 1.
    int unitMinima = 0;

    bool atRest() const noexcept;
    // Replaces each sample's required gain by its gain.
    void steps (float* gains, int numSamples) noexcept;
};
} // namespace qs::dsp
