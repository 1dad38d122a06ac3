#pragma once

#include "dsp/voice/TuningTable.h"
#include "dsp/voice/YinPitchDetector.h"
#include "processor/DecimationFilter.h"
#include "processor/SampleHistory.h"
#include "processor/TunerAnalysis.h"

#include <atomic>
#include <vector>

namespace qs::core
{
// The signal side of the tuner: the ring that the audio thread fills with the decimated first
// input channel while the tuner is on, the mono (pitch detector and smoother) and poly (one large
// FFT per string set) analyses run on the message thread, and the two readings it publishes.
// The tuning choice lives in the processor's property set.
class Tuner
{
public:
    static constexpr int frameSize = 4096;
    static constexpr int ringLength = 4 * frameSize;

    explicit Tuner (LockedPropertySet& properties);

    // Message thread, while the audio thread is stopped.
    void prepare (double sampleRate);
    // Audio thread: one sub-block of the first input channel.
    void feed (const float* samples, int n) noexcept;
    // Message thread: one analysis; reference is the "tunerBaseFrequency" value (taken in 400..500).
    void analyse (const std::atomic<float>* reference);

    float smoothFrequency (float frequency) noexcept { return smoother.smooth (frequency); }

    qs::dsp::TunerReading getReading() const;
    qs::dsp::PolyTunerReading getPolyReading() const;
    float getReference() const noexcept { return reference; }
    int getDecimationFactor() const noexcept { return decimator.factor; }
    int getRingWriteIndex() const noexcept { return ringWriteIndex.load (std::memory_order_acquire); }

    // The tuning choice and the mode, kept as properties.
    void setSettings (const qs::dsp::TunerSettings& settings);
    qs::dsp::TunerSettings getSettings() const;
    static juce::String customNoteKey (int index) { return "tunerCustomNote" + juce::String (index); }
    // Restored view values whose tuning index has no table version count rows of the first table:
    // they are rewritten once, as the same tuning in the current table.
    static void upgradeStoredTuning (juce::NamedValueSet& values);
    void setPolyphonic (bool on) { properties.set ("tunerPolyphonic", on); }
    bool isPolyphonic() const { return (bool)properties.get ("tunerPolyphonic", false); }

private:
    void analyseMono();
    void analysePoly();
    // Copies the newest count ring samples, oldest first, and returns their RMS.
    double copyNewest (std::vector<float>& destination, int count) const;

    LockedPropertySet& properties;
    double analysisRate = 44100.0; // the sample rate divided by the decimation factor
    qs::dsp::DecimationFilter decimator;
    std::vector<float> ring = std::vector<float> (ringLength, 0.0f);
    std::atomic<int> ringWriteIndex{0};
    std::vector<float> monoScratch = std::vector<float> (frameSize, 0.0f);
    std::vector<float> polyScratch;
    qs::dsp::YinState yin;
    qs::dsp::PolyStringAnalyzer polyStringAnalyzer;
    float reference = 440.0f;
    qs::dsp::TunerSmoother smoother;
    qs::dsp::TunerReading reading;
    qs::dsp::PolyTunerReading polyReading;
    mutable juce::SpinLock readingLock;
    juce::CriticalSection analysisLock;
};
} // namespace qs::core
