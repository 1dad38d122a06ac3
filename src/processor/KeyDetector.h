#pragma once

#include "dsp/voice/KeyLearner.h"
#include "processor/DecimationFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

namespace qs::dsp
{
struct KeyDetectionResult
{
    int tonic = 0; // 0 = C
    bool minor = false;
    float score = 0.0f;
    int scale = 1; // index into the scale list, 1..14
    bool valid = false;
};

// Learns the key and scale of eight seconds of sounding input: the audio thread pushes decimated
// mono samples into a lock-free FIFO; the message thread turns frames into pitch-class profiles
// and decides by correlation with the major and minor key profiles, then picks the smallest scale
// that holds 90 % of the profile.
class KeyDetector : public KeyLearner
{
public:
    static constexpr int frameSize = 4096;
    static constexpr int hop = 2048;
    static constexpr double secondsToLearn = 8.0;

    KeyDetector();

    void prepare (double inputSampleRate);
    // Audio thread; right null for a mono sub-block.
    void pushSamples (const float* left, const float* right, int numSamples) noexcept;

    void start();
    void cancel() { active.store (false); }
    bool isActive() const noexcept { return active.load(); }
    float getProgress() const noexcept;
    KeyDetectionResult poll (float reference);

    bool isLearning() const override { return isActive(); }
    void startLearning() override { start(); }
    void stopLearning() override { cancel(); }
    float getLearnProgress() const override { return getProgress(); }
    KeyEstimate estimateKey (float referenceHz) override;

    double getSampleRate() const noexcept { return sampleRate; }
    int getFifoSize() const noexcept { return (int)fifoBuffer.size(); }

    // The correlation of a profile with a key profile rotated to the tonic.
    static double correlation (const std::array<double, 12>& chroma, const std::array<double, 12>& profile,
                               int tonic);
    // The key's scale refined by coverage, as poll decides.
    static KeyDetectionResult refineScale (const std::array<double, 12>& chroma, KeyDetectionResult key);
    // The key with the best correlation and its default scale.
    static KeyDetectionResult chooseKey (const std::array<double, 12>& chroma);

private:
    void analyseFrame (float reference);

    double sampleRate = 12000.0;
    DecimationFilter decimator;
    std::atomic<bool> active{false};
    juce::AbstractFifo fifo{1};
    std::vector<float> fifoBuffer;
    juce::dsp::FFT fft{12};
    std::vector<float> frame;
    int frameFill = 0;
    std::vector<float> window;
    std::vector<float> fftBuffer;
    std::array<double, 12> chroma{};
    double secondsAnalysed = 0.0;
};
} // namespace qs::dsp
