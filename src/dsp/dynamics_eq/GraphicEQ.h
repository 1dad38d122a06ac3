#pragma once

#include "dsp/core/EffectBase.h"
#include "dsp/dynamics_eq/EqSpectrumAnalyser.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace qs::dsp
{
// Graphic equaliser of 10, 15, 31, 61 or 121 fixed peaking bands. The curve is one seed in -1..1
// per band; a band's gain in dB is strength x seed. Bound with its own prefix ("geq1") and its
// slot's prefix ("eq1").
//
// The curve (band count, centre frequencies, seeds) is edited on the message thread and published
// as a whole copy; the audio thread takes the copy at a block start and alone computes the band
// sections from it, so no half-edited curve is ever processed.
class GraphicEQ : public EffectBase
{
public:
    static constexpr int maxBands = 256;

    GraphicEQ();
    ~GraphicEQ() override;

    using EffectBase::setState;

    // Message thread. Snaps the count to a layout and carries the curve over by interpolation.
    void setBandCount (int count);
    // Hands the edited curve to the audio thread.
    void updateBandGains();

    juce::String getBandSeeds() const;
    void setBandSeeds (const juce::String& text);
    void resetBandSeeds();
    void randomiseBandSeeds (float amount);
    void setBandSeedNearFrequency (float frequency, float value);
    void copyBandSeedsFrom (const float* values, int length);
    void copyBandSeedsTo (float* destination, int length) const;

    int getBandCount() const noexcept { return bandCount; }
    const float* getBandFrequencies() const noexcept { return bandFrequencies.data(); }
    const float* getBandSeedValues() const noexcept { return bandGains.data(); }

    // The curve as processed, in dB at a frequency; and the same for given Q and band gains (dB).
    float getResponseDbAt (float frequency);
    float getResponseDbForGains (float frequency, float q, const float* gainsDb) const;

    // Impulse-response matching (message thread): seeds from the file's magnitude response at the
    // band centres, with a suggested strength (returned; 0 when nothing was matched) and output.
    float matchImpulseResponseFile (const juce::String& path, float q);
    float matchImpulseResponse (const float* samples, int count, double fileSampleRate, float q);
    // Interpolated magnitude in dB of an N-point transform (interleaved re/im) at a frequency.
    static float magnitudeDbAt (const float* spectrum, int transformSize, float frequency,
                                double fileSampleRate);
    float getSuggestedStrength() const noexcept { return suggestedStrength; }
    float getSuggestedOutput() const noexcept { return suggestedOutput; }

    EqSpectrumAnalyser analyser{EqSpectrumAnalyser::Window::symmetricHann};

    qs::core::SmoothedParameterValue strength{12.0f}, q{8.0f}, output{0.0f};
    std::atomic<int> analyserMode{0};
    // Wraps the band cascade; on while some band gain is not 0.
    EnableFade bandFade;

    // The edited curve (message thread).
    int bandCount = 31;
    std::array<float, maxBands> bandFrequencies{};
    std::array<float, maxBands> bandGains{}; // the seeds
    bool layoutChanged = true;

private:
    struct Curve
    {
        int count = 0;
        std::array<float, maxBands> frequencies{};
        std::array<float, maxBands> seeds{};
    };

    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    struct Memory
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    static Section designPeak (double frequency, double gainDb, double q, double sampleRate) noexcept;
    static double magnitudeDb (const Section& s, double w) noexcept;

    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    void publish (bool withReset);
    void takePublishedCurve() noexcept;
    void updateSections (bool force) noexcept;
    void processBands (float* left, float* right, int numSamples) noexcept;
    void clearMemories() noexcept;
    float matchSpectrum (const float* samples, int keptSamples, std::int64_t totalSamples, double energy,
                         double fileSampleRate, float q);
    void loadLayout (int count);

    float suggestedStrength = 12.0f;
    float suggestedOutput = 0.0f;

    // Hand-over: the published copy under the lock, its version and the resets asked with it.
    juce::SpinLock publishLock;
    Curve published;
    std::uint32_t resetRequests = 0;
    std::atomic<std::uint32_t> publishedVersion{1};

    // Audio thread.
    Curve active;
    std::uint32_t takenVersion = 0;
    std::uint32_t takenResets = 0;
    bool sectionsStale = true;
    float designedStrength = 0.0f, designedQ = 0.0f;
    std::array<Section, maxBands> sections{};
    std::array<std::array<Memory, maxBands>, 2> memories{};
    std::array<std::array<double, 2>, 2> lastSamples{}; // per channel: last, second-to-last
    std::array<std::vector<double>, 2> work;
};
} // namespace qs::dsp
