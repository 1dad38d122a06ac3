// The art page: its worker, its locks, its mouse routing, and the flow files of its settings panel.
#include "gui/art/FlowSettingsPanel.h"
#include "gui/art/ParameterArtComponent.h"
#include "support/BareProcessor.h"
#include "support/LogCapture.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/RepaintRecorder.h"
#include "support/ScriptedDialogs.h"
#include "support/StubArtMode.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace qs::gui;

namespace
{
// Records where and how it is called.
class SpyMode final : public qs::test::StubArtMode
{
public:
    explicit SpyMode (bool interactiveMode = false)
        : StubArtMode ("spy", "Spy"), interactive (interactiveMode)
    {
    }

    void render (const ArtRenderContext& context, ArtLayerList& layers) override
    {
        renderThread = std::this_thread::get_id();
        if (page != nullptr)
            inputLockFreeDuringRender = page->inputLockIsFree();
        juce::Path p;
        p.addRectangle (context.frame.getBounds());
        addArtPath (layers, std::move (p), 1, 1, true);
        ++renders;
    }
    ArtMotion* getMotion (ArtSettings& settings) override
    {
        motionThread = std::this_thread::get_id();
        return &settings.lineMotion;
    }
    bool isInteractive() const override { return interactive; }
    bool wantsSnapshotMarkers() const override { return markers; }
    void mouseDragged (ArtSettings& s, float dx, float dy) override
    {
        s.baseOffsetX += dx;
        s.baseOffsetY += dy;
    }
    void resetView (ArtSettings& s) override { s.baseOffsetX = s.baseOffsetY = 0.0f; }
    void mouseWheel (ArtSettings& s, float deltaY) override { s.baseScale += deltaY; }

    bool interactive;
    bool markers = false;
    ParameterArtComponent* page = nullptr;
    std::atomic<std::thread::id> renderThread{}, motionThread{};
    std::atomic<bool> inputLockFreeDuringRender{false};
    std::atomic<int> renders{0};
};

// A still square wherever the test puts it, with no motion of its own.
class SquareMode final : public qs::test::StubArtMode
{
public:
    SquareMode() : StubArtMode ("square", "Square") {}
    void render (const ArtRenderContext&, ArtLayerList& layers) override
    {
        juce::Path p;
        p.addRectangle (juce::Rectangle<float> ((float)x.load(), (float)y.load(), 10.0f, 10.0f));
        addArtPath (layers, std::move (p), 1, 1, true);
    }
    std::atomic<int> x{100}, y{100};
};

struct PageRig
{
    SpyMode* spy = nullptr;
    std::unique_ptr<ParameterArtComponent> page;

    explicit PageRig (bool interactive = false)
    {
        ArtModeSet modes;
        auto mode = std::make_unique<SpyMode> (interactive);
        spy = mode.get();
        modes.push_back (std::move (mode));
        page = std::make_unique<ParameterArtComponent> (nullptr, std::move (modes));
        spy->page = page.get();
        page->setSize (400, 300);
    }

    bool renderOnce()
    {
        const int before = page->getRenderedFrameCount();
        page->timerCallback();
        page->requestRender();
        return qs::test::pumpMessagesUntil ([&] { return page->getRenderedFrameCount() > before; });
    }
};
} // namespace

TEST (ParameterArtComponent, RenderAndMotionRunOnlyOnTheWorkerWithoutTheInputLock)
{
    PageRig rig;
    ASSERT_TRUE (rig.renderOnce());
    const auto message = std::this_thread::get_id();
    EXPECT_NE (rig.spy->renderThread.load(), message);
    EXPECT_NE (rig.spy->renderThread.load(), std::thread::id());
    EXPECT_EQ (rig.spy->motionThread.load(), rig.spy->renderThread.load());
    EXPECT_TRUE (rig.spy->inputLockFreeDuringRender.load());
    EXPECT_EQ (rig.page->getFrontLayerCount(), 1);
}

