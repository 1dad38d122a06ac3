#pragma once

#include "gui/foundation/UiClock.h"

#include <array>
#include <cstdint>
#include <optional>

#include <juce_core/juce_core.h>

class QsEffectAudioProcessorEditor;

namespace qs::core
{
struct SampleHistory;
}

namespace qs::gui
{
class VisualizerComponent;

// The editor's periodic job on the UI clock: follows the stored scale, refreshes the snapshot
// selector, lays pages out again after order changes, runs the input-level learn, opens and
// feeds the tuner, feeds the visualiser and tracks the tooltip. Message thread only.
class EditorUpdateJob : public qs::core::ClockedTimer
{
public:
    static constexpr int intervalMs = 30;
    static constexpr int feedLength = 16384;

    explicit EditorUpdateJob (QsEffectAudioProcessorEditor& owner);
    ~EditorUpdateJob() override;

    void timerCallback() override;

    // The steps of one tick, in tick order.
    void followStoredScale();
    void followChainOrders();
    void followInputLearn();
    // Opens or closes the tuner as "tunerEnabled" says (host automation too), then feeds it.
    void followTuner();
    void feedVisualiser();
    // The art page's level (the processor's output peak) and sample rate.
    void feedArtPage();

    // How many samples the visualiser needs for its current view: 0 when it needs none.
    static int samplesNeeded (int leftMode, int rightMode, bool linked, int bufferLength, int fftLength,
                              bool waveformSync);
    int getLastFeedCount() const noexcept { return lastFeedCount; }
    // Hands the visualiser the history's newest `needed` samples, or all those recorded after
    // position when more are new (at most feedLength), saying how many are new; nothing when none
    // is new. Moves position to the end of what was recorded. left and right hold feedLength
    // samples. Returns the count handed over.
    static int feedFromHistory (const qs::core::SampleHistory& history, std::uint64_t& position, int needed,
                                float* left, float* right, VisualizerComponent& visualiser);
    // Learn progress in 0..1 from the counted samples and the rate (3 seconds' worth).
    static float learnProgress (juce::int64 counted, double sampleRate);
    // The input gain in dB a learn sets for a peak and a target; none when no signal was measured.
    static std::optional<float> learnedGainDb (float peak, float targetDb);

private:
    QsEffectAudioProcessorEditor& editor;
    std::array<std::uint64_t, 3> lastOrders{};
    bool lastLearnState = false;
    int lastFeedCount = 0;
    std::uint64_t visualiserPosition = 0; // the history's recorded count at the last feed
    std::array<std::array<float, feedLength>, 2> buffers{};
};
} // namespace qs::gui
