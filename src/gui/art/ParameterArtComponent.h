#pragma once

#include "gui/art/ArtFrame.h"
#include "gui/art/ArtFramePainter.h"
#include "gui/art/ArtTextOutlines.h"
#include "gui/foundation/UiClock.h"
#include "platform/PointerPosition.h"
#include "platform/SharedImage.h"
#include "platform/WindowPicture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

class qsCustomLookAndFeel;

namespace qs::gui
{

// The art page behind the editor's pages: the tick (message thread) builds a frame input, the
// worker renders the active mode from a copy of it, and paint draws the newest finished frame.
class ParameterArtComponent : public juce::Component,
                              private qs::core::ClockedTimer,
                              private juce::AsyncUpdater
{
public:
    class ModulationWatch; // gui/art/ArtModulationWatch.h

    explicit ParameterArtComponent (qsCustomLookAndFeel* lookAndFeelToUse = nullptr);
    // A page drawing the given modes (tests).
    ParameterArtComponent (qsCustomLookAndFeel* lookAndFeelToUse, ArtModeSet modeSet);
    ~ParameterArtComponent() override;

    // The processor's ranged parameters feed the parameter sums; the processor outlives the page.
    void setProcessor (juce::AudioProcessor* processor);
    // The identifiers of the parameters the sums read, in their order (for the modulation watch).
    juce::StringArray getWatchedParameterIds() const;
    // Adds the modulation of the watched parameters to their values on every tick; null: none.
    void setModulationWatch (std::unique_ptr<ModulationWatch> watch);
    ModulationWatch* getModulationWatch() const noexcept { return modulationWatch.get(); }
    void setLevel (float level);
    void setSampleRate (double rate);
    void setAudioSource (const ArtAudioSource* source);
    // The snapshot manager's current slot (0..5) for the marker's letter.
    void setSnapshotSource (std::function<int()> currentSlot);
    // The parts of the page that no editor control covers (page coordinates); empty: all free.
    void setFreeRectangles (const juce::Array<juce::Rectangle<int>>& rectangles);
    void setMargins (juce::BorderSize<int> margins);
    void setAnimating (bool shouldAnimate) { animating = shouldAnimate; }

    // What lies behind the page (the editor's own drawing of this area, in the page's coordinates).
    // With a painter the page is opaque: the worker draws each frame over a picture of it, so that
    // a frame is shown with one image copy and nothing behind the page is drawn again. Call
    // backgroundChanged whenever that drawing would change.
    void setBackgroundPainter (std::function<void (juce::Graphics&)> painter);
    void backgroundChanged();
    // The parts of the page that opaque components in front of it cover (page coordinates): a new
    // frame repaints only the rest, and the worker draws nothing into the picture's tiles that lie
    // wholly within them once the area has held still for kCoveredAreaStillTicks ticks (while it
    // changes, the worker hides nothing). Asked on the message thread on every tick and on
    // requestRender, where a change starts the hold. A change of what the worker gets asks for a
    // new frame at once. None: the whole page.
    void setCoveredAreaProvider (std::function<juce::RectangleList<int>()> provider);
    static constexpr int kCoveredAreaStillTicks = 3;
    // The area a new frame repaints.
    juce::RectangleList<int> getFrameRepaintArea() const;
    // The covered area the next frame is drawn with (under the input lock).
    juce::RectangleList<int> getCoveredArea() const;

    ArtSettings& getSettings() noexcept { return settings; }
    FinishSettings& getFinishSettings() noexcept { return finishSettings; }
    ArtModeSet& getModes() noexcept { return modes; }
    ArtMode& getActiveMode();
    const ArtMode& getActiveMode() const;
    const FlowNoise& getNoise() const noexcept { return noise; }

    // Pictures of at least this many pixels are compared with the shown one, so that a frame
    // repaints only where it differs.
    static constexpr int smallestComparedPicture = 500000;
    // The most rectangles the worker finds a frame's changed area in.
    static constexpr int mostComparedRectangles = 64;
    static constexpr int mostKeptRectangles = 4 * mostComparedRectangles; // between two repaints
    // The repaint joins the changed area's parts within each rectangle of the repaint area into
    // their bounding boxes (fitRepaintArea) while more than this many remain: each repainted
    // rectangle is one copy to the window system and one event back, which can wake the message
    // thread (see fitRepaintArea). Parts whose box adds at most joinedFreely pixels are joined
    // however few remain.
    static constexpr int mostRepaintedRectangles = 6;
    static constexpr int joinedFreely = 4096;

    // Asks the worker for a new frame.
    void requestRender();
    // The tick; the page's clocked timer calls it.
    void timerCallback() override;
    // Called by the settings panel after it changed a value.
    void settingsChanged();

    // noun, ": ", count, " [BG ", ms, " ms]".
    juce::String getPerformanceReadout() const;
    int getFrontLayerCount() const;
    // Frames finished by the worker; each counted one has asked for its repaint already.
    int getRenderedFrameCount() const noexcept { return renderedFrames.load(); }
    // Tests: whether a finished frame's repaint is still to come, and whether the worker has a
    // frame asked for or in hand.
    bool isFrameRepaintPending() const noexcept { return isUpdatePending() || frameWaiting.load(); }
    // Tests: whether a finished frame waits for the window's next vertical blank, which asks for
    // its repaint without a message of its own.
    bool isFrameWaitingForVBlank() const noexcept { return frameWaiting.load(); }
    // Tests: the frames whose repaint the display copied from the shared picture (showInWindow).
    int getFramesShownInWindow() const noexcept { return framesShownInWindow; }
    bool isWorkerBusy() const noexcept { return frameRequested.load() || drawing.load(); }
    // A copy of the latest frame input, taken under the input lock.
    ArtFrameInput getFrameInput() const;
    // Tests: whether the input lock is free at this moment (try-lock, released at once).
    bool inputLockIsFree() const;
    // After a mode's mouse operation changed the settings (the settings panel reloads its controls).
    std::function<void()> onSettingsChangedByMouse;

    juce::Rectangle<float> getPageBounds() const;
    // The pivots' marks, which paint draws over the picture in the modes that use pivots, and
    // the area they can touch (page coordinates).
    void paintPivotMarks (juce::Graphics& g) const;
    juce::RectangleList<int> getPivotMarkArea() const;
    const std::vector<juce::Point<float>>& getPivots() const noexcept { return pivots; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    class Worker;
    // What the worker needs to draw a finished frame into a picture of the whole page.
    struct Canvas
    {
        int width = 0, height = 0; // the page's size
        float pixelScale = 1.0f;
        juce::Image background;                                   // physical pixels; null: transparent
        juce::Image::PixelFormat windowFormat = juce::Image::RGB; // of the window's own pixels
        juce::Font font{13.0f};
        juce::RectangleList<int> covered; // page coordinates, as the covered area provider gave it
    };

    void wakeWorker();
    // Asks the covered area provider; hands its answer to the canvas once it has held still for
    // kCoveredAreaStillTicks ticks, and none while it changes. Whether the canvas's changed.
    bool takeCoveredArea (bool tick);
    void renderWorkerLoop (juce::Thread& thread);
    void stopWorker();
    void handleAsyncUpdate() override;
    void onVBlank();
    void afterModeMouse();
    void repaintFrameArea();
    // Has the display copy the parts of the shown picture that nothing in the window covers
    // straight from a picture it shares, and repaints the rest of the parts: no window repaint
    // clears and draws those pixels again. False, with nothing done, where the window cannot take
    // it (then the parts are repainted as usual).
    bool showInWindow (const juce::RectangleList<int>& parts);
    // Takes the display's answers to the pictures shown in the window: once it has read them
    // (or the window has gone) the worker may draw into them again. Message thread.
    void takeWindowAnswers();
    // The worker's wait before it draws into a picture the display may still be reading.
    void waitUntilPictureLeftWindow (juce::Thread& thread, int index);
    void refreshBackgroundPicture (float pixelScale);
    // The worker's drawing of a finished frame into its picture.
    void drawPicture (juce::Thread& thread, const ArtFrameInput& frameInput, const Canvas& canvas,
                      const ArtFrame& frame, juce::Image& picture, bool& opaquePicture);

    qsCustomLookAndFeel* laf = nullptr;
    ArtSettings settings;
    FinishSettings finishSettings;
    FlowNoise noise;
    ArtModeSet modes;
    ArtAudioAnalyser analyser;
    ArtFrameInput input;
    juce::SpinLock inputLock; // never held while rendering or painting
    ArtFrameClock clock;

    ArtFrame frames[2];
    ArtFramePainter framePainter;    // the worker's
    ArtTextOutlines textShapes;      // the worker's, answered on the message thread
    PossibleChanges possibleChanges; // the worker's, kept between frames
    juce::Image pictures[2];         // each frame drawn over the background, in physical pixels
    bool opaquePictures[2]{};
    juce::Image::PixelFormat windowFormat = juce::Image::RGB; // as the last paint found it
    Canvas canvas;                                            // under inputLock
    std::function<void (juce::Graphics&)> backgroundPainter;
    juce::Image backgroundPicture;
    bool backgroundValid = false;
    std::function<juce::RectangleList<int>()> coveredArea;
    juce::RectangleList<int> coveredSeen; // the provider's last answer
    int coveredStillTicks = 0;            // ticks it has held since it last changed
    std::atomic<int> frontIndex{0};
    mutable juce::SpinLock swapLock;
    // Under swapLock: the page area whose picture changed since the last frame repaint, or all of
    // it (also after a paint that had no picture to show, or once more than mostKeptRectangles
    // came). The worker's list and the message thread's trade storage with it, each holding room
    // for mostKeptRectangles.
    juce::RectangleList<int> changedSinceRepaint;
    juce::RectangleList<int> changedOnPage;    // the worker's: its last frame's
    juce::RectangleList<int> changesToRepaint; // the message thread's: taken for a repaint
    bool allChangedSinceRepaint = false;
    bool shownWithoutPicture = false;
    std::atomic<int> renderedFrames{0};
    // A shown window's vertical blanks repaint the finished frames (a message from the worker
    // would wake the message thread once more a frame); elsewhere the frame posts its repaint.
    juce::VBlankAttachment frameAttachment;
    std::atomic<double> lastVBlankMs{0.0};
    std::atomic<bool> frameWaiting{false};
    std::atomic<double> lastRenderMs{0.0};

    std::unique_ptr<qs::platform::WindowPicture> windowPicture; // made on first use
    int framesShownInWindow = 0;
    std::atomic<bool> picturesInWindow[2]{}; // sent to the display, which may still be reading it
    juce::WaitableEvent pictureLeftWindow;
    std::unique_ptr<Worker> worker;
    juce::WaitableEvent wake;
    std::atomic<bool> frameRequested{false};
    std::atomic<bool> drawing{false};

    juce::Array<juce::AudioProcessorParameter*> parameters;
    // A float parameter's normalised value is worked out again only when its plain value moved:
    // the conversion costs more than the read, and most values rest.
    struct FloatReading
    {
        juce::AudioParameterFloat* parameter = nullptr;
        float plain = std::numeric_limits<float>::quiet_NaN();
        float normalised = 0.0f;
    };
    std::vector<FloatReading> floatReadings; // one per parameter; null for the other kinds
    std::vector<float> parameterValues;
    std::unique_ptr<ModulationWatch> modulationWatch;
    std::function<int()> snapshotSlot;
    bool processorAttached = false;
    juce::Array<juce::Rectangle<int>> freeRectangles;
    bool coverageKnown = false;
    std::vector<juce::Point<float>> pivots;
    std::optional<juce::BorderSize<int>> margins;
    float level = 0.0f;
    float lastPaintScale = 1.0f;
    double lastTickMs = 0.0;
    bool animating = true;
    juce::Point<float> lastMouse;
    qs::platform::PointerPosition pointer; // for the modes that follow it
    int draggedPivot = -1;
};
} // namespace qs::gui
