#pragma once

#include "dsp/core/BlockDelayLine.h"
#include "dsp/core/LinearRamp.h"
#include "dsp/pitch/SpectralPeaks.h"

#include <array>
#include <atomic>
#include <vector>

namespace qs::dsp
{
// One note of the polyphonic corrector, as the panel receives it.
struct PolyNote
{
    float pitch = 0.0f; // fractional MIDI note
    int targetNote = -1;
    float correctionCents = 0.0f;
};

// Polyphonic pitch correction: spectral peaks are grouped into notes by their harmonics, each
// note is pulled to the nearest allowed note of the scale, and every peak moves with its note
// (or, outside any note, toward the nearest allowed harmonic), with a glide. A client of the
// spectral engine; the published notes cross threads through a sequence counter.
class PolyPitchCorrection : public spectral::SpectralEngine::Client
{
public:
    static constexpr int maxNotes = 12;
    static constexpr int maxCandidates = 64;
    static constexpr int maxTableSize = 2304;

    // Before playback. Again with the same rate and block it only resets (no allocation).
    void prepare (double sampleRate, int maximumBlockSize);
    // Audio thread; two channels in place.
    void process (float* const* channels, int numSamples) noexcept;
    void reset() noexcept;
    // Any thread: false when no consistent copy was obtained (the destination is then untouched).
    bool readNotes (int& count, std::array<PolyNote, maxNotes>& notes) const noexcept;

    int getLatencySamples() const noexcept { return engine.latencySamples; }
    bool isPrepared() const noexcept { return engine.isConfigured(); }

    // Nearest allowed note of a fractional note under a 12-bit mask (p itself for an empty mask).
    static float nearestScaleNote (float p, int mask) noexcept;

    std::atomic<float> amount{1.0f}, speedMs{20.0f}, toleranceCents{0.0f}, captureFlatCents{-50.0f},
        captureSharpCents{50.0f}, lowLimitHz{50.0f}, mix{1.0f}, referenceHz{440.0f};
    std::atomic<int> harmonics{8}, pitchClassMask{0xAB5};

    void processFrame (spectral::SpectralEngine& e) noexcept override;
    bool keepAwake (spectral::SpectralEngine& e) noexcept override;

private:
    struct Candidate
    {
        int peak = 0;
        float log2Frequency = 0.0f;
        float amplitude = 0.0f;
        int note = -1;
        int harmonic = 0;
    };
    struct Note
    {
        float pitch = 0.0f, correction = 0.0f;
        int target = -1, peak = 0;
    };
    struct Settings
    {
        float amount, speedMs, tolerance, captureFlat, captureSharp, lowLimit, mix, reference;
        int harmonics, mask;
        float lowLimitOctaves, referenceOctaves;
    };

    void buildHarmonicTable() noexcept;
    void analyseNotes() noexcept;
    int harmonicMatch (float target) const noexcept;
    float correctionAmount (float wanted) const noexcept;
    float noteOf (float log2Frequency) const noexcept
    {
        return 12.0f * (log2Frequency - settings.referenceOctaves) + 69.0f;
    }
    void publish() noexcept;
    void publishEmpty() noexcept;
    void clearCorrection() noexcept;

    spectral::SpectralEngine engine;
    spectral::PeakAnalysis peakAnalysis;
    spectral::ShiftVoice voice;
    Settings settings{};
    double sampleRate = 0.0;
    int chunk = 1;

    std::array<float, 17> log2Table{};
    std::vector<float> harmonicTable;
    int tableSize = 0, tableMask = -1, tableHarmonics = 0;
    float tableReference = 0.0f;

    std::vector<float> smoothedLog2, applied;
    std::vector<float> peakLog2, peakWanted, peakShift;
    std::array<Candidate, maxCandidates> candidates{};
    std::vector<int> candidateOrder;
    int numCandidates = 0;
    std::array<Note, maxNotes> notes{};
    int numNotes = 0;
    std::array<float, 32> medianScratch{};

    std::array<std::atomic<float>, maxNotes> publishedPitch{}, publishedCents{};
    std::array<std::atomic<int>, maxNotes> publishedTarget{};
    std::atomic<int> publishedCount{0};
    std::atomic<unsigned> sequence{0};

    BlockDelayLine dry;
    std::vector<float> dryScratch;
    LinearRamp mixRamp;
};
} // namespace qs::dsp