TEST (ParameterArtComponent, SnapshotMarkerIsTheSlotsLetterWhenAProcessorAndASourceAreAttached)
{
    PageRig rig;
    qs::test::BareProcessor processor;
    processor.addParameter (new juce::AudioParameterFloat ("gain", "Gain", 0.0f, 1.0f, 0.5f));
    qs::test::BareProcessor bare; // no parameters: attached is enough
    int slot = 0;
    const auto markerText = [&]
    {
        rig.page->timerCallback();
        const auto markers = rig.page->getFrameInput().snapshotMarkers;
        return markers.size() == 1 ? markers[0].text : juce::String (markers.empty() ? "none" : "many");
    };
    rig.spy->markers = true;
    rig.page->setProcessor (&processor);
    EXPECT_EQ (markerText(), "none"); // no snapshot source
    rig.page->setSnapshotSource ([&] { return slot; });
    const std::vector<std::pair<int, juce::String>> cases = {{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"},
                                                             {4, "E"}, {5, "F"}, {9, "F"}, {-1, "A"}};
    for (const auto& [s, text] : cases)
    {
        slot = s;
        EXPECT_EQ (markerText(), text) << s;
    }
    const auto frame = rig.page->getFrameInput();
    ASSERT_EQ (frame.snapshotMarkers.size(), 1u);
    EXPECT_TRUE (frame.snapshotMarkers[0].active);
    EXPECT_EQ (frame.snapshotMarkers[0].x, frame.targetX);
    EXPECT_EQ (frame.snapshotMarkers[0].y, frame.targetY);

    rig.spy->markers = false;
    EXPECT_EQ (markerText(), "none");
    rig.spy->markers = true;
    rig.page->setProcessor (&bare);
    slot = 3;
    EXPECT_EQ (markerText(), "D");
    rig.page->setProcessor (nullptr);
    EXPECT_EQ (markerText(), "none");
}

TEST (ParameterArtComponent, EachTickReadsTheParametersAsTheyStandNow)
{
    // Float parameters are converted again only when their plain value moved: a moved one, one
    // moved back and one of another kind must all show on the next tick.
    PageRig rig;
    qs::test::BareProcessor processor;
    auto* linear = new juce::AudioParameterFloat ("linear", "Linear", 0.0f, 10.0f, 2.0f);
    auto* skewed = new juce::AudioParameterFloat (
        "skewed", "Skewed", juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.25f), 1000.0f);
    auto* toggle = new juce::AudioParameterBool ("toggle", "Toggle", false);
    processor.addParameter (linear);
    processor.addParameter (skewed);
    processor.addParameter (toggle);
    rig.page->setProcessor (&processor);
    const auto meanNow = [&]
    {
        float sum = 0.0f;
        for (auto* p : processor.getParameters())
            sum += p->getValue();
        return sum / 3.0f;
    };
    const std::vector<std::function<void()>> steps = {
        [] {}, [&] { *linear = 7.5f; }, [&] { *linear = 2.0f; },    [&] { *skewed = 50.0f; },
        [] {}, [&] { *toggle = true; }, [&] { *skewed = 1000.0f; },
    };
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE (i);
        steps[i]();
        rig.page->timerCallback();
        EXPECT_NEAR (rig.page->getFrameInput().rawSignature[6], meanNow(), 1.0e-6f);
    }
}

TEST (ParameterArtComponent, AnEmptyPageRendersNothing)
{
    PageRig rig;
    rig.page->setSize (0, 0);
    rig.page->timerCallback();
    rig.page->requestRender();
    qs::test::pumpMessagesFor (100);
    EXPECT_EQ (rig.spy->renders.load(), 0);
    EXPECT_EQ (rig.page->getRenderedFrameCount(), 0);
}

TEST (ParameterArtComponent, ClosingWakesAndJoinsTheIdleWorkerWithoutForce)
{
    // An idle worker waits until it is asked; a close that did not wake it would run into the
    // stop timeout, and the framework would kill the thread and say so.
    qs::test::LogCapture log;
    for (const bool rendered : {false, true})
    {
        PageRig rig;
        if (rendered)
        {
            ASSERT_TRUE (rig.renderOnce());
        }
        rig.page.reset();
        EXPECT_FALSE (log.contains (qs::test::threadKilledLine)) << rendered;
    }
}

// A label that moves by a pixel a frame, as the snapshot marker and the place names do.
class LabelMode final : public qs::test::StubArtMode
{
public:
    LabelMode() : StubArtMode ("label", "Label") {}
    void render (const ArtRenderContext&, ArtLayerList& layers) override
    {
        const float x = (float)(40 + frames++);
        addArtText (layers, "A", 13.0f, {x, 40.0f, 30.0f, 20.0f}, juce::Justification::centred, 1.0f);
    }
    std::atomic<int> frames{0};
};

TEST (ParameterArtComponent, FramesWithTextAreDrawnWhileTheMessageThreadIsBusy)
{
    // The message thread here runs no messages, as one busy with its own work would not: frames
    // after the first, whose text was outlined then, are finished and handed over all the same.
    ArtModeSet modes;
    modes.push_back (std::make_unique<LabelMode>());
    ParameterArtComponent page (nullptr, std::move (modes));
    page.setSize (400, 300);
    page.timerCallback();
    page.requestRender();
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return page.getRenderedFrameCount() > 0; }));
    for (int frame = 0; frame < 3; ++frame)
    {
        for (int i = 0; i < 5000 && page.isWorkerBusy(); ++i)
            juce::Thread::sleep (1);
        const int before = page.getRenderedFrameCount();
        page.timerCallback();
        page.requestRender();
        for (int i = 0; i < 5000 && page.getRenderedFrameCount() == before; ++i)
            juce::Thread::sleep (1);
        EXPECT_GT (page.getRenderedFrameCount(), before) << "frame " << frame;
    }
    EXPECT_EQ (page.getFrontLayerCount(), 1);
}

