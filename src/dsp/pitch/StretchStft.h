#pragma once

#include "dsp/pitch/RealFft.h"

#include <complex>
#include <cstddef>
#include <vector>

namespace qs::dsp::pitchshift
{
// Short-time transform of the stretch engine: an input history ring cut into windowed blocks and
// turned into half-bin spectra, and spectra turned back into windowed blocks overlap-added into
// an output ring. Every output sample is divided by the accumulated product of the windows that
// reached it. Nothing allocates after configure.
class StretchStft
{
public:
    // Signal state that the engine copies aside and swaps back in.
    struct InputState
    {
        std::vector<float> ring;
        size_t writePosition = 0;
    };
    struct OutputState
    {
        std::vector<float> ring;
        std::vector<float> windowProducts;
        size_t position = 0;
    };

    void configure (size_t analysisChannels, size_t synthesisChannels, size_t blockSamples,
                    size_t extraInputHistory);
    // Designs both windows for this hop.
    void setInterval (size_t intervalSamples);
    // Clears the signal state; the window products start at productWeight times their steady sum.
    void reset (float productWeight);

    // Fills spectrum (channel) from the block that ends samplesInPast before the write position.
    void analyseChannel (size_t channel, size_t samplesInPast) noexcept;
    // Overlap-adds the inverse of spectrum (channel) at the output position.
    void synthesiseChannel (size_t channel) noexcept;
    float readOutputSample (size_t channel) const noexcept;
    void advanceOutput (size_t samples) noexcept;

    // Input ring access for the owner's writes.
    float* inputChannel (size_t channel) noexcept { return input.ring.data() + channel * inputLength; }
    size_t getInputLength() const noexcept { return inputLength; }
    size_t getInputWritePosition() const noexcept { return input.writePosition; }
    void advanceInputWritePosition (size_t samples) noexcept
    {
        input.writePosition = (input.writePosition + samples) % inputLength;
    }

    std::complex<float>* spectrum (size_t channel) noexcept { return spectra.data() + channel * bins; }

    size_t getBlockSamples() const noexcept { return blockSamples; }
    size_t getIntervalSamples() const noexcept { return intervalSamples; }
    size_t getFftSamples() const noexcept { return fftSamples; }
    size_t getBins() const noexcept { return bins; }
    size_t getAnalysisOffset() const noexcept { return analysisOffset; }
    size_t getSynthesisOffset() const noexcept { return synthesisOffset; }
    size_t getAnalysisLatency() const noexcept { return blockSamples - analysisOffset; }
    size_t getSynthesisLatency() const noexcept { return synthesisOffset; }
    const std::vector<float>& getAnalysisWindow() const noexcept { return analysisWindow; }
    const std::vector<float>& getSynthesisWindow() const noexcept { return synthesisWindow; }

    // Exchanges the signal state with a saved copy (same sizes; no allocation).
    void swapInput (InputState& other) noexcept;
    void swapOutput (OutputState& other) noexcept;
    const InputState& getInputState() const noexcept { return input; }
    const OutputState& getOutputState() const noexcept { return output; }
    // Copies the signal state into a saved copy of the same sizes.
    void copyInputTo (InputState& other) const noexcept;
    void copyOutputTo (OutputState& other) const noexcept;

private:
    void accumulateWindowProducts() noexcept;

    HalfBinRealFft transform;
    size_t analysisChannels = 0, synthesisChannels = 0;
    size_t blockSamples = 0, intervalSamples = 0, fftSamples = 0, bins = 0, inputLength = 0;
    InputState input;
    OutputState output;
    std::vector<float> analysisWindow, synthesisWindow;
    size_t analysisOffset = 0, synthesisOffset = 0;
    std::vector<std::complex<float>> spectra;
    std::vector<float> timeBuffer;
};
} // namespace qs::dsp::pitchshift
