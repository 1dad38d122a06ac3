// The graphic EQ panel inside its slot's selector over a real processor: curve strokes, the curve
// changes and their undo steps, the impulse-response match, the file steps and the display tick.
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/GraphicEQ.h"
#include "gui/panels/PanelCheckRig.h"
#include "gui/panels/tone/EQSelectorComponent.h"
#include "gui/panels/tone/GraphicEQComponent.h"
#include "modulation/qsRandomizationController.h"
#include "processor/EffectContextFromProcessor.h"
#include "state/EffectIngredients.h"
#include "state/SettingsManager.h"
#include "support/AudioHeaders.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ScriptedDialogs.h"
#include "support/SpecialFiles.h"
#include "support/WavFiles.h"

#include <cmath>
#include <complex>
#include <numeric>

namespace
{
using qs::gui::GraphicEQComponent;
using qs::test::PanelCheckRig;

constexpr double pi = 3.141592653589793;

// A peaking biquad (gain dB at f0, the given Q) at a sample rate.
struct Peak
{
    // The exponent divides by 40 and not by 20 because A enters both the numerator and the
    // denominator: at f0 the gain is A squared. For 12 dB, A is about 1.995 and the gain about
    // 3.98. The coefficients are divided by a0, so the filter runs without it.
    Peak (double f0, double gainDb, double q, double rate)
    {
        const double A = std::pow (10.0, gainDb / 40.0), w = 2.0 * pi * f0 / rate,
                     alpha = std::sin (w) / (2.0 * q);
        const double a0 = 1.0 + alpha / A;
        b0 = (1.0 + alpha * A) / a0;
        b1 = -2.0 * std::cos (w) / a0;
        b2 = (1.0 - alpha * A) / a0;
        a1 = b1;
        a2 = (1.0 - alpha / A) / a0;
    }
    // Here z is the delay of one sample, e to the minus jw, so the polynomials can be evaluated as
    // they are written. At f0 the result is the gain given to the constructor.
    double magnitudeDb (double f, double rate) const
    {
        const std::complex<double> z = std::polar (1.0, -2.0 * pi * f / rate);
        return 20.0 * std::log10 (std::abs ((b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z)));
    }
    double b0, b1, b2, a1, a2;
};

// The peak's impulse response, length samples, in the format the extension names.
void writeImpulse (const juce::File& file, const Peak& peak, double rate, int length = 8192)
{
    juce::AudioBuffer<float> samples (1, length);
    samples.clear();
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = 0; i < length; ++i)
    {
        // The impulse is 0.5 instead of 1. That shifts the whole response by about -6 dB and
        // leaves its shape alone, which is what the match is compared by.
        const double x = i == 0 ? 0.5 : 0.0;
        // The recursion runs in double, and a sample is narrowed to float only when stored, so
        // rounding does not feed back into the tail.
        const double y = peak.b0 * x + peak.b1 * x1 + peak.b2 * x2 - peak.a1 * y1 - peak.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        samples.setSample (0, i, (float)y);
    }
    // A failed ASSERT leaves this helper but not the test that called it; the caller goes on and
    // fails at its own load.
    ASSERT_TRUE (qs::test::writeAudioFile (file, samples, rate)) << file.getFileName();
}

// One processor serves the whole suite, while each test gets a new panel. What a test changes in
// the processor (parameters, curve, undo history, randomizable flags) therefore outlives its
// panel, and SetUp has to put it back.
class GraphicEQPanel : public ::testing::Test
{
public:
    static void SetUpTestSuite() { rig = std::make_unique<PanelCheckRig>(); }
    static void TearDownTestSuite() { rig.reset(); }

protected:
    void SetUp() override
    {
        rig->resetParameters();
        selector = rig->build (*qs::gui::findPanelRow ("eq1Graphic"));
        auto* slot = dynamic_cast<qs::gui::EQSelectorComponent*> (selector.get());
        // A fatal failure in SetUp keeps the test body from running, so tests may use panel and
        // eq() without checking them.
        ASSERT_NE (slot, nullptr);
        panel = dynamic_cast<GraphicEQComponent*> (slot->getGraphicPanel());
        ASSERT_NE (panel, nullptr);
        ASSERT_NE (panel->getEq(), nullptr);
        panel->getEq()->resetBandSeeds();
        // Cleared after the parameters and the curve are reset, so that the first undo in a test
        // belongs to the test.
        undo().clearUndoHistory();
        // The right-click test changes these flags in the processor's manager, where they would
        // stay for the next test.
        rig->processor().randomizationManager.setRandomizable ("geq1CurveSeeds", true);
        rig->processor().randomizationManager.setRandomizable ("geq1Bands", true);
    }
    void TearDown() override
    {
        // The test may have destroyed the selector already, as
        // UndoAfterThePanelIsGoneLeavesTheGraphAlone does, so this call has to cope with that.
        PanelCheckRig::destroy (selector);
        rig->resetParameters();
    }