TEST (ParameterArtComponent, ReadoutNamesTheModesItems)
{
    ParameterArtComponent page;
    page.getSettings().mode = 5;
    page.setSize (824, 609); // page bounds 800 x 602 less margins
    EXPECT_TRUE (page.getPerformanceReadout().startsWith ("links: 0 [BG "));
    EXPECT_TRUE (page.getPerformanceReadout().endsWith (" ms]"));
    page.setLevel (3.0f);
    page.setLevel (std::nanf (""));
}

TEST (ParameterArtComponent, PressesPlaceMoveAndRemovePivots)
{
    PageRig rig;
    auto& page = *rig.page;
    using namespace qs::test;
    page.mouseDown (mouseEventAt (page, {100, 100}, leftButton));
    page.mouseUp (mouseEventAt (page, {100, 100}, {}));
    ASSERT_EQ (page.getPivots().size(), 1u);
    page.mouseDown (mouseEventAt (page, {110, 105}, leftButton)); // within 15 px: picks it
    page.mouseDrag (mouseEventAt (page, {200, 150}, leftButton, 1, true));
    page.mouseUp (mouseEventAt (page, {200, 150}, {}));
    ASSERT_EQ (page.getPivots().size(), 1u);
    EXPECT_EQ (page.getPivots()[0], juce::Point<float> (200, 150));
    page.mouseDown (mouseEventAt (page, {230, 150}, rightButton)); // 30 px away: nothing to remove
    EXPECT_EQ (page.getPivots().size(), 1u);
    page.mouseDown (mouseEventAt (page, {215, 150}, rightButton));
    EXPECT_TRUE (page.getPivots().empty());
}

