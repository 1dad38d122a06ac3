#pragma once

#include "gui/foundation/SvgIconButton.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/visualiser/VisualizerLayout.h"
#include "gui/visualiser/VisualizerRenderer.h"
#include "gui/visualiser/VisualizerSampleRing.h"
#include "gui/visualiser/VisualizerSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace qs
{
class SettingsManager;
}

namespace qs::gui
{
// The visualiser of the bottom section: two halves, each showing one display mode, drawn by its
// own render thread from the samples handed to pushSamples. Its view (modes, link, lengths, sync)
// lives in the settings store's visualiser view and follows it.
class VisualizerComponent : public juce::Component, private juce::AsyncUpdater
{
public:
    static constexpr const char* renderThreadName = "VisualizerRenderThread";
    static constexpr int stopTimeoutMs = 2000;
    static constexpr int frameIntervalMs = 33;

    VisualizerComponent();
    explicit VisualizerComponent (qs::SettingsManager& store);
    ~VisualizerComponent() override;

    // Copies the newest samples (count at most 16384; of more only the newest) for the render
    // thread. Safe on the audio thread: no lock, no allocation.
    void pushSamples (const float* left, const float* right, int count) noexcept;
    // The same, when only the last `fresh` of them are new since the previous push (the others were
    // handed over then): only those join the stream its views and meters read.
    void pushSamples (const float* left, const float* right, int count, int fresh) noexcept;

    void setSampleRate (float rate) noexcept { sampleRate.store (rate, std::memory_order_relaxed); }
    float getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    VisualizerSettings getSettings() const;
    int getMode (int half) const { return (int)getSettings().modes[(size_t)juce::jlimit (0, 1, half)]; }
    bool isLinked() const { return getSettings().linked; }
    int getBufferLength() const { return getSettings().bufferLength; }
    int getFftLength() const { return getSettings().fftLength; }
    bool isWaveformSynced() const { return getSettings().waveformSync; }
    bool isPaused() const noexcept { return paused.load(); }

    // Each change goes to the settings store; out-of-range values are limited or snapped.
    void setMode (int half, int mode);
    void setLinked (bool on);
    void setBufferLength (int length);
    void setFftLength (int length);
    void setWaveformSync (bool on);
    void setPaused (bool on);

    // Called by the maximise button.
    void setMaximiseCallback (std::function<void()> callback) { onMaximise = std::move (callback); }

    const VisualizerReadouts& getReadouts() const noexcept { return renderer.getReadouts(); }
    // The stream the render thread reads.
    const VisualizerSampleRing& getSampleRing() const noexcept { return ring; }
    bool isRenderThreadRunning() const { return renderThread.isThreadRunning(); }
    // Whether the render thread found nothing new to draw and sleeps until samples or a request.
    bool isRenderThreadAsleep() const noexcept { return renderThreadAsleep.load(); }
    juce::String getRenderThreadName() const { return renderThread.getThreadName(); }
    // Asks for a frame and waits until the render thread has drawn it; false after the time-out.
    // The render thread never waits for the message thread; a caller there may pass a step of its
    // message loop to run while it waits (the repaint the frame asks for).
    bool waitForFrame (int timeoutMs, const std::function<void()>& whileWaiting = {});

    // The last drawn frame: its draw on the render thread and the texts handed over with it, which
    // the message thread draws over the frame when it paints.
    struct FrameTimes
    {
        double drawMs = 0.0;
        int texts = 0;
    };
    FrameTimes getLastFrameTimes() const;
    // Called on the render thread once a frame's shapes are drawn, before it is handed over.
    void setShapesDrawnHook (std::function<void()> hook);

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    qsComboBox modeBoxes[2], bufferBox, fftBox;
    juce::TextButton syncButton{"Sync"}, pauseButton{"Pause"};
    SvgIconButton linkButton{"Link halves"}, maximiseButton{"Maximise"};

private:
    class RenderThread : public juce::Thread
    {
    public:
        explicit RenderThread (VisualizerComponent& o) : juce::Thread (renderThreadName), owner (o) {}
        void run() override;

    private:
        VisualizerComponent& owner;
    };

    // False when there was nothing new to draw.
    bool renderFrame();
    bool hasUndrawnSamples() const; // the render thread's
    void handleAsyncUpdate() override;
    void changeSettings (const std::function<void (VisualizerSettings&)>& change);
    void applyStoredView (const juce::String& text);
    void showSettings (const VisualizerSettings&);
    void requestFrame();

    qs::SettingsManager& store;
    VisualizerSampleRing ring;
    VisualizerRenderer renderer; // the render thread's

    mutable juce::CriticalSection stateLock; // message thread and render thread only
    VisualizerSettings settings;
    VisualizerPalette palette;
    juce::Rectangle<int> displayArea;
    float uiScale = 1.0f, pixelScale = 1.0f;

    // The frame handed over: swapped under frameLock, which neither side holds for more than the
    // swap or the paint of the frame.
    juce::CriticalSection frameLock;
    juce::Image front, back;
    std::vector<VisualizerText> frontTexts;
    std::vector<VisualizerText> backTexts; // the render thread's, its room kept between frames

    std::atomic<float> sampleRate{48000.0f};
    std::atomic<bool> paused{false};
    std::atomic<int> frameRequests{0}, framesCompleted{0};
    std::atomic<bool> renderThreadAsleep{false};
    std::uint64_t samplesAtLastFrame = 0;  // the render thread's
    std::function<void()> shapesDrawnHook; // under stateLock
    std::atomic<juce::int64> lastDrawTicks{0};
    std::atomic<int> lastTexts{0};
    std::function<void()> onMaximise;
    RenderThread renderThread{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualizerComponent)
};
} // namespace qs::gui
