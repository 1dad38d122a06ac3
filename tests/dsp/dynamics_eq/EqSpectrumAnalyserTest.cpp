/*
 * Feeds known signals to the spectrum analyser's input side and checks the window sums, the level
 * scale, the floor and the hand-over of finished frames. Samples are collected into frames of
 * 2048; a finished frame updates the spectrum in dB and raises a ready flag, which a take clears.
 * Copying the spectrum works with or without a new frame, while a tried take copies only when the
 * flag is up.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/EqSpectrumAnalyser.h"
#include "support/SignalTools.h"

#include <array>

using qs::dsp::EqSpectrumAnalyser;

namespace
{
constexpr int bins = EqSpectrumAnalyser::numBins;

// 300 does not divide 2048, so frames are completed in the middle of a push and the rest must go
// to the next frame.
void pushFrames (EqSpectrumAnalyser& analyser, const std::vector<float>& signal)
{
    for (size_t start = 0; start < signal.size(); start += 300)
        analyser.pushInput (signal.data() + start, (int)std::min<size_t> (300, signal.size() - start));
}
} // namespace

TEST (EqSpectrumAnalyser, WindowsDifferOnlyInTheirPeriod)
{
    // Periodic Hann sums to exactly half the frame; the symmetric one to half of one less.
    EXPECT_NEAR (EqSpectrumAnalyser (EqSpectrumAnalyser::Window::periodicHann).getWindowSum(), 1024.0f,
                 0.01f);
    EXPECT_NEAR (EqSpectrumAnalyser (EqSpectrumAnalyser::Window::symmetricHann).getWindowSum(), 1023.5f,
                 0.01f);
}

TEST (EqSpectrumAnalyser, FullScaleSineAtABinCentreReadsZeroDecibels)
{
    for (auto window : {EqSpectrumAnalyser::Window::periodicHann, EqSpectrumAnalyser::Window::symmetricHann})
    {
        EqSpectrumAnalyser analyser (window);
        const int bin = 100;
        // Bin 100 is 2343.75 Hz, which fits exactly 100 periods into a frame, so the peak falls on
        // the bin with no loss between bins.
        pushFrames (analyser, qs::test::makeSine (bin * 48000.0 / 2048.0, 48000.0, 2048 * 30));
        std::array<float, bins> spectrum{};
        analyser.copyInputSpectrum (spectrum.data());
        EXPECT_NEAR (spectrum[bin], 0.0f, 0.2f);
        EXPECT_LT (spectrum[bin + 10], -40.0f); // far from the sine: the window's leakage only
        EXPECT_TRUE (analyser.takeInputReady());
        EXPECT_FALSE (analyser.takeInputReady());
        EXPECT_FALSE (analyser.takeOutputReady());
    }
}

TEST (EqSpectrumAnalyser, SilenceSettlesTowardTheFloorAndResetReturnsToMinus100)
{
    EqSpectrumAnalyser analyser (EqSpectrumAnalyser::Window::periodicHann);
    std::array<float, bins> spectrum{};
    analyser.copyInputSpectrum (spectrum.data());
    EXPECT_EQ (spectrum[0], -100.0f);

    // Exactly 40 whole frames, so the write position is back at 0 before the partial frame below.
    pushFrames (analyser, std::vector<float> (2048 * 40, 0.0f));
    analyser.copyInputSpectrum (spectrum.data());
    for (float v : spectrum)
        ASSERT_LT (v, -199.0f);

    // A partial frame is collected, then dropped by the reset.
    pushFrames (analyser, std::vector<float> (1000, 0.5f));
    EXPECT_EQ (analyser.getInputWritePosition(), 1000);
    analyser.reset();
    EXPECT_EQ (analyser.getInputWritePosition(), 0);
    analyser.copyInputSpectrum (spectrum.data());
    for (float v : spectrum)
        ASSERT_EQ (v, -100.0f);
}

TEST (EqSpectrumAnalyser, ATriedTakeCopiesEachNewFrameOnce)
{
    EqSpectrumAnalyser analyser (EqSpectrumAnalyser::Window::symmetricHann);
    std::array<float, bins> taken{};
    // A marker value that shows whether the refused take wrote to the buffer.
    taken.fill (1.0f);
    EXPECT_FALSE (analyser.tryTakeInputSpectrum (taken.data()));
    EXPECT_EQ (taken[5], 1.0f) << "nothing is copied without a new frame";

    const int bin = 40;
    pushFrames (analyser, qs::test::makeSine (bin * 48000.0 / 2048.0, 48000.0, 2048 * 30));
    EXPECT_TRUE (analyser.tryTakeInputSpectrum (taken.data()));
    std::array<float, bins> copied{};
    analyser.copyInputSpectrum (copied.data());
    EXPECT_EQ (taken, copied);
    // Thirty frames were completed, but they leave one flag and not a queue: a single take uses it
    // up.
    EXPECT_FALSE (analyser.tryTakeInputSpectrum (taken.data()));
    EXPECT_FALSE (analyser.tryTakeOutputSpectrum (taken.data()));
}