// The window shows the art straight from its picture outside the pivots' marks: the marks must
// lie within their area.
TEST (ParameterArtComponent, PivotMarksStayWithinTheirArea)
{
    ParameterArtComponent page; // Flow Lines, whose pivots bend the lines
    page.setSize (400, 300);
    using namespace qs::test;
    ASSERT_TRUE (page.getActiveMode().usesPivots());
    for (const auto& at : {juce::Point<int> (100, 100), juce::Point<int> (301, 57)})
    {
        page.mouseDown (mouseEventAt (page, at.toFloat(), leftButton));
        page.mouseUp (mouseEventAt (page, at.toFloat(), {}));
    }
    ASSERT_EQ (page.getPivots().size(), 2u);
    juce::Image marks (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
    {
        juce::Graphics g (marks);
        page.paintPivotMarks (g);
    }
    const auto area = page.getPivotMarkArea();
    int inked = 0, outside = 0;
    for (int y = 0; y < marks.getHeight(); ++y)
        for (int x = 0; x < marks.getWidth(); ++x)
            if (marks.getPixelAt (x, y).getAlpha() != 0)
            {
                ++inked;
                outside += area.containsPoint ({x, y}) ? 0 : 1;
            }
    EXPECT_GT (inked, 100);
    EXPECT_EQ (outside, 0);
}

TEST (ParameterArtComponent, InteractiveModesGetDragsWheelAndDoubleClicks)
{
    PageRig rig (true);
    auto& page = *rig.page;
    auto& s = page.getSettings();
    using namespace qs::test;
    int reloads = 0;
    page.onSettingsChangedByMouse = [&reloads] { ++reloads; };
    page.mouseDown (mouseEventAt (page, {100, 100}, leftButton));
    page.mouseDrag (mouseEventAt (page, {110, 95}, leftButton, 1, true));
    page.mouseDrag (mouseEventAt (page, {115, 95}, leftButton, 1, true));
    EXPECT_FLOAT_EQ (s.baseOffsetX, 15.0f);
    EXPECT_FLOAT_EQ (s.baseOffsetY, -5.0f);
    EXPECT_TRUE (page.getPivots().empty());
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    page.mouseWheelMove (mouseEventAt (page, {100, 100}, {}), wheel);
    EXPECT_FLOAT_EQ (s.baseScale, 2.5f);
    page.mouseDown (mouseEventAt (page, {100, 100}, leftButton, 2));
    EXPECT_EQ (s.baseOffsetX, 0.0f);
    EXPECT_EQ (reloads, 5);
}

TEST (FlowSettingsFile, RoundTripsEveryKeyAndTheMode)
{
    auto modes = createArtModes();
    ArtSettings written;
    written.mode = 5;
    written.lineCount = 321;
    written.halo.dash = 3.5f;
    written.lattice.field.octaves = 5;
    written.isolineDisableSnapping = false;
    written.lineMotion.rotate = 0.25f;
    const auto text = writeFlowSettings (written, modes);
    ArtSettings read;
    ASSERT_TRUE (readFlowSettings (text, read, modes).wasOk());
    EXPECT_EQ (read.mode, 5);
    EXPECT_EQ (read.lineCount, 321);
    EXPECT_FLOAT_EQ (read.halo.dash, 3.5f);
    EXPECT_EQ (read.lattice.field.octaves, 5);
    EXPECT_FALSE (read.isolineDisableSnapping);
    EXPECT_FLOAT_EQ (read.lineMotion.rotate, 0.25f);
    EXPECT_EQ (juce::JSON::parse (text)["modeName"].toString(), "lattice");
    EXPECT_EQ ((int)juce::JSON::parse (text)["flowVersion"], 1);
}

TEST (FlowSettingsFile, ModeComesFromTheNameThenTheOldNumber)
{
    auto modes = createArtModes();
    const std::vector<std::pair<juce::String, int>> cases = {
        {R"({"modeName": " CIRCUIT "})", 0},
        {R"({"modeName": "rings", "mode": 8})", 6},
        {R"({"mode": 15})", 10},
        {R"({"mode": 6})", 3}, // no such mode any more: unchanged
        {R"({"lineCount": 5000})", 3},
    };
    for (const auto& [text, mode] : cases)
    {
        ArtSettings s;
        s.mode = 3;
        ASSERT_TRUE (readFlowSettings (text, s, modes).wasOk()) << text;
        EXPECT_EQ (s.mode, mode) << text;
    }
    ArtSettings clamped;
    ASSERT_TRUE (readFlowSettings (R"({"lineCount": 5000})", clamped, modes).wasOk());
    EXPECT_EQ (clamped.lineCount, 1000);
}

TEST (FlowSettingsFile, TheNumberWrittenBesideTheNameReadsAsTheSameMode)
{
    // A file whose name is lost or unknown falls back to "mode": it must name the same mode.
    auto modes = createArtModes();
    for (int mode = 0; mode < ArtMode::kNumModes; ++mode)
    {
        ArtSettings written;
        written.mode = mode;
        auto parsed = juce::JSON::parse (writeFlowSettings (written, modes));
        auto* object = parsed.getDynamicObject();
        ASSERT_NE (object, nullptr);
        const bool hasOldNumber = object->hasProperty ("mode");
        // Modes that came after the older numbering have none.
        EXPECT_EQ (hasOldNumber, mode <= 10) << mode;
        for (const auto& name : {juce::var(), juce::var ("no such mode")})
        {
            if (name.isVoid())
                object->removeProperty ("modeName");
            else
                object->setProperty ("modeName", name);
            ArtSettings read;
            read.mode = mode == 3 ? 4 : 3;
            const auto expected = hasOldNumber ? mode : read.mode;
            ASSERT_TRUE (readFlowSettings (juce::JSON::toString (parsed), read, modes).wasOk());
            EXPECT_EQ (read.mode, expected) << mode;
        }
    }
}

TEST (FlowSettingsFile, BadInputGetsAClearErrorAndChangesNothing)
{
    auto modes = createArtModes();
    ArtSettings fresh;
    const auto good = writeFlowSettings (fresh, modes);
    const std::vector<juce::String> bad = {
        "",
        good.substring (0, good.length() / 2),
        "not json at all",
        "[1, 2, 3]",
        "<FLOWSETTINGS lineCount=\"5\"/>",
        R"({"lineCount": 12, "stepsMin": "lots"})",
        R"({"lineCount": 12, "widthMin": "nan"})",
        R"({"lineCount": 12, "widthMin": [1]})",
    };
    for (const auto& text : bad)
    {
        ArtSettings s;
        s.lineCount = 77;
        const auto result = readFlowSettings (text, s, modes);
        EXPECT_TRUE (result.failed()) << text;
        EXPECT_TRUE (result.getErrorMessage().contains ("flow settings")) << result.getErrorMessage();
        EXPECT_EQ (s.lineCount, 77) << text;
    }
}

TEST (FlowSettingsPanel, LoadingABrokenFileWarnsAndKeepsTheSettings)
{
    qs::test::TemporaryHome home;
    qs::test::ScriptedDialogs dialogs;
    auto modes = createArtModes();
    ArtSettings settings;
    FinishSettings finish;
    FlowSettingsPanel panel (settings, finish, modes);
    int changes = 0;
    panel.onChange = [&changes] { ++changes; };

    const auto broken =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("broken-test.flow");
    ASSERT_TRUE (broken.replaceWithText (R"({"lineCount": 900, "stepsM)"));
    settings.lineCount = 12;
    panel.loadFlowFile();
    ASSERT_TRUE (dialogs.answerChooser (broken));
    ASSERT_EQ (dialogs.alerts.size(), 1u);
    EXPECT_TRUE (dialogs.alerts.front().request.message.contains ("broken-test.flow"));
    EXPECT_EQ (settings.lineCount, 12);
    EXPECT_EQ (changes, 0);
    dialogs.answerAlert (0);

    const auto saved = broken.getSiblingFile ("saved-test");
    settings.lineCount = 444;
    settings.mode = 4;
    panel.saveFlowFile();
    ASSERT_TRUE (dialogs.answerChooser (saved));
    settings.lineCount = 1;
    settings.mode = 0;
    panel.loadFlowFile();
    ASSERT_TRUE (dialogs.answerChooser (saved.withFileExtension ("flow")));
    EXPECT_TRUE (dialogs.alerts.empty());
    EXPECT_EQ (settings.lineCount, 444);
    EXPECT_EQ (settings.mode, 4);
    EXPECT_EQ (panel.getModeList().getSelectedId(), 5);
    EXPECT_EQ (changes, 1);
    broken.deleteFile();
    saved.withFileExtension ("flow").deleteFile();
}

TEST (FlowSettingsPanel, ControlsWriteTheSettingsAndFollowTheMode)
{
    auto modes = createArtModes();
    ArtSettings settings;
    FinishSettings finish;
    FlowSettingsPanel panel (settings, finish, modes);
    EXPECT_EQ (panel.getModeList().getNumItems(), 14);
    EXPECT_EQ (panel.getModeList().getTooltip(), "What the art is made of");
    auto* lines = dynamic_cast<juce::Slider*> (panel.findControl ("lineCount"));
    ASSERT_NE (lines, nullptr);
    lines->setValue (500, juce::sendNotificationSync);
    EXPECT_EQ (settings.lineCount, 500);
    EXPECT_TRUE (lines->isEnabled());
    auto* dots = panel.findControl ("haloSpacing");
    ASSERT_NE (dots, nullptr);
    EXPECT_FALSE (dots->isVisible());
    panel.getModeList().setSelectedId (5, juce::sendNotificationSync); // Halftone
    EXPECT_EQ (settings.mode, 4);
    EXPECT_TRUE (dots->isVisible());
    EXPECT_FALSE (lines->isEnabled());
    // Streamlines shows the motion controls of Flow Lines.
    panel.getModeList().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (panel.findControl ("lineMotionAmount")->isVisible());
    auto* vignette = dynamic_cast<juce::Slider*> (panel.findControl ("finishVignette"));
    ASSERT_NE (vignette, nullptr);
    vignette->setValue (0.7, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (finish.vignette, 0.7f);
}

TEST (FlowSettingsPanel, EveryBuiltModeChosenInThePanelDrawsItsOwnPicture)
{
    ParameterArtComponent page;
    page.setSize (640, 420);
    page.setVisible (true);
    FlowSettingsPanel panel (page.getSettings(), page.getFinishSettings(), page.getModes());
    panel.onChange = [&page] { page.settingsChanged(); };
    juce::Image previous;
    for (int mode = 0; mode < ArtMode::kNumModes; ++mode)
    {
        panel.getModeList().setSelectedId (mode + 1, juce::sendNotificationSync);
        ASSERT_EQ (page.getSettings().mode, mode);
        for (int frame = 0; frame < 3; ++frame)
        {
            const int before = page.getRenderedFrameCount();
            page.timerCallback();
            page.requestRender();
            ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return page.getRenderedFrameCount() > before; }))
                << mode;
        }
        juce::Image shot (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
        {
            juce::Graphics g (shot);
            g.fillAll (juce::Colours::black);
            page.paintEntireComponent (g, true);
        }
        int lit = 0, differing = 0;
        for (int y = 0; y < shot.getHeight(); y += 3)
            for (int x = 0; x < shot.getWidth(); x += 3)
            {
                lit += shot.getPixelAt (x, y).getBrightness() > 0.004f ? 1 : 0; // faint without sound
                if (previous.isValid())
                    differing += shot.getPixelAt (x, y) != previous.getPixelAt (x, y) ? 1 : 0;
            }
        EXPECT_GT (lit, 20) << mode;
        if (previous.isValid())
        {
            EXPECT_GT (differing, 50) << mode;
        }
        previous = shot;
    }
}

// A large page repaints only where its new picture differs from the shown one, also at a pixel
// scale above 1 and when several frames come before one repaint; a small one, whose comparison
// would cost more than it saves, the whole page as before.
TEST (ParameterArtComponent, AFrameRepaintsOnlyWhereItsPictureChanged)
{
    struct Case
    {
        juce::Point<int> size;
        float pixelScale;
    };
    for (const auto& c : {Case{{1500, 1000}, 1.0f}, Case{{1000, 700}, 1.5f}, Case{{400, 300}, 1.0f}})
    {
        const auto pixels = juce::roundToInt ((float)c.size.x * c.pixelScale) *
                            juce::roundToInt ((float)c.size.y * c.pixelScale);
        const bool compared = pixels >= ParameterArtComponent::smallestComparedPicture;
        const auto what = c.size.toString() + " at " + juce::String (c.pixelScale);
        ArtModeSet modes;
        auto mode = std::make_unique<SquareMode>();
        auto* square = mode.get();
        modes.push_back (std::move (mode));
        ParameterArtComponent page (nullptr, std::move (modes));
        page.setSize (c.size.x, c.size.y);
        page.setVisible (true);
        if (c.pixelScale != 1.0f)
        {
            // Drawn once at that scale, as a window of that pixel density would: the frames follow.
            juce::Image image (juce::Image::ARGB, juce::roundToInt ((float)c.size.x * c.pixelScale),
                               juce::roundToInt ((float)c.size.y * c.pixelScale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (c.pixelScale));
            page.paintEntireComponent (g, false);
        }
        auto& recorder = qs::test::RepaintRecorder::attach (page);
        // A finished frame without running the message loop, so that its repaint waits. The size
        // and the first drawing asked for frames of their own: each frame starts with the worker idle.
        const auto idle = [&]
        {
            for (int i = 0; i < 5000 && page.isWorkerBusy(); ++i)
                juce::Thread::sleep (1);
            EXPECT_FALSE (page.isWorkerBusy()) << what;
        };
        const auto render = [&]
        {
            idle();
            const int before = page.getRenderedFrameCount();
            page.timerCallback();
            page.requestRender();
            idle();
            EXPECT_EQ (page.getRenderedFrameCount(), before + 1) << what;
        };
        const auto repainted = [&]
        {
            EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return !page.isFrameRepaintPending(); })) << what;
            juce::RectangleList<int> area;
            for (const auto& r : recorder.areas)
                area.add (r);
            recorder.clear();
            return area;
        };
        const auto frame = [&]
        {
            render();
            return repainted();
        };
        const auto at = [] (juce::Point<int> p) { return juce::Rectangle<int> (p.x, p.y, 10, 10); };
        const juce::Rectangle<int> whole = page.getLocalBounds();
        EXPECT_EQ (frame().getBounds(), whole) << what << ": the first frame";
        const auto still = frame();
        if (compared)
            EXPECT_TRUE (still.isEmpty()) << what << ": nothing moved, " << still.getBounds().toString();
        else
            EXPECT_EQ (still.getBounds(), whole) << what;

        const juce::Point<int> first (100, 100), second (c.size.x * 3 / 5, c.size.y * 3 / 5);
        square->x = second.x;
        square->y = second.y;
        const auto moved = frame();
        EXPECT_TRUE (moved.containsRectangle (at (first))) << what << ": where it was";
        EXPECT_TRUE (moved.containsRectangle (at (second))) << what << ": where it is";
        if (compared)
            EXPECT_FALSE (moved.intersectsRectangle ({first.x + 150, first.y + 100, 150, 100}))
                << what << ": between the two, " << moved.getBounds().toString();
        else
            EXPECT_EQ (moved.getBounds(), whole) << what;

        // Two frames before one repaint: it covers where the square was before both.
        const juce::Point<int> third (c.size.x / 3, c.size.y * 4 / 5), fourth (c.size.x * 4 / 5, 40);
        square->x = third.x;
        square->y = third.y;
        render();
        square->x = fourth.x;
        square->y = fourth.y;
        render();
        const auto both = repainted();
        for (const auto& p : {second, third, fourth})
            EXPECT_TRUE (both.containsRectangle (at (p))) << what << ": " << p.toString();
    }
}

