#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class qsCustomLookAndFeel;

namespace qs::gui
{
// The strip that shows a loop buffer: one min-to-max line per pixel column, the marked region
// with its two draggable markers, the play or record line and a load's progress. It keeps no
// audio: its owner copies a display record into it on every UI-clock tick and lends it the peaks.
class LooperWaveformComponent : public juce::Component
{
public:
    explicit LooperWaveformComponent (qsCustomLookAndFeel& lookAndFeelToUse);
    ~LooperWaveformComponent() override;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // Minutes ":" two-digit seconds "." two-digit hundredths; negative times read 0.
    static juce::String formatDragTime (double seconds);
    // The drag label's box at a strip width: x pushed left to stay inside, never below 0.
    static int labelX (int stripWidth, float dragPosition, int labelWidth) noexcept;

    std::function<void (int)> onPeaksRequest;
    std::function<void (float)> onStartMarkerMoved;
    std::function<void (float)> onEndMarkerMoved;

    // The display record, written by the owner in one go before a repaint.
    const std::vector<float>* minPeaks = nullptr;
    const std::vector<float>* maxPeaks = nullptr;
    int peaksWidth = 0;
    bool peaksDirty = false;
    float loopStart = 0.0f, loopEnd = 1.0f;
    float playFraction = 0.0f, recordFraction = 0.0f;
    bool isPlaying = false, isRecording = false, isReversed = false, hasAudio = false;
    double lengthSeconds = 0.0;
    float loadProgress = 1.0f;

    // Repaints when the display record differs from the one last shown (the owners write it on
    // every tick, mostly unchanged).
    void repaintIfChanged();

    // The drag, changed only by the strip.
    int dragTarget = 0; // 0 none, 1 start marker, 2 end marker
    float dragPosition = 0.0f;
    bool isDragging = false;

private:
    int markerWithinReach (int x) const noexcept;

    struct Shown
    {
        const std::vector<float>*minPeaks = nullptr, *maxPeaks = nullptr;
        int peaksWidth = 0;
        bool peaksDirty = false;
        float loopStart = 0.0f, loopEnd = 1.0f, playFraction = 0.0f, recordFraction = 0.0f;
        bool isPlaying = false, isRecording = false, isReversed = false, hasAudio = false;
        double lengthSeconds = 0.0;
        float loadProgress = 1.0f;
        int width = 0;
        bool operator== (const Shown&) const = default;
    };
    Shown shown;
    bool shownOnce = false;

    qsCustomLookAndFeel& laf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LooperWaveformComponent)
};
} // namespace qs::gui
