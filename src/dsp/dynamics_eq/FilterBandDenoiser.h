#pragma once

#include <array>
#include <atomic>

namespace qs::dsp
{
// Bank of 32 band-pass detectors spaced evenly in log frequency with learned per-band noise
// floors. Each band whose level falls below its floor raised by the threshold is expanded
// downwards; the gains are applied through a complementary split of 31 low-passes, so equal
// gains pass the input unchanged.
class FilterBandDenoiser
{
public:
    static constexpr int numBands = 32;
    static constexpr int numChannels = 2;

    void setSampleRate (double newSampleRate);
    void design();
    void process (float* left, float* right, int numSamples);
    void reset();

    // The gate's parameter values as the tree holds them (no modulation).
    void setParameters (float thresholdDb, float ratio, float attackMs, float releaseMs);

    // Message thread. The audio thread begins the learn at its next block.
    void startLearning();
    bool isLearning() const;
    float getLearnProgress() const { return learnProgress.load (std::memory_order_relaxed); }

    bool isDesigned() const { return designed; }
    float getBandCentre (int band) const { return centres[(size_t)band]; }
    float getBandQ() const { return bandQ; }
    float getFloor (int channel, int band) const { return channels[(size_t)channel].floors[(size_t)band]; }
    float getGain (int channel, int band) const { return channels[(size_t)channel].gains[(size_t)band]; }

private:
    static constexpr int numSplits = numBands - 1;
    using BandArray = std::array<float, numBands>;
    // One lane per split, and a last lane of padding (coefficients 0, never read) so that the
    // split loop runs in whole vectors.
    using SplitArray = std::array<float, numBands>;

    // Coefficients by band, side by side so that the per-band loops run in vector registers.
    struct BandPassBank
    {
        BandArray b0{}, b2{}, a1{}, a2{}; // b1 is 0
    };
    struct SplitBank
    {
        SplitArray a1{}, a2{}, h{}; // a2 = a1 * h
    };
    struct Channel
    {
        std::array<float, numBands> s1{}, s2{}; // negated
        std::array<float, numBands> floors{}, gains{}, maxima{};
        SplitArray ic1{}, ic2{};
    };

    void recomputeCoefficients();
    // Each band's limit on its level for the block, its log2 and its inverse.
    struct Limits
    {
        BandArray levels, logLevels, inverseLevels;
    };

    void beginLearnIfRequested();
    void processLearning (float* left, float* right, int numSamples);
    void processDenoising (float* left, float* right, int numSamples);
    friend struct DenoiseChunk;

    float thresholdDb = 6.0f, ratio = 10.0f, attackMs = 1.0f, releaseMs = 100.0f;
    double sampleRate = 44100.0;
    float attackCoef = 0.0f, releaseCoef = 0.0f;

    BandPassBank bandPass;
    SplitBank splits;
    std::array<float, numBands> centres{};
    float bandQ = 1.0f;
    std::array<Channel, numChannels> channels{};

    // Per-sample working rows of one chunk, both channels taking turns (row 2 * i + channel): the
    // band gains (with a vector of padding after the last row, read by the terms); split outputs;
    // each output sample's terms in eight partial sums.
    static constexpr int chunkLength = 32;
    static constexpr int chunkRows = chunkLength * numChannels;
    alignas (64) float chunkGains[(chunkRows + 1) * numBands]{};
    alignas (64) float chunkLows[chunkRows * numBands]{};
    alignas (64) float chunkPartials[chunkRows * 8]{};
    int wideFilters = 0; // 0: the build's own vectors, 1: AVX2, 2: AVX-512

    std::atomic<bool> learnRequested{false};
    std::atomic<bool> learning{false};
    int learnedCount = 0;
    int learnLength = 44100;
    std::atomic<float> learnProgress{0.0f};
    bool designed = false;
};
} // namespace qs::dsp