#if !defined(_WIN32)
// Under Wine no vertical blank reaches a window; the posted repaint covers that case.
TEST (ParameterArtComponent, OnAShownWindowTheNextVerticalBlankRepaintsAFinishedFrame)
{
    ArtModeSet modes;
    modes.push_back (std::make_unique<SquareMode>());
    ParameterArtComponent page (nullptr, std::move (modes));
    page.setSize (400, 300);
    page.addToDesktop (0);
    page.setVisible (true);
    auto& recorder = qs::test::RepaintRecorder::attach (page);
    // Frames until one waits for a vertical blank: the first ones, before any came, post their
    // repaints.
    bool waited = false;
    for (int frame = 0; frame < 40 && !waited; ++frame)
    {
        ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return !page.isFrameRepaintPending(); }));
        qs::test::pumpMessagesFor (50);
        recorder.clear();
        const int before = page.getRenderedFrameCount();
        page.timerCallback();
        page.requestRender();
        for (int i = 0; i < 5000 && (page.getRenderedFrameCount() == before || page.isWorkerBusy()); ++i)
            juce::Thread::sleep (1);
        waited = page.isFrameWaitingForVBlank();
    }
    ASSERT_TRUE (waited);
    EXPECT_TRUE (recorder.areas.empty()) << "no repaint before the vertical blank";
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return !page.isFrameRepaintPending(); }));
    EXPECT_FALSE (recorder.areas.empty());
    page.removeFromDesktop();
}
#endif