    juce::UndoManager& undo() { return *rig->processor().parameters.undoManager; }
    // Reached through the panel, so this and seeds() can be used only while the selector lives.
    qs::dsp::GraphicEQ& eq() { return *panel->getEq(); }
    float value (const juce::String& id)
    {
        return rig->processor().parameters.getRawParameterValue (id)->load();
    }
    void set (const juce::String& id, float real)
    {
        auto* p = rig->parameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (real));
    }
    // Sized by the current band count, so the length changes with geq1Bands: 10, 31 or 121 in
    // these tests.
    std::vector<float> seeds()
    {
        std::vector<float> s ((size_t)eq().getBandCount());
        eq().copyBandSeedsTo (s.data(), (int)s.size());
        return s;
    }

    static std::unique_ptr<PanelCheckRig> rig;
    std::unique_ptr<qs::gui::RandomizableEffectComponent> selector;
    // Points into the selector and does not own the panel; it dangles once the selector is
    // destroyed.
    GraphicEQComponent* panel = nullptr;
};

std::unique_ptr<PanelCheckRig> GraphicEQPanel::rig;

// Each fault becomes a failure of its own and none stops the test, so one run lists them all.
void report (const char* check, const qs::test::Faults& faults)
{
    for (const auto& fault : faults)
        ADD_FAILURE() << check << ": " << fault;
}
} // namespace

TEST_F (GraphicEQPanel, PassesThePanelChecksOfItsOwnBinding)
{
    // The selector's row checks the selector's own controls; these are the inner panel's.
    report ("binding", qs::test::checkBinding (*rig, *panel));
    report ("ranges", qs::test::checkRanges (*rig, *panel));
    report ("reset", qs::test::checkReset (*rig, *panel));
    report ("randomisation", qs::test::checkRandomisationReach (*rig, *panel));

    // Every graphic EQ setting the slot's preset saves is on this panel or the selector.
    const auto table = qs::core::buildEffectIngredientTable (rig->processor());
    const auto saved = qs::core::findEffectIngredients (table, "eq1").parameterIds;
    auto shown = panel->getControlBinding()->getBoundIds();
    // These three controls belong to the selector, so the panel's binding does not list them.
    shown.addArray ({"eq1FFTMode", "eq1Enabled", "eq1Mode"});
    // Counted so that an empty list of saved settings cannot pass the loop unnoticed. Ids starting
    // with peq1 belong to the parametric EQ and are left out.
    int graphicIds = 0;
    for (const auto& id : saved)
        if (!id.startsWith ("peq1"))
        {
            ++graphicIds;
            EXPECT_TRUE (shown.contains (id)) << id.toStdString();
        }
    EXPECT_GE (graphicIds, 5);
    EXPECT_EQ (panel->getRandomisationGroups(), juce::StringArray ({"global", "geq1", "tone"}));
    EXPECT_EQ (panel->strip.groupKeys, juce::StringArray ("geq1"));
}

TEST_F (GraphicEQPanel, LoadingAnImpulseResponseFitsTheCurveToItsResponse)
{
    qs::test::ScratchFolder folder;
    const Peak peak (1000.0, 12.0, 2.0, 48000.0);
    writeImpulse (folder.file ("peak.wav"), peak, 48000.0);

    ASSERT_TRUE (panel->loadIrAndMatch (folder.file ("peak.wav")));
    // geq1Bands is a choice index and not a count: 0 gives 10 bands, the default 2 gives 31, and 4
    // gives 121.
    EXPECT_EQ (value ("geq1Bands"), 4.0f);
    EXPECT_EQ (eq().getBandCount(), 121);
    EXPECT_FLOAT_EQ (value ("geq1Q"), 16.0f);
    // Loading also moves the strength and output knobs to the values the EQ derived from the fit.
    EXPECT_NEAR (value ("geq1Strength"), eq().getSuggestedStrength(), 0.05f);
    EXPECT_NEAR (value ("geq1Output"), eq().getSuggestedOutput(), 0.05f);
    EXPECT_EQ (panel->getCurrentIrFile(), folder.file ("peak.wav"));
    EXPECT_EQ (juce::File (qs::SettingsManager::getInstance().getLastIRDirectory()), folder.get());
    EXPECT_EQ (undo().getUndoDescription(), "Load IR");

    // The drawn curve follows the file's response: shapes correlate, the peak sits at 1 kHz.
    const auto curve = qs::gui::GraphicEQCurveGraph::computeCurve (eq());
    std::vector<double> a, b;
    int top = 0;
    for (int i = 0; i < qs::gui::GraphicEQCurveGraph::points; ++i)
    {
        // The points are evenly spaced in log frequency, 255 steps over the three decades from 20
        // Hz to 20 kHz. Point 144, for example, lies at 20 * 10^(144 / 85), about 989 Hz.
        const double f = std::pow (10.0, std::log10 (20.0) + i / 255.0 * 3.0);
        if (f < 50.0 || f > 15000.0)
            continue;
        a.push_back (curve[(size_t)i]);
        b.push_back (peak.magnitudeDb (f, 48000.0));
        // top starts at point 0, which is outside the compared range. If no point rises above it,
        // the peak is reported at 20 Hz and the check below fails.
        if (curve[(size_t)i] > curve[(size_t)top])
            top = i;
    }
    const auto mean = [] (const std::vector<double>& v)
    { return std::accumulate (v.begin(), v.end(), 0.0) / (double)v.size(); };
    const double ma = mean (a), mb = mean (b);
    // This is the correlation coefficient of the two curves in dB. An offset or a different gain
    // between them does not affect it, so it judges the shape alone.
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    EXPECT_GT (sab / std::sqrt (saa * sbb), 0.9);
    const double topHz = std::pow (10.0, std::log10 (20.0) + top / 255.0 * 3.0);
    // The distance is in octaves: 0.34 allows about 790 to 1266 Hz.
    EXPECT_NEAR (std::log2 (topHz / 1000.0), 0.0, 0.34) << topHz;

    // One undo takes the curve back.
    undo().undo();
    // A seed of 0 leaves its band flat, so the whole fitted curve is gone.
    for (const float seed : seeds())
        EXPECT_EQ (seed, 0.0f);
}

