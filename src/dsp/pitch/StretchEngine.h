#pragma once

#include "dsp/pitch/StretchStft.h"

#include <array>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace qs::dsp::pitchshift
{
// Phase-vocoder engine that turns one stereo input into five transposed stereo outputs: the input
// is analysed once per block, and each output has its own transposition, tonality limit, bin
// state and synthesis, so an output costs only while it is active. A block's spectral work is cut
// into numbered steps that run at the block's first sample or, with split computation, spread over
// the following interval (one interval more latency). Not thread-safe; allocates only in configure.
class StretchEngine
{
public:
    static constexpr int numChannels = 2;
    static constexpr int numOutputs = 5;
    using Complex = std::complex<float>;
    using OutputBuffers = std::array<std::array<float*, numChannels>, numOutputs>;

    struct BinState
    {
        Complex input, previousInput, output;
        float inputEnergy = 0.0f;
    };
    struct BinPrediction
    {
        float energy = 0.0f;
        Complex input;
    };
    struct BinMapEntry
    {
        float inputBin = 0.0f;
        float gradient = 1.0f;
    };
    struct SpectralPeak
    {
        float inputBin = 0.0f;
        float outputBin = 0.0f;
    };
    struct BlockSchedule
    {
        std::uint64_t samplesSinceBlock = ~std::uint64_t{0};
        unsigned totalSteps = 0, nextStep = 0;
        bool newAnalysis = false, analysePrevious = false, frequenciesMapped = false, processFormants = false;
        bool inputSaved = false;
        float timeFactor = 1.0f;
        unsigned spectrumSteps = 0;
        int activeCount = 0;
        std::array<int, numOutputs> activeList{};
    };

    StretchEngine();

    void configure (int blockSamples, int intervalSamples, bool splitComputation);
    void reset();

    // Writes outputSamples samples into both channels of every output (zeros for inactive ones).
    void process (const float* const* inputs, int inputSamples, const OutputBuffers& outputs,
                  int outputSamples) noexcept;

    int getLatencySamples() const noexcept;
    int getBlockSamples() const noexcept { return (int)blockSamples; }
    int getIntervalSamples() const noexcept { return (int)intervalSamples; }
    int getFftSamples() const noexcept { return (int)fftSamples; }
    int getBins() const noexcept { return (int)bins; }
    const BlockSchedule& getSchedule() const noexcept { return schedule; }
    int getPreviousInputOffset() const noexcept { return previousInputOffset; }

    // f <= limit: f x factor; above: f + (factor - 1) x limit (fractions of the sample rate).
    float mapFrequency (int output, float frequency) const noexcept
    {
        const float factor = transposeFactor[(size_t)output], limit = tonalityLimit[(size_t)output];
        return frequency <= limit ? frequency * factor : frequency + (factor - 1.0f) * limit;
    }

    // Settings, written by the owner between process calls.
    bool splitComputation = false;
    std::array<float, numOutputs> transposeFactor{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, numOutputs> tonalityLimit{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    std::array<bool, numOutputs> outputActive{true, true, true, true, true};
    bool formantCompensate = false;
    float formantFactor = 1.0f, inverseFormantFactor = 1.0f;
    float formantBase = 0.0f;

private:
    void restartSchedule() noexcept;
    void clearBinStates() noexcept;
    void copyInputUpTo (const float* const* inputs, int endIndex) noexcept;
    void startBlock (int sampleIndex, const float* const* inputs, int inputSamples,
                     int outputSamples) noexcept;
    void runStep (unsigned step) noexcept;
    void analyseFromSavedInput (size_t channel, size_t samplesInPast) noexcept;

    // Spectral steps of one block (StretchEngineSpectrum.cpp).
    void processSpectrumStep (unsigned step) noexcept;
    void rotatePhases (size_t channel) noexcept;
    void smoothSpectrumEnergy (unsigned step) noexcept;
    void findSpectralPeaks (int output) noexcept;
    void buildBinMap (int output) noexcept;
    void formantStep (int output, unsigned subStep) noexcept;
    float estimateFundamentalBin() noexcept;
    void firstPrediction (int output, size_t channel) noexcept;
    void mainPrediction (int output, unsigned range) noexcept;
    void mainPredictionWithDrawnSteps (int output, unsigned range) noexcept;
    float nextTimeStep() noexcept;
    Complex interpolateInput (size_t channel, float bin) const noexcept;

    float binFrequency (float bin) const noexcept { return (bin + 0.5f) / (float)fftSamples; }
    float frequencyToBin (float frequency) const noexcept { return frequency * (float)fftSamples - 0.5f; }

    StretchStft analysis;
    std::array<StretchStft, numOutputs> outputStfts;
    StretchStft::InputState savedInput;
    std::array<StretchStft::OutputState, numOutputs> savedOutput;

    size_t blockSamples = 0, intervalSamples = 0, fftSamples = 0, bins = 0;
    int channels = 0;
    int copied = 0;

    std::vector<BinState> analysisBins;
    std::array<std::vector<BinState>, numOutputs> outputBins;
    std::array<std::vector<BinPrediction>, numOutputs> predictions;
    std::array<std::vector<BinMapEntry>, numOutputs> maps;
    std::vector<Complex> binRotations;
    // One interval's rotation at each mapped bin of the output whose first prediction runs.
    std::vector<Complex> mapRotations;
    int mapRotationsOutput = -1;
    // The lead channel of each bin of the output being predicted and its neighbour terms, valid
    // below the end.
    std::vector<unsigned char> leadChannels;
    std::vector<Complex> nearTerms, farTerms;
    size_t neighbourTermsEnd = 0;
    std::vector<SpectralPeak> peaks;
    std::vector<float> energy, smoothedEnergy, envelope;
    float smoothingState = 0.0f;
    float fundamentalSum = 0.0f, fundamentalWeight = 0.0f, formantBaseBin = 0.0f;
    // Whether this block's envelope is smoothed, for which base bin, and reused by this output.
    bool envelopeSmoothed = false, envelopeReused = false;
    float smoothedEnvelopeBaseBin = 0.0f;

    BlockSchedule schedule;
    int previousInputOffset = -1;
    std::uint64_t silentSamples = 0;
    bool soundSeen = true;
    std::mt19937 random;
};
} // namespace qs::dsp::pitchshift