// Where the pointer is costs a round trip to the display on every tick: only the mode that
// follows it asks.
TEST (ParameterArtComponent, OnlyTheModeThatFollowsThePointerAsksWhereItIs)
{
    ParameterArtComponent page (nullptr);
    page.setSize (400, 300);
    for (int mode = 0; mode < ArtMode::kNumModes; ++mode)
    {
        page.getSettings().mode = mode;
        page.timerCallback();
        EXPECT_EQ (page.getFrameInput().pointerKnown, page.getActiveMode().getId() == "eye")
            << page.getActiveMode().getId();
    }
}

// Each rectangle a frame repaints is one copy to the display and one event back that wakes the
// message thread: the page around the panels is covered by as few as the free area needs, and by
// exactly that area.
TEST (ParameterArtComponent, TheFrameRepaintAreaAroundPanelsIsAFewRectanglesOfExactlyTheFreeArea)
{
    PageRig r;
    r.page->setSize (1100, 600);
    juce::RectangleList<int> panels;
    // Two rows of three panels with gaps between them, as the editor's pages place them.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            panels.addWithoutMerging ({20 + column * 300, 30 + row * 150, 280, 135});
    r.page->setCoveredAreaProvider ([&] { return panels; });

    const auto area = r.page->getFrameRepaintArea();
    // Above, between and below the rows, and beside and between the panels of each row.
    EXPECT_LE (area.getNumRectangles(), 11);
    juce::RectangleList<int> expected (r.page->getLocalBounds());
    expected.subtract (panels);
    for (const auto& piece : area)
        EXPECT_FALSE (panels.intersects (piece)) << piece.toString();
    juce::RectangleList<int> rest (expected);
    rest.subtract (area);
    EXPECT_TRUE (rest.isEmpty()) << "the free area is all repainted";
}