TEST_F (GraphicEQPanel, TheMatchedCurveAndTheAnalyserShowInThePicture)
{
    qs::test::ScratchFolder folder;
    writeImpulse (folder.file ("peak.wav"), Peak (1000.0, 12.0, 2.0, 48000.0), 48000.0);
    for (const float scale : {1.0f, 2.0f})
    {
        // Built beside the fixture's own panel, because the scale is chosen when a panel is built.
        auto built = rig->build (*qs::gui::findPanelRow ("eq1Graphic"), scale);
        auto* graphic = dynamic_cast<GraphicEQComponent*> (
            dynamic_cast<qs::gui::EQSelectorComponent&> (*built).getGraphicPanel());
        ASSERT_NE (graphic, nullptr);
        ASSERT_TRUE (graphic->loadIrAndMatch (folder.file ("peak.wav")));
        set ("eq1Enabled", 1.0f);
        set ("eq1FFTMode", 3.0f);
        auto& graph = graphic->curveGraph;
        // A falling spectrum before the EQ and the same lifted by 6 dB after it.
        for (int bin = 0; bin < qs::gui::GraphicEQCurveGraph::spectrumBins; ++bin)
        {
            // The spectra are written straight into the graph, with no audio involved. The first
            // falls from -20 dB at bin 0 to -40 dB at bin 512.
            graph.preSpectrum[(size_t)bin] = -20.0f - 40.0f * (float)bin / 1024.0f;
            graph.postSpectrum[(size_t)bin] = graph.preSpectrum[(size_t)bin] + 6.0f;
        }
        // Normally the panel's tick sets this from eq1FFTMode, but no tick is run here.
        graph.spectrumMode = 3;
        const auto image = qs::test::renderComponent (graph);

        // The curve's highest pixel stands over 1 kHz (right of the randomizable mark, which
        // shares the line's colour in the default theme).
        const auto line = rig->lookAndFeel (scale).graphLineColour;
        const int m = (int)(5.0f * scale);
        int topY = image.getHeight(), topX = -1;
        // Rows are searched from the top and the search ends at the first match, so that match is
        // the line's highest pixel. With a graph 100 high at scale 1, the columns start at 5 + 25
        // + 5 = 35, clear of the mark.
        for (int y = 0; y < image.getHeight() && topX < 0; ++y)
            for (int x = m + graph.getHeight() / 4 + m; x < image.getWidth(); ++x)
                if (qs::test::looksLike (image.getPixelAt (x, y), line, 16))
                {
                    topY = y;
                    topX = x;
                    break;
                }
        ASSERT_GE (topX, 0);
        // Inverts the graph's axis, which spreads three decades over the width less the left
        // margin. At scale 1 the graph is 937 wide, so 1 kHz lies near x = 5 + 932 * 0.566, about
        // 533.
        const double hz = 20.0 * std::pow (10.0, 3.0 * (topX - m) / (double)(graph.getWidth() - m));
        EXPECT_NEAR (std::log2 (hz / 1000.0), 0.0, 0.4) << hz << " Hz at scale " << scale;
        EXPECT_LT (topY, graph.getHeight() / 2) << "above the 0 dB line";

        const auto whole = qs::test::renderComponent (*built);
        EXPECT_TRUE (qs::test::writeGalleryPng ("panels", whole,
                                                "eq1Graphic-matched@" + juce::String ((int)scale) + "x.png"));
        PanelCheckRig::destroy (built);
        rig->resetParameters();
    }
}

