#pragma once

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace qs::dsp
{
// Spectra of the signal entering and leaving an EQ, for its panel. The audio thread collects
// windowed, non-overlapping 2048-sample frames and turns each into 1024 smoothed dB values; the
// panel copies them under the spin lock. Nothing runs unless the EQ pushes, which it does only
// while its analyser mode is on and a display is counted.
class EqSpectrumAnalyser
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int frameSize = 1 << fftOrder;
    static constexpr int numBins = frameSize / 2;
    static constexpr float initialDb = -100.0f;

    enum class Window
    {
        periodicHann,
        symmetricHann
    };

    explicit EqSpectrumAnalyser (Window window);

    // Audio thread.
    void pushInput (const float* samples, int numSamples) noexcept { push (input, samples, numSamples); }
    void pushOutput (const float* samples, int numSamples) noexcept { push (output, samples, numSamples); }

    // Message thread: copies numBins values.
    void copyInputSpectrum (float* destination) const { copySpectrum (input, destination); }
    void copyOutputSpectrum (float* destination) const { copySpectrum (output, destination); }

    // Message thread, never waiting: copies numBins values of a new frame and returns true; false
    // when there is none or the audio thread is writing one (which then stays new for the next try).
    bool tryTakeInputSpectrum (float* destination) noexcept { return tryTakeSpectrum (input, destination); }
    bool tryTakeOutputSpectrum (float* destination) noexcept { return tryTakeSpectrum (output, destination); }

    // True once per new frame.
    bool takeInputReady() noexcept { return input.ready.exchange (false); }
    bool takeOutputReady() noexcept { return output.ready.exchange (false); }

    // Collecting buffers to 0, spectra to initialDb, write positions to 0. Audio thread.
    void reset() noexcept;

    float getWindowSum() const noexcept { return windowSum; }
    int getInputWritePosition() const noexcept { return input.writePosition.load(); }

    // Panels showing this spectrum.
    std::atomic<int> displayCount{0};

private:
    struct Direction
    {
        std::array<float, frameSize> collected; // a frame is analysed once all of it is written
        std::atomic<int> writePosition{0};
        std::array<float, numBins> spectrumDb{};
        std::atomic<bool> ready{false};
        bool clearPending = false; // a reset that could not take the lock
    };

    void push (Direction& direction, const float* samples, int numSamples) noexcept;
    void analyse (Direction& direction) noexcept;
    static void clearSpectrum (Direction& direction) noexcept;
    void copySpectrum (const Direction& direction, float* destination) const;
    bool tryTakeSpectrum (Direction& direction, float* destination) noexcept;

    struct WindowTable
    {
        std::array<float, frameSize> values{};
        float sum = 0.0f;
    };
    // One table per window kind for the whole process, made at its first use.
    static const WindowTable& windowTable (Window kind);

    juce::dsp::FFT fft{fftOrder};
    const std::array<float, frameSize>& window;
    const float windowSum;
    std::array<float, 2 * frameSize> work; // filled by each analysis
    Direction input, output;
    mutable juce::SpinLock lock;
};
} // namespace qs::dsp