namespace
{
// Rows of small squares across the whole page, moved along on every frame: a frame changes a few
// bands, each through the panels' rows and the gaps between them.
class BandsMode final : public qs::test::StubArtMode
{
public:
    BandsMode() : StubArtMode ("bands", "Bands") {}
    void render (const ArtRenderContext& context, ArtLayerList& layers) override
    {
        juce::Path p;
        const float shift = (float)(frames++ % 4) * 3.0f;
        for (const float y : {60.0f, 120.0f, 210.0f, 260.0f, 420.0f})
            for (float x = 5.0f + shift; x < context.frame.getBounds().getRight() - 10.0f; x += 37.0f)
                p.addRectangle (x, y, 6.0f, 6.0f);
        addArtPath (layers, std::move (p), 1, 1, true);
    }
    std::atomic<int> frames{0};
};
} // namespace

// A frame whose changes lie in bands through the panels' rows repaints, in each rectangle of the
// free area, one rectangle at most: the copies to the display and the events back that wake the
// message thread do not grow with how the changed area is cut.
TEST (ParameterArtComponent, AFrameRepaintsAtMostOneRectangleInEachPartOfTheFreeArea)
{
    ArtModeSet modes;
    modes.push_back (std::make_unique<BandsMode>());
    ParameterArtComponent page (nullptr, std::move (modes));
    page.setSize (1100, 600);
    page.setVisible (true);
    page.setAnimating (false);
    juce::RectangleList<int> panels;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            panels.addWithoutMerging ({20 + column * 300, 30 + row * 150, 280, 135});
    page.setCoveredAreaProvider ([&] { return panels; });
    auto& recorder = qs::test::RepaintRecorder::attach (page);
    const auto idle = [&]
    {
        for (int i = 0; i < 5000 && page.isWorkerBusy(); ++i)
            juce::Thread::sleep (1);
        return !page.isWorkerBusy();
    };
    const auto frame = [&]
    {
        EXPECT_TRUE (idle());
        const int before = page.getRenderedFrameCount();
        page.timerCallback();
        page.requestRender();
        EXPECT_TRUE (idle());
        EXPECT_EQ (page.getRenderedFrameCount(), before + 1);
        EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return !page.isFrameRepaintPending(); }));
    };
    // Until the panels have held still and the worker hides what they cover.
    for (int i = 0; i <= ParameterArtComponent::kCoveredAreaStillTicks + 1; ++i)
        frame();
    ASSERT_FALSE (page.getCoveredArea().isEmpty());
    const auto free = page.getFrameRepaintArea();
    for (int i = 0; i < 3; ++i)
    {
        recorder.clear();
        frame();
        SCOPED_TRACE (i);
        ASSERT_FALSE (recorder.areas.empty());
        EXPECT_LE ((int)recorder.areas.size(), free.getNumRectangles());
        juce::RectangleList<int> repainted;
        for (const auto& r : recorder.areas)
        {
            EXPECT_TRUE (free.containsRectangle (r)) << r.toString();
            repainted.add (r);
        }
        // Every band is repainted where it is free: left of the panels, between them, beside them.
        for (const auto& probe :
             {juce::Rectangle<int> (0, 60, 20, 6), juce::Rectangle<int> (300, 120, 20, 6),
              juce::Rectangle<int> (900, 210, 200, 6), juce::Rectangle<int> (600, 260, 20, 6),
              juce::Rectangle<int> (0, 420, 1100, 6)})
            EXPECT_TRUE (repainted.intersectsRectangle (probe)) << probe.toString();
    }
}

namespace
{
// A page drawing a square at 100, 100 (within the tiles of columns 96 to 128 and rows 96 to 112)
// with panels in front of it, its motion stopped: frames come only when asked.
struct CoveredPage
{
    const juce::Colour background{0xFF1B1E23};
    juce::RectangleList<int> panels;
    std::unique_ptr<ParameterArtComponent> page;