TEST_F (GraphicEQPanel, AFileNoFormatReadsChangesNothingAndSaysSo)
{
    qs::test::ScratchFolder folder;
    qs::test::ScriptedDialogs dialogs;
    writeImpulse (folder.file ("good.wav"), Peak (500.0, -9.0, 1.0, 48000.0), 48000.0);
    // A good file is loaded first, so that the failures below have a current file they must not
    // replace.
    ASSERT_TRUE (panel->loadIrAndMatch (folder.file ("good.wav")));
    // A load sets the bands to 4 and Q to 16, so these four values would show even a partly
    // applied one. The curve and the history are cleared for the same reason.
    set ("geq1Bands", 2.0f);
    set ("geq1Q", 8.0f);
    set ("geq1Strength", 20.0f);
    set ("geq1Output", -3.0f);
    eq().resetBandSeeds();
    undo().clearUndoHistory();

    folder.file ("garbage.wav").replaceWithText ("this is not a wave file");
    // A well-formed file without a single sample: it can be opened but offers nothing to match.
    juce::AudioBuffer<float> none (1, 0);
    ASSERT_TRUE (qs::test::writeWav (folder.file ("empty.wav"), none, 48000.0));
    // The framework's reader never finishes a frame this wide.
    const auto wide = qs::test::wavWithHeader (5000, 16, 16);
    folder.file ("wide.wav").replaceWithData (wide.data(), wide.size());
    for (const auto* name : {"garbage.wav", "empty.wav", "wide.wav"})
    {
        EXPECT_FALSE (panel->loadIrAndMatch (folder.file (name))) << name;
        ASSERT_EQ (dialogs.alerts.size(), 1u) << name;
        EXPECT_EQ (dialogs.alerts.front().request.title, "Load Failed");
        // Answering clears the alert, so that the next file again has to raise exactly one.
        dialogs.answerAlert (0);
        EXPECT_EQ (value ("geq1Bands"), 2.0f) << name;
        EXPECT_FLOAT_EQ (value ("geq1Q"), 8.0f) << name;
        EXPECT_FLOAT_EQ (value ("geq1Strength"), 20.0f) << name;
        EXPECT_FLOAT_EQ (value ("geq1Output"), -3.0f) << name;
        // A refused file must not leave an undo step behind either, not even an empty one.
        EXPECT_FALSE (undo().canUndo()) << name;
        EXPECT_EQ (panel->getCurrentIrFile(), folder.file ("good.wav")) << name;
    }
}

#if !defined(_WIN32)
TEST_F (GraphicEQPanel, ADeviceOrAPipeIsRefusedAtOnceAndSaysSo)
{
    qs::test::ScratchFolder folder;
    qs::test::ScriptedDialogs dialogs;
    for (const auto& c : qs::test::specialFileCases())
    {
        if (c.kind == qs::test::SpecialFile::folder)
            continue; // not a file: nothing to say
        const auto file = folder.file (juce::String ((int)c.kind) + ".wav");
        ASSERT_TRUE (qs::test::makeSpecialFile (file, c.kind)) << c.name;
        // Starts as true, so a call that never finished would fail the check for false as well.
        bool loaded = true;
        // The time limit turns a load that blocks on the pipe or device into a failure instead of
        // a hanging run.
        EXPECT_TRUE (qs::test::finishesWithin (10000, [&] { loaded = panel->loadIrAndMatch (file); }, {file}))
            << c.name;
        EXPECT_FALSE (loaded) << c.name;
        ASSERT_EQ (dialogs.alerts.size(), 1u) << c.name;
        EXPECT_EQ (dialogs.alerts.front().request.title, "Load Failed") << c.name;
        dialogs.answerAlert (0);
    }
}
#endif

TEST_F (GraphicEQPanel, LoadIrAsksForAFileStartingInTheLastFolder)
{
    qs::test::ScratchFolder folder;
    qs::test::ScriptedDialogs dialogs;
    auto& settings = qs::SettingsManager::getInstance();
    writeImpulse (folder.file ("room.aif"), Peak (300.0, 8.0, 1.0, 44100.0), 44100.0, 4096);
    const auto gone = folder.file ("no such folder");
    // The settings are shared by the whole process and an earlier test has probably left a folder
    // there, so a folder that does not exist is set explicitly.
    settings.setLastIRDirectory (gone);

    // No last folder and no current file: the home folder.
    panel->loadIrButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    // Refers to the pending dialog itself, so it is read before the answer takes that dialog off
    // the list.
    const auto& request = dialogs.choosers.front().request;
    EXPECT_EQ (request.title, "Select IR File");
    EXPECT_EQ (request.patterns, "*.wav;*.aiff;*.aif;*.flac");
    EXPECT_EQ (request.initialFileOrFolder, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    // An empty file stands for a cancelled dialog.
    dialogs.answerChooser ({});
    EXPECT_EQ (panel->getCurrentIrFile(), juce::File());
    EXPECT_EQ (value ("geq1Bands"), 2.0f) << "a cancelled dialog changes nothing";

    panel->loadIrButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    dialogs.answerChooser (folder.file ("room.aif"));
    EXPECT_EQ (panel->getCurrentIrFile(), folder.file ("room.aif"));
    EXPECT_EQ (value ("geq1Bands"), 4.0f);

    // The folder that is now the last one, and with that gone, the current file's folder.
    panel->loadIrButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    // The successful load stored its folder as the last one.
    EXPECT_EQ (dialogs.choosers.front().request.initialFileOrFolder, folder.get());
    dialogs.answerChooser ({});
    settings.setLastIRDirectory (gone);
    panel->loadIrButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    // The same folder as before, but reached another way: the stored one is missing, so the
    // current file's parent is used.
    EXPECT_EQ (dialogs.choosers.front().request.initialFileOrFolder, folder.get());
    dialogs.answerChooser ({});
}

TEST_F (GraphicEQPanel, ArrowsStepThroughTheFolderAndWrap)
{
    qs::test::ScratchFolder folder;
    const Peak peak (2000.0, 6.0, 1.0, 44100.0);
    for (const auto* name : {"b.wav", "C.wav", "a.flac"})
        writeImpulse (folder.file (name), peak, 44100.0, 2048);
    folder.file ("notes.txt").replaceWithText ("skip");
    ASSERT_TRUE (panel->loadIrAndMatch (folder.file ("C.wav")));

    struct Step
    {
        juce::Button* button;
        juce::String expected;
    };
    // The order ignores case: a.flac, b.wav, C.wav. Sorted by character code, C.wav would come
    // first and the first step would lead to a.flac only by luck of the order. Next from C wraps
    // to a, and previous from a wraps back to C.
    const Step steps[] = {{&panel->nextIrButton, "a.flac"},
                          {&panel->previousIrButton, "C.wav"},
                          {&panel->previousIrButton, "b.wav"},
                          {&panel->nextIrButton, "C.wav"}};
    for (const auto& step : steps)
    {
        step.button->triggerClick();
        qs::test::pumpMessagesFor (5);
        EXPECT_EQ (panel->getCurrentIrFile().getFileName(), step.expected);
    }

    // The current file gone: the arrows do nothing.
    folder.file ("C.wav").deleteFile();
    // The position is found through the current file, so once that file is deleted there is no
    // neighbour to step to.
    panel->loadAdjacentIr (1);
    EXPECT_EQ (panel->getCurrentIrFile().getFileName(), "C.wav");
}

TEST_F (GraphicEQPanel, AStrokeIsOneUndoStepWithItsScaleFrozen)
{
    auto& graph = panel->curveGraph;
    set ("geq1Strength", 48.0f);
    ASSERT_EQ (eq().getBandCount(), 31);
    const auto graphImage = [&] { return qs::test::renderComponent (graph); };
    // The graph computes its scale when it paints, so a picture is needed before the range can be
    // read.
    graphImage();
    ASSERT_EQ (graph.getDisplayRange(), 6.0f);

    // From left of the plot to right of it, far above: the end bands at most +1; then far below.
    const float w = (float)graph.getWidth();
    // The press lies outside the plot in both directions: its position goes to the first band and
    // its level is held at +1.
    graph.mouseDown (qs::test::mouseEventAt (graph, {-20.0f, -400.0f}, qs::test::leftButton));
    graph.mouseDrag (qs::test::mouseEventAt (graph, {w + 30.0f, -400.0f}, qs::test::leftButton, 1, true));
    // A drag fills in the bands between its two points. This one runs from beyond the right edge
    // to the middle, far below, so band 15, the middle of 31, ends at -1 while the outermost bands
    // keep the +1 of the first drag.
    graph.mouseDrag (qs::test::mouseEventAt (graph, {w / 2.0f, 1.0e4f}, qs::test::leftButton, 1, true));
    // Painting in the middle of the stroke is the point here: seeds of 1 at strength 48 call for a
    // range of 48, and switching to it now would change what the same mouse height means.
    graphImage();
    EXPECT_EQ (graph.getDisplayRange(), 6.0f) << "the scale holds during the stroke";
    graph.mouseUp (qs::test::mouseEventAt (graph, {w / 2.0f, 1.0e4f}, qs::test::leftButton));
    const auto drawn = seeds();
    EXPECT_FLOAT_EQ (drawn.front(), 1.0f);
    EXPECT_FLOAT_EQ (drawn.back(), 1.0f);
    EXPECT_FLOAT_EQ (drawn[15], -1.0f);
    graphImage();
    EXPECT_EQ (graph.getDisplayRange(), 48.0f) << "recomputed at the first paint after the stroke";

    EXPECT_EQ (undo().getUndoDescription(), "Draw EQ Curve");
    undo().undo();
    for (const float seed : seeds())
        EXPECT_EQ (seed, 0.0f);
    EXPECT_FALSE (undo().canUndo()) << "the whole stroke was one step";

    // With 10 bands a sweep across the width sets each of the ten from its last position.
    set ("geq1Bands", 0.0f);
    ASSERT_EQ (eq().getBandCount(), 10);
    set ("geq1Strength", 12.0f);
    // Paints once more, so that the range falls back from 48 to 6 for the flat curve before the
    // next stroke freezes it.
    graphImage();
    std::vector<juce::Point<float>> sweep;
    // y0 - 0.45 h of the plot (margin 5, height 95) reads +R.
    const float top = 5.0f + 95.0f / 2.0f - 0.45f * 95.0f;
    // Steps of 7 pixels are far narrower than the distance between two of the ten bands, so none
    // is passed over.
    for (float x = 0.0f; x <= w; x += 7.0f)
        sweep.push_back ({x, top});
    graph.mouseDown (qs::test::mouseEventAt (graph, {0.0f, top}, qs::test::leftButton));
    for (const auto p : sweep)
        graph.mouseDrag (qs::test::mouseEventAt (graph, p, qs::test::leftButton, 1, true));
    graph.mouseUp (qs::test::mouseEventAt (graph, sweep.back(), qs::test::leftButton));
    // +6 dB on a scale of 6 dB is half the strength of 12 dB.
    for (const float seed : seeds())
        EXPECT_NEAR (seed, 0.5f, 1e-4f);
}

TEST_F (GraphicEQPanel, APointSetsTheBandNearestInOctaves)
{
    auto& graph = panel->curveGraph;
    set ("geq1Bands", 0.0f); // octave bands 31.5, 63, 125, ..., 16000 Hz
    ASSERT_EQ (eq().getBandCount(), 10);
    set ("geq1Strength", 12.0f);
    // Sets the scale to 6 dB for the flat curve before the first press.
    qs::test::renderComponent (graph);
    // The plot: margin 5, 932 wide, 95 high; +6 dB at y0 - 0.45 h.
    const auto xAt = [] (double hz)
    { return (float)(5.0 + 932.0 * (std::log10 (hz) - std::log10 (20.0)) / 3.0); };
    // This comes to 9.75 pixels from the top.
    const float top = 5.0f + 47.5f - 0.45f * 95.0f;
    struct Case
    {
        double hz;
        int band;
    };
    // Just either side of the geometric middle of 1000 and 2000 Hz, and beyond both ends.
    const Case cases[] = {{1414.0 * 0.97, 5}, {1414.0 * 1.03, 6}, {5.0, 0}, {40000.0, 9}, {700.0, 4}};
    // The middle of 1000 and 2000 Hz in octaves is 1414 Hz, so 1372 Hz belongs to band 5 and 1456
    // Hz to band 6; measured in Hz the middle would be 1500 and both would go to band 5. 700 Hz
    // lies just below 707, the middle of 500 and 1000, hence band 4. 5 Hz and 40 kHz fall outside
    // the plot and go to the end bands.
    for (const auto& c : cases)
    {
        // Resetting for each case lets the check ask that one band moved and the other nine stayed
        // at 0.
        eq().resetBandSeeds();
        graph.mouseDown (qs::test::mouseEventAt (graph, {xAt (c.hz), top}, qs::test::leftButton));
        graph.mouseUp (qs::test::mouseEventAt (graph, {xAt (c.hz), top}, qs::test::leftButton));
        const auto s = seeds();
        for (int b = 0; b < 10; ++b)
            EXPECT_NEAR (s[(size_t)b], b == c.band ? 0.5f : 0.0f, 1e-3f) << c.hz << " Hz, band " << b;
    }
}

TEST_F (GraphicEQPanel, RightClicksMarkOrRandomiseTheCurve)
{
    auto& graph = panel->curveGraph;
    auto& manager = rig->processor().randomizationManager;
    const auto altRight = qs::test::with (qs::test::rightButton, juce::ModifierKeys::altModifier);
    ASSERT_TRUE ((bool)graph.getProperties()["randomizable"]);

    // The right button acts on the press, so these clicks need no release.
    graph.mouseDown (qs::test::mouseEventAt (graph, {50.0f, 50.0f}, altRight));
    EXPECT_EQ (undo().getUndoDescription(), "Randomize EQ Curve");
    EXPECT_NE (seeds(), std::vector<float> (31, 0.0f));

    // A plain right-click switches the mark. It is kept in two places, the manager's flag and the
    // graph's property, and they must agree.
    graph.mouseDown (qs::test::mouseEventAt (graph, {50.0f, 50.0f}, qs::test::rightButton));
    EXPECT_FALSE (manager.getFlags ("geq1CurveSeeds").randomizable);
    EXPECT_FALSE ((bool)graph.getProperties()["randomizable"]);
    const auto kept = seeds();
    undo().clearUndoHistory();
    // The curve is no longer randomizable, so this does nothing and must not open an undo step.
    graph.mouseDown (qs::test::mouseEventAt (graph, {50.0f, 50.0f}, altRight));
    EXPECT_EQ (seeds(), kept);
    EXPECT_FALSE (undo().canUndo());

    // Randomise of the panel: the knobs move, the marked-off curve does not (the band count is held
    // here, as a new count resamples the curve).
    manager.setRandomizable ("geq1Bands", false);
    panel->randomise();
    manager.setRandomizable ("geq1Bands", true);
    EXPECT_EQ (seeds(), kept);
    EXPECT_EQ (undo().getUndoDescription(), "Randomize Graphic EQ");
    EXPECT_EQ (value ("eq1FFTMode"), 0.0f) << "the analyser mode is never randomised";

    // With the curve randomizable again, one undo takes back the knobs and the curve together.
    graph.mouseDown (qs::test::mouseEventAt (graph, {50.0f, 50.0f}, qs::test::rightButton));
    // Back to the flat curve and the default knobs, so that the single undo below can be compared
    // with known values.
    eq().resetBandSeeds();
    rig->resetParameters();
    undo().clearUndoHistory();
    panel->randomise();
    // Sized by the current count, because this time the randomisation may change the number of
    // bands.
    EXPECT_NE (seeds(), std::vector<float> ((size_t)eq().getBandCount(), 0.0f));
    EXPECT_NE (value ("geq1Strength"), 12.0f);
    undo().undo();
    EXPECT_EQ (seeds(), std::vector<float> ((size_t)eq().getBandCount(), 0.0f));
    EXPECT_FLOAT_EQ (value ("geq1Strength"), 12.0f);
    EXPECT_FLOAT_EQ (value ("geq1Q"), 8.0f);
}

TEST_F (GraphicEQPanel, CurveChangesAreUndoStepsOfTheirOwnOrJoinABatch)
{
    panel->randomiseCurve (1.0f);
    const auto random = seeds();
    for (const float seed : random)
        EXPECT_TRUE (seed >= -1.0f && seed <= 1.0f);
    EXPECT_NE (random, std::vector<float> (31, 0.0f));

    // Half the amount moves each seed half way towards a random one.
    std::vector<float> ones (31, 1.0f);
    eq().copyBandSeedsFrom (ones.data(), 31);
    // From a seed of 1, half the way to a target t between -1 and 1 gives (1 + t) / 2, which lies
    // between 0 and 1. A result below 0 would mean the amount was not applied.
    panel->randomiseCurve (0.5f);
    for (const float seed : seeds())
        EXPECT_TRUE (seed >= 0.0f && seed <= 1.0f) << seed;
    eq().copyBandSeedsFrom (random.data(), 31);

    // A tiny amount is still a step, and changes nothing.
    panel->randomiseCurve (0.0005f);
    EXPECT_EQ (seeds(), random);
    EXPECT_EQ (undo().getUndoDescription(), "Randomize EQ Curve");

    set ("geq1Q", 3.0f);
    // Separates the change of Q from the curve's reset; otherwise one undo could take back both.
    undo().beginNewTransaction();
    panel->initialiseCurve();
    EXPECT_EQ (undo().getUndoDescription(), "Init EQ Curve");
    undo().undo();
    EXPECT_EQ (seeds(), random) << "the step restores only the curve";
    EXPECT_FLOAT_EQ (value ("geq1Q"), 3.0f);

    // The strip's Initialize fades the EQ and puts curve and knobs back in one step.
    eq().enableFade.restartRequested.store (false);
    panel->strip.setScope (0);
    panel->strip.initializeClicked();
    EXPECT_TRUE (eq().enableFade.restartRequested.load());
    EXPECT_EQ (seeds(), std::vector<float> (31, 0.0f));
    EXPECT_FLOAT_EQ (value ("geq1Q"), 8.0f);
    undo().undo();
    EXPECT_EQ (seeds(), random);
    EXPECT_FLOAT_EQ (value ("geq1Q"), 3.0f);
}

// The Tone page reaches the curve through the EQ operations it finds on a slot's inner panel.
TEST_F (GraphicEQPanel, TheTonePagesEqOperationsAreTheCurvesSteps)
{
    auto* operations = dynamic_cast<qs::gui::EqCurveOperations*> (panel);
    ASSERT_NE (operations, nullptr);
    operations->randomiseEq (1.0f);
    EXPECT_EQ (undo().getUndoDescription(), "Randomize EQ Curve");
    EXPECT_NE (seeds(), std::vector<float> (31, 0.0f));
    // Ends the step of the randomisation, so that the reset gets a description of its own.
    undo().beginNewTransaction();
    operations->initialiseEq();
    EXPECT_EQ (undo().getUndoDescription(), "Init EQ Curve");
    EXPECT_EQ (seeds(), std::vector<float> (31, 0.0f));
}

TEST_F (GraphicEQPanel, UndoAfterThePanelIsGoneLeavesTheGraphAlone)
{
    auto& graph = panel->curveGraph;
    graph.mouseDown (qs::test::mouseEventAt (graph, {100.0f, 10.0f}, qs::test::leftButton));
    graph.mouseUp (qs::test::mouseEventAt (graph, {100.0f, 10.0f}, qs::test::leftButton));
    // The undo history belongs to the processor and still holds the stroke. Both graph and panel
    // are dangling from here on and must not be used.
    PanelCheckRig::destroy (selector);
    ASSERT_TRUE (undo().canUndo());
    undo().undo();
    // Redo is run as well, since it applies the recorded stroke again and could just as easily
    // reach for the missing graph. The test passes by getting through both.
    undo().redo();
    SUCCEED();
}

TEST_F (GraphicEQPanel, TheTickShowsTheAnalyserAndLetsItSinkWhileOff)
{
    auto& graph = panel->curveGraph;
    selector->setVisible (true); // a hidden panel's tick looks at nothing
    set ("eq1FFTMode", 3.0f);
    set ("eq1Enabled", 0.0f);
    graph.preSpectrum.fill (0.0f);
    // Called directly rather than by waiting for the timer, so that the number of ticks is exact.
    panel->timerCallback();
    EXPECT_EQ (graph.spectrumMode, 3);
    // From 0 dB, each tick takes 15 % of the way to -100 dB.
    EXPECT_NEAR (graph.preSpectrum[10], -15.0f, 1e-3f);
    panel->timerCallback();
    // The second tick starts from -15: 15 % of the remaining 85 dB is 12.75, which gives -27.75.
    EXPECT_NEAR (graph.preSpectrum[10], -27.75f, 1e-3f);

    // On, the tick takes each new frame once and repaints only then.
    set ("eq1Enabled", 1.0f);
    set ("eq1FFTMode", 1.0f);
    ASSERT_TRUE (eq().enableFade.enabled.load());
    // 8192 samples, four times 2048, so that the analyser has a complete frame before the tick
    // looks for one.
    std::vector<float> tone (2048 * 4);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = (float)std::sin (2.0 * pi * 1000.0 * (double)i / 48000.0);
    eq().analyser.pushInput (tone.data(), (int)tone.size());
    panel->timerCallback();
    EXPECT_EQ (graph.spectrumMode, 1);
    std::array<float, qs::gui::GraphicEQCurveGraph::spectrumBins> frame{};
    eq().analyser.copyInputSpectrum (frame.data());
    // The frame must arrive exactly as the analyser gives it, with none of the sinking seen while
    // the EQ was off.
    EXPECT_EQ (graph.preSpectrum, frame);
    // The bins are 48000 / 2048 = 23.4 Hz apart, and 1000 / 23.4 = 42.7 rounds to 43.
    EXPECT_GT (graph.preSpectrum[43], -40.0f) << "1 kHz at 48 kHz lands in bin 43";

    set ("eq1FFTMode", 0.0f);
    panel->timerCallback();
    EXPECT_EQ (graph.spectrumMode, 0);
    // With the analyser off the bins are set to 0 at once; they do not sink step by step.
    EXPECT_EQ (graph.preSpectrum[10], 0.0f);
}

TEST (GraphicEQLayout, NumbersAtScalesOneAndTwo)
{
    const int W = 1147;
    struct Row
    {
        const char* name;
        juce::Rectangle<int> atOne;
    };
    // The graph takes what the two side columns leave: from 135 to the FFTMode box at W - 75,
    // which is W - 210 or 937 pixels. Less the margin of 5, that is the 932 the point test counts
    // with.
    const Row rows[] = {{"Strength", {5, 40, 60, 60}},     {"Q", {70, 40, 60, 60}},
                        {"Load IR", {5, 100, 60, 18}},     {"<", {5, 118, 27, 22}},
                        {">", {32, 118, 27, 22}},          {"Bands", {68, 100, 60, 22}},
                        {"Output", {W - 65, 40, 60, 60}},  {"FFTMode", {W - 75, 100, 70, 22}},
                        {"graph", {135, 40, W - 210, 100}}};
    const auto one = GraphicEQComponent::layout (qs::gui::Scaled (1.0f), W, 60);
    // Width and height double along with the scale, so boxes placed from the right edge must
    // double exactly too.
    const auto two = GraphicEQComponent::layout (qs::gui::Scaled (2.0f), 2 * W, 120);
    for (const auto& row : rows)
    {
        EXPECT_EQ (one[row.name], row.atOne) << row.name;
        EXPECT_EQ (two[row.name], row.atOne * 2) << row.name;
    }
}