    CoveredPage()
    {
        ArtModeSet modes;
        modes.push_back (std::make_unique<SquareMode>());
        page = std::make_unique<ParameterArtComponent> (nullptr, std::move (modes));
        page->setSize (600, 400);
        page->setAnimating (false);
        page->setBackgroundPainter ([this] (juce::Graphics& g) { g.fillAll (background); });
        page->setCoveredAreaProvider ([this] { return panels; });
    }
    bool idle()
    {
        for (int i = 0; i < 5000 && page->isWorkerBusy(); ++i)
            juce::Thread::sleep (1);
        return !page->isWorkerBusy();
    }
    // A tick; how many frames it made the worker draw.
    int tick()
    {
        const int before = page->getRenderedFrameCount();
        page->timerCallback();
        EXPECT_TRUE (idle());
        return page->getRenderedFrameCount() - before;
    }
    // Whether the front picture holds the square.
    bool squareShown()
    {
        juce::Image image (juce::Image::ARGB, 600, 400, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            page->paintEntireComponent (g, false);
        }
        EXPECT_EQ (image.getPixelAt (300, 300), background) << "the page's background is shown";
        return image.getPixelAt (105, 105) != background;
    }
    bool covered() const { return !page->getCoveredArea().isEmpty(); }
    // Ticks with the panels still until the worker hides what they cover; it draws a frame then.
    void settle()
    {
        for (int i = 1; i < ParameterArtComponent::kCoveredAreaStillTicks; ++i)
        {
            tick();
            ASSERT_FALSE (covered()) << "still for " << i << " ticks";
        }
        ASSERT_EQ (tick(), 1);
        ASSERT_TRUE (covered());
        ASSERT_FALSE (squareShown()) << "under the panel";
    }
    // A panel over the square from a page drawn whole, held still until the worker hides it.
    void coverTheSquare()
    {
        panels = juce::RectangleList<int> ({64, 90, 200, 40});
        ASSERT_TRUE (idle());
        tick();
        settle();
    }
};
} // namespace

// Panels that hold still hide the square: its tiles hold the background. Once they are gone, the
// next tick asks for a frame of its own, even with the motion stopped, that draws it.
TEST (ParameterArtComponent, TheWorkerDrawsNothingUnderPanelsHeldStillAndDrawsWhatTheyUncover)
{
    CoveredPage rig;
    ASSERT_TRUE (rig.idle());
    rig.panels = juce::RectangleList<int> ({64, 90, 200, 40});
    EXPECT_EQ (rig.tick(), 0) << "nothing the worker gets changed";
    rig.settle();
    EXPECT_EQ (rig.tick(), 0) << "nothing changed, no motion: no frame";

    rig.panels.clear();
    EXPECT_EQ (rig.tick(), 1) << "the area uncovered asks for a frame";
    EXPECT_FALSE (rig.covered());
    EXPECT_TRUE (rig.squareShown()) << "uncovered";
}

// The framework repaints what moving panels leave from the front picture at once: while they move
// (a scroll, a drag), every frame is whole, so that no strip without art trails behind them.
TEST (ParameterArtComponent, WhilePanelsMoveTheWorkerHidesNothing)
{
    CoveredPage rig;
    rig.coverTheSquare();
    for (int step = 1; step <= 6; ++step)
    {
        SCOPED_TRACE (step);
        rig.panels = juce::RectangleList<int> ({64, 90 - 2 * step, 200, 40}); // over the square still
        EXPECT_EQ (rig.tick(), step == 1 ? 1 : 0) << "a frame when what the worker gets changes";
        EXPECT_FALSE (rig.covered());
        EXPECT_TRUE (rig.squareShown()) << "the front picture holds the art under the panels";
    }
    rig.settle();
}

// The editor calls requestRender when its layout changes: the change is seen there, before any
// tick, and starts the hold; a requestRender that sees no change does not start it again.
TEST (ParameterArtComponent, ALayoutChangeReachesTheWorkerThroughRequestRenderAlone)
{
    CoveredPage rig;
    rig.coverTheSquare();

    const int before = rig.page->getRenderedFrameCount();
    rig.panels = juce::RectangleList<int> ({64, 300, 200, 40});
    rig.page->requestRender();
    EXPECT_FALSE (rig.covered()) << "the worker hides nothing while the change is new";
    ASSERT_TRUE (rig.idle());
    EXPECT_EQ (rig.page->getRenderedFrameCount(), before + 1);
    EXPECT_TRUE (rig.squareShown()) << "the frame asked for draws the area uncovered";

    for (int i = 1; i < ParameterArtComponent::kCoveredAreaStillTicks; ++i)
    {
        rig.tick();
        rig.page->requestRender();
        ASSERT_TRUE (rig.idle());
        EXPECT_FALSE (rig.covered()) << i;
    }
    rig.tick();
    EXPECT_TRUE (rig.covered()) << "held still since the change requestRender saw";
    EXPECT_TRUE (rig.squareShown()) << "not under the panel now";
}
