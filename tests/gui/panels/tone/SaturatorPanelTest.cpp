// The multiband saturator panel: its layout and texts, how its changes reach the saturator's fade,
// its meters, and what a stroke or a typed formula does to the sound through the processor.
#include <gtest/gtest.h>

#include "core/AudioActivity.h"
#include "dsp/dynamics_eq/MultibandSaturator.h"
#include "formula/FormulaState.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/PanelCheckRig.h"
#include "gui/panels/tone/MultibandSaturatorComponent.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "parameters/AmpFormulaParameters.h"
#include "parameters/AmpParameters.h"
#include "parameters/ParameterLayout.h"
#include "processor/ProcessorTestRig.h"
#include "state/SettingsManager.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/ParameterTreeHolder.h"
#include "support/SignalTools.h"

#include <cmath>

namespace
{
using qs::gui::MultibandSaturatorComponent;

// A saturator and its panel on one parameter tree, without a processor. Audio runs only when a
// test calls processUntilFadeEnds, so a test decides whether a fade may advance. The panel is
// declared after the tree, the saturator and the look and feel it uses, so it is destroyed before
// them.
struct SaturatorRig
{
    // The default is the full parameter set; a test passes a smaller layout to see how the panel
    // copes with a missing parameter.
    explicit SaturatorRig (
        juce::AudioProcessorValueTreeState::ParameterLayout layout = qs::core::createParameterLayout())
        : holder (std::move (layout))
    {
        saturator.setState (&holder.tree(), "amp");
        saturator.prepare (48000.0, 256);
        panel.setGroupName ("tone");
        // Keeps the ids the panel looked for and did not find in the tree; empty with the full
        // layout.
        missing = panel.attachToState (&saturator, &holder.tree());
        panel.applyTextBoxStyle();
        panel.attach (&manager, &controller);
    }

    // Takes the value in the parameter's own units, e.g. 0.2 for a mix, and normalises it, because
    // setValueNotifyingHost expects 0 to 1. The id must exist in the tree.
    void set (const juce::String& id, float v)
    {
        auto* p = holder.tree().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    }
    float value (const juce::String& id) { return holder.tree().getRawParameterValue (id)->load(); }
    bool fading() { return saturator.getTransitionFade().isActive(); }
    // Audio blocks with the message loop between them, until the fade is idle again.
    void processUntilFadeEnds()
    {
        std::vector<float> left (256, 0.1f), right (256, 0.1f);
        // The limit of 200 blocks, about 1.07 s at 48 kHz, ends the loop if the fade never
        // finishes, so the caller's next expectation fails instead of the test hanging.
        for (int i = 0; i < 200 && fading(); ++i)
        {
            saturator.processStereo (left.data(), right.data(), 256);
            qs::test::pumpMessagesFor (1);
        }
    }
    // Preset types count from 0 while the ids of the preset box count from 1, so id 3 "Hard Clip"
    // gives 2 here. A new rig starts at 1, "Soft Clip".
    int preset() { return saturator.getCurve().presetType; }
    // The values of the panel's own controls (a Randomize may leave some of them alone).
    std::vector<float> ownValues()
    {
        // The values follow the order of the bound ids, so two results can be compared as whole
        // vectors. The enable switch is left out because Randomize does not move it.
        std::vector<float> values;
        for (const auto& id : panel.getControlBinding()->getBoundIds())
            if (id != "ampEnabled")
                values.push_back (value (id));
        return values;
    }

    qs::test::ParameterTreeHolder holder;
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    qsCustomLookAndFeel laf;
    qs::dsp::MultibandSaturator saturator;
    MultibandSaturatorComponent panel{&laf};
    juce::StringArray missing;
};

// Sets the application-wide level display for one scope and puts the old value back, so that the
// setting does not leak into other tests.
struct ScopedSignalLevels
{
    explicit ScopedSignalLevels (bool on) { qs::SettingsManager::getInstance().setDisplaySignalLevels (on); }
    ~ScopedSignalLevels() { qs::SettingsManager::getInstance().setDisplaySignalLevels (before); }
    // The initialiser runs before the constructor's body, so this reads the setting before it is
    // changed.
    const bool before = qs::SettingsManager::getInstance().getDisplaySignalLevels();
};

// The amplitude of the k-th harmonic of f relative to the fundamental, in dB.
double harmonicDb (const juce::AudioBuffer<float>& out, int from, double f, int k, double rate)
{
    // Skips the first samples of the left channel, where the sound may still be settling after a
    // change.
    const auto* x = out.getReadPointer (0) + from;
    const int n = out.getNumSamples() - from;
    // The floor avoids a division by zero when the fundamental is silent.
    return qs::test::toDb (qs::test::amplitudeAt (x, n, f * k, rate) /
                           std::max (1e-12, qs::test::amplitudeAt (x, n, f, rate)));
}
} // namespace

TEST (SaturatorPanel, CrossoverShowsHertzBelowAThousandAndKiloAbove)
{
    // 999.6 marks the edge: the unit is chosen from the unrounded value, so it stays in hertz and
    // only then rounds to "1000 Hz".
    const std::pair<double, const char*> rows[] = {{333.0, "333 Hz"},     {999.0, "999 Hz"},
                                                   {999.6, "1000 Hz"},    {1000.0, "1.00 k Hz"},
                                                   {2500.0, "2.50 k Hz"}, {22000.0, "22.00 k Hz"}};
    SaturatorRig rig;
    for (const auto& [hz, text] : rows)
        EXPECT_EQ (rig.panel.crossover.formatValue (hz, false), text) << hz;
}

TEST (SaturatorPanel, LayoutPlacesTheGroupsCurveAndFormulaByTheDesignNumbers)
{
    const juce::Point<int> strip{120, 22};
    // Groups follow each other with a gap of 5: low starts at 105 and is 126 wide, so mid starts
    // at 105 + 126 + 5 = 236. Knobs inside a group step by their width of 29, so low.3 is at 110 +
    // 3 * 29 = 197.
    const auto b = qs::gui::saturatorPanelLayout (1.0f, 1162, strip, 80);
    const std::pair<const char*, juce::Rectangle<int>> rows[] = {
        {"enable", {4, 4, 22, 22}},       {"strip", {30, 4, 120, 22}},    {"autoGain", {154, 4, 80, 22}},
        {"crossover", {5, 40, 100, 90}},  {"low", {105, 30, 126, 100}},   {"low.0", {110, 50, 29, 75}},
        {"low.3", {197, 50, 29, 75}},     {"mid", {236, 30, 126, 100}},   {"high", {367, 30, 126, 100}},
        {"mix", {498, 30, 97, 100}},      {"mix.2", {561, 50, 29, 75}},   {"curve", {600, 40, 210, 90}},
        {"formula", {815, 32, 334, 102}}, {"inputMeter", {5, 40, 3, 60}}, {"outputMeter", {1154, 40, 3, 60}},
    };
    // With scale, width, strip and label size all doubled, each rectangle must double exactly,
    // with no rounding drift.
    const auto twice = qs::gui::saturatorPanelLayout (2.0f, 2324, strip * 2, 160);
    for (const auto& [name, expected] : rows)
    {
        EXPECT_EQ (b[name], expected) << name;
        EXPECT_EQ (twice[name], expected * 2) << name;
    }

    // Narrower than the row of groups: only the formula editor gives way.
    const auto narrow = qs::gui::saturatorPanelLayout (1.0f, 700, strip, 80);
    // The formula would start at 815, beyond the width of 700, so its width must stop at 0 and not
    // turn negative. The curve keeps its place although it ends at 810.
    EXPECT_EQ (narrow["formula"].getWidth(), 0);
    for (const auto* name : {"crossover", "low", "mix", "curve"})
        EXPECT_EQ (narrow[name], b[name]) << name;
}

TEST (SaturatorPanel, WhileTheSaturatorRunsCurveJobsAndStripActionsWaitForItsFade)
{
    SaturatorRig rig;
    ASSERT_TRUE (rig.missing.isEmpty()) << rig.missing.joinIntoString (", ");
    // The switch must be on: a saturator that is off takes changes at once and starts no fade.
    rig.set ("ampEnabled", 1.0f);
    ASSERT_TRUE (rig.saturator.isEnabled());
    auto& box = rig.panel.curveEditor->presetBox;

    // A preset waits for the silence, then applies.
    box.setSelectedId (1, juce::sendNotificationSync); // "Linear"
    EXPECT_TRUE (rig.fading());
    // The fade has begun but no block has run, so the curve still holds "Soft Clip".
    EXPECT_EQ (rig.preset(), 1);
    rig.processUntilFadeEnds();
    EXPECT_FALSE (rig.fading());
    EXPECT_EQ (rig.preset(), 0);

    // A transition pending: a preset applies at once, a strip action is dropped.
    ASSERT_TRUE (rig.panel.postToDsp ([] {}));
    // The empty job above occupies the fade, and a second one is refused with false until the
    // first has run.
    EXPECT_FALSE (rig.panel.postToDsp ([] {}));
    box.setSelectedId (3, juce::sendNotificationSync); // "Hard Clip"
    EXPECT_EQ (rig.preset(), 2);
    const auto before = rig.ownValues();
    // Scope 0 covers the whole panel, so if nothing changes below, it is the pending fade that
    // held the action back and not the scope.
    rig.panel.strip.setScope (0);
    rig.panel.strip.randomizeClicked (1.0f);
    rig.processUntilFadeEnds();
    EXPECT_EQ (rig.ownValues(), before) << "the second action must change nothing";

    // Idle: the strip's action runs in the silence of its own fade.
    rig.panel.strip.randomizeClicked (1.0f);
    EXPECT_TRUE (rig.fading());
    // Messages alone must not carry the action out; it needs the audio blocks that follow.
    qs::test::pumpMessagesFor (10);
    EXPECT_EQ (rig.ownValues(), before);
    rig.processUntilFadeEnds();
    EXPECT_NE (rig.ownValues(), before);
    EXPECT_EQ (rig.value ("ampEnabled"), 1.0f) << "the panel's own key leaves the switch alone";
}

TEST (SaturatorPanel, WithoutAudioThePanelsTickFinishesAPendingFade)
{
    SaturatorRig rig;
    int keptOut = 0;
    // Stands in for the lock around the audio thread: it counts the calls and runs the work on the
    // spot, so keptOut tells whether the panel took this way.
    qs::core::AudioActivity audio (
        [&] (const std::function<void()>& work)
        {
            ++keptOut;
            work();
        });
    rig.panel.setAudioActivity (&audio);
    rig.set ("ampEnabled", 1.0f);
    auto& box = rig.panel.curveEditor->presetBox;

    // Audio running: the preset waits for it.
    audio.blockStarted();
    box.setSelectedId (1, juce::sendNotificationSync);
    // A block has started since the last preparation, so the tick must leave the fade to the audio
    // thread.
    rig.panel.timerCallback();
    EXPECT_TRUE (rig.fading());
    EXPECT_EQ (rig.preset(), 1);
    EXPECT_EQ (keptOut, 0);

    // No block since preparation: the next tick runs it with the audio thread kept out.
    audio.prepared();
    rig.panel.timerCallback();
    EXPECT_FALSE (rig.fading());
    EXPECT_EQ (rig.preset(), 0);
    EXPECT_GT (keptOut, 0);
    const auto before = rig.ownValues();
    rig.panel.strip.setScope (0);
    rig.panel.strip.randomizeClicked (1.0f);
    // No audio block is processed in this test, so this tick is what completes the strip's action;
    // the pump after it delivers the messages it leaves behind.
    rig.panel.timerCallback();
    qs::test::pumpMessagesFor (10);
    EXPECT_NE (rig.ownValues(), before) << "the strip is not blocked while audio is stopped";
}

TEST (SaturatorPanel, ASwitchedOffSaturatorTakesChangesAtOnce)
{
    // Off, it processes nothing, so its fade would never come back for a change.
    SaturatorRig rig;
    ASSERT_FALSE (rig.saturator.isEnabled());
    rig.panel.curveEditor->presetBox.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (rig.preset(), 5);
    const auto before = rig.ownValues();
    rig.panel.strip.setScope (0);
    rig.panel.strip.randomizeClicked (1.0f);
    // No fade may start here, since without processing it would stay active and block the next
    // action.
    EXPECT_FALSE (rig.fading());
    qs::test::pumpMessagesFor (10);
    EXPECT_NE (rig.ownValues(), before);
    rig.panel.strip.randomizeClicked (1.0f);
    EXPECT_FALSE (rig.fading()) << "a later action is not blocked either";
}

TEST (SaturatorPanel, StripActionsReachTheCurveByTheFlagAndTheScope)
{
    // The saturator stays off throughout this test, so the strip's actions need no audio blocks to
    // take effect.
    SaturatorRig rig;
    auto& strip = rig.panel.strip;
    strip.setScope (0);

    // The "wsPreset" flag cleared: the curve's preset stays.
    rig.manager.setRandomizable ("wsPreset", false);
    // Several rounds, because a single random draw could land on the current preset and hide a
    // flag that is ignored.
    for (int i = 0; i < 6; ++i)
    {
        strip.randomizeClicked (1.0f);
        qs::test::pumpMessagesFor (2);
    }
    EXPECT_EQ (rig.preset(), 1);

    // Set: a random preset, applied to the curve through the job.
    rig.manager.setRandomizable ("wsPreset", true);
    bool changed = false;
    // A draw may return "Soft Clip" itself, so it is repeated until the preset differs, twelve
    // times at most.
    for (int i = 0; i < 12 && !changed; ++i)
    {
        strip.randomizeClicked (1.0f);
        qs::test::pumpMessagesFor (2);
        changed = rig.preset() != 1;
    }
    EXPECT_TRUE (changed);
    // The box must follow a preset that did not come from the box: its id is the preset type plus
    // one.
    EXPECT_EQ (rig.panel.curveEditor->presetBox.getSelectedId(), rig.preset() + 1);

    // Initialise brings back "Soft Clip" and the defaults; modulation only leaves the curve.
    strip.setScope (2);
    strip.initializeClicked();
    // Relies on the loop above having left a preset other than "Soft Clip"; otherwise this would
    // say nothing about the scope.
    EXPECT_NE (rig.preset(), 1);
    strip.setScope (0);
    // Moved away from its default of 1.0, so that the return to it can be seen.
    rig.set ("ampSatMix", 0.2f);
    strip.initializeClicked();
    EXPECT_EQ (rig.preset(), 1);
    EXPECT_EQ (rig.panel.curveEditor->presetBox.getText(), "Soft Clip");
    EXPECT_FLOAT_EQ (rig.value ("ampSatMix"), 1.0f);
}

TEST (SaturatorPanel, MetersFollowTheLevelSwitchAndTheSaturator)
{
    SaturatorRig rig;
    auto& panel = rig.panel;
    {
        const ScopedSignalLevels hidden (false);
        // Switched on beforehand, so the tick has to clear the flag itself: with the levels hidden
        // the saturator need not measure.
        rig.saturator.meteringEnabled.store (true);
        panel.timerCallback();
        EXPECT_FALSE (rig.saturator.meteringEnabled.load());
        EXPECT_FALSE (panel.inputMeter.isVisible());
        EXPECT_FALSE (panel.outputMeter.isVisible());
    }
    const ScopedSignalLevels shown (true);
    // Both peaks are well above silence while the saturator is off, so a reading of -60 dB shows
    // that the meter ignores them.
    rig.saturator.inputPeak = 0.5f;
    rig.saturator.outputPeak = 0.5f;
    for (int i = 0; i < 60; ++i)
        panel.timerCallback();
    EXPECT_TRUE (rig.saturator.meteringEnabled.load());
    EXPECT_TRUE (panel.inputMeter.isVisible());
    EXPECT_NEAR (panel.inputMeter.getLevelDb(), -60.0f, 0.1f) << "off shows -60 dB";

    rig.set ("ampEnabled", 1.0f);
    rig.saturator.inputPeak = 0.0f;
    // Enough ticks for a reading that moves gradually to arrive at its target. The input has a
    // peak of 0 and ends at the -100 dB floor; the output still holds 0.5, which is about -6.02
    // dB.
    for (int i = 0; i < 200; ++i)
        panel.timerCallback();
    EXPECT_NEAR (panel.inputMeter.getLevelDb(), -100.0f, 0.5f);
    EXPECT_NEAR (panel.outputMeter.getLevelDb(), 20.0f * std::log10 (0.5f), 0.1f);

    // The switch's click repaints the veil away at once.
    const auto off = qs::test::renderComponent (panel);
    // The picture above was taken while the saturator was still on. Only messages are pumped after
    // the switch, with no explicit tick, and one differing pixel is enough.
    rig.set ("ampEnabled", 0.0f);
    qs::test::pumpMessagesFor (10);
    EXPECT_GT (qs::test::countDifferingPixels (off, qs::test::renderComponent (panel)), 0);
}

TEST (SaturatorPanel, WithoutAnAutoGainParameterTheSwitchStaysHidden)
{
    SaturatorRig withIt;
    EXPECT_TRUE (withIt.panel.autoGainButton.isVisible());
    EXPECT_EQ (withIt.panel.autoGainButton.getParameterId(), "ampAutoGain");

    // Builds the layout from these two lists alone, which do not contain "ampAutoGain".
    qs::core::ParameterList list;
    qs::core::addAmpParameters (list);
    qs::core::addAmpFormulaParameters (list);
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The layout takes ownership of each parameter, so the list holds only empty pointers
    // afterwards.
    for (auto& p : list)
        layout.add (std::move (p));
    SaturatorRig without (std::move (layout));
    EXPECT_FALSE (without.panel.autoGainButton.isVisible());
    EXPECT_EQ (without.missing, juce::StringArray ("ampAutoGain"));
    EXPECT_TRUE (without.panel.autoGainButton.getParameterId().isEmpty())
        << "not registered for randomisation";
}

//==============================================================================
// Through the processor: what the user draws or types is what the saturator plays.
namespace
{
// The panel on the processor's own saturator, parameters and randomisation objects, so an edit
// takes the same path to the sound as in the plug-in. The rig is declared first and therefore
// outlives the panel.
struct ProcessorSaturator
{
    ProcessorSaturator()
    {
        panel.setGroupName ("tone");
        panel.attachToState (&rig->dspChain.saturator, &rig->parameters);
        panel.applyTextBoxStyle();
        panel.attach (&rig->randomizationManager, &rig->randomizationController);
        // The saturator is on, but the other stages start at 0. Each test raises only the one it
        // measures, so the harmonics it finds come from there.
        for (const auto& [id, v] : {std::pair<const char*, float>{"ampEnabled", 1.0f},
                                    {"ampSatMix", 0.0f},
                                    {"ampWsMix", 0.0f},
                                    {"ampFormula", 0.0f}})
            rig.set (id, v);
    }

    // A 0.8 sine of 500 Hz through the processor, with the message loop between blocks; the
    // harmonic k against the fundamental of its last half.
    double harmonic (int k)
    {
        const auto sine = qs::test::makeSine (500.0, 48000.0, 24000, 0.8f);
        juce::AudioBuffer<float> out (2, (int)sine.size());
        // Ten pieces of 2400 samples; the sine's length must stay a multiple of that, because each
        // piece reads a full 2400. The pauses between them let changes from the message thread
        // reach the saturator while it plays.
        for (int start = 0; start < (int)sine.size(); start += 2400)
        {
            const std::vector<float> part (sine.begin() + start, sine.begin() + start + 2400);
            const auto rendered = rig.render (part, 480);
            out.copyFrom (0, start, rendered, 0, 0, 2400);
            qs::test::pumpMessagesFor (1);
        }
        // The first half gives a pending fade time to finish. The remaining 12000 samples hold 125
        // whole periods of 500 Hz at 96 samples each, so the harmonics fit the window exactly too.
        return harmonicDb (out, 12000, 500.0, k, 48000.0);
    }

    qs::test::ProcessorRig rig;
    qsCustomLookAndFeel laf;
    MultibandSaturatorComponent panel{&laf};
};
} // namespace

TEST (SaturatorPanel, AStrokeDrawnOnTheCurveChangesTheHarmonics)
{
    ProcessorSaturator s;
    s.rig.set ("ampWsMix", 1.0f);
    auto& editor = *s.panel.curveEditor;
    editor.presetBox.setSelectedId (1, juce::sendNotificationSync); // "Linear"
    // This rendering also supplies the blocks that the preset's fade waits for, which is why the
    // preset is checked after it and not before.
    const auto linear = s.harmonic (3);
    ASSERT_EQ (s.rig->dspChain.saturator.getCurve().presetType, 0);
    EXPECT_LT (linear, -45.0) << "the identity adds no third harmonic";

    // Flatten both ends: a hard clip at +-0.3.
    const auto& plot = editor.getPlot();
    const auto px = [&] (float v) { return plot.valueToX (v); };
    const auto py = [&] (float v) { return plot.valueToY (v); };
    // The first stroke runs 5 pixels past the right edge, so that the curve is flat up to 1.0. The
    // second does the same for the negative side from -1.0, and between -0.3 and 0.3 the straight
    // line stays. The 0.8 sine reaches far into both flat parts.
    qs::test::dragThrough (editor, {px (0.3f), py (0.3f)}, {{px (1.0f) + 5.0f, py (0.3f)}});
    qs::test::dragThrough (editor, {px (-1.0f), py (-0.3f)}, {{px (-0.3f), py (-0.3f)}});
    EXPECT_EQ (editor.presetBox.getText(), "Custom");
    const auto clipped = s.harmonic (3);
    EXPECT_GT (clipped, linear + 25.0) << "linear " << linear << " dB, clipped " << clipped << " dB";
}

TEST (SaturatorPanel, AFormulaTypedIntoTheFieldIsHeard)
{
    ProcessorSaturator s;
    s.rig.set ("ampFormula", 1.0f);
    auto& formula = s.panel.formulaPanel;
    // Setting the text sends no change notification; it is the Return key that applies it, as for
    // a user. The pump then lets the new formula reach the saturator.
    const auto type = [&] (const juce::String& text)
    {
        formula.editor.setText (text, false);
        formula.editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        qs::test::pumpMessagesFor (20);
    };
    // "x" passes the signal unchanged through the same formula stage, so the comparison shows the
    // effect of the formula and not that of switching the stage on.
    type ("x");
    const auto straight = s.harmonic (3);
    type ("x*x*x");
    EXPECT_EQ (qs::dsp::mathformula::getFormulaText (s.rig->parameters.state, "amp"), "x*x*x");
    // A cubed sine is (3 sin a - sin 3a) / 4, which puts the third harmonic at 1/3 of the
    // fundamental, about -9.5 dB. The limit of -20 dB leaves room for the split into bands.
    const auto cubed = s.harmonic (3);
    EXPECT_LT (straight, -45.0);
    // A cube puts a third harmonic of about a third of the fundamental into each band.
    EXPECT_GT (cubed, -20.0) << "x: " << straight << " dB";
}

//==============================================================================
// The gallery's pictures of the saturator with a drawn curve and a typed formula, as it is built
// for the Tone page, beside the rows the panel gallery writes.
TEST (SaturatorPanel, GalleryShowsADrawnCurveAndATypedFormula)
{
    qs::test::PanelCheckRig rig;
    const auto folder = qs::test::galleryFolder ("panels");
    ASSERT_TRUE (folder.createDirectory());
    const auto* row = qs::gui::findPanelRow ("saturator");
    ASSERT_NE (row, nullptr);
    // One formula that names its variables in a comment line, and one with an unclosed bracket on
    // its second line for the picture of the error state.
    const std::pair<const char*, const char*> states[] = {
        {"edited", "// names: a=drive, b=bias\nx*a + b*x*x"}, {"error", "x*a +\n(b"}};
    for (const float scale : {1.0f, 2.0f})
        for (const auto& [state, text] : states)
        {
            auto built = rig.build (*row, scale);
            // The row builds a general component; the cast reaches the saturator's own members,
            // while built keeps the ownership.
            auto* panel = dynamic_cast<MultibandSaturatorComponent*> (built.get());
            ASSERT_NE (panel, nullptr);
            rig.parameter ("ampEnabled")->setValueNotifyingHost (1.0f);
            auto& editor = *panel->curveEditor;
            const auto& plot = editor.getPlot();
            qs::test::dragThrough (
                editor, {plot.valueToX (-1.0f), plot.valueToY (-0.6f)},
                {{plot.valueToX (0.0f), plot.valueToY (0.2f)}, {plot.valueToX (1.0f), plot.valueToY (0.4f)}});
            panel->formulaPanel.editor.setText (text, false);
            panel->formulaPanel.applyEditorText();
            qs::test::pumpMessagesFor (20);
            const auto image = qs::test::renderComponent (*panel);
            const auto file = folder.getChildFile (juce::String ("saturator-") + state + "@" +
                                                   juce::String ((int)scale) + "x.png");
            // A FileOutputStream appends to an existing file, so an older picture has to go first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
            // All four pictures share one processor. The panel is destroyed before the curve, the
            // formula and the parameters are reset, so that it does not react to the reset and the
            // next picture starts from "Soft Clip" with no formula.
            qs::test::PanelCheckRig::destroy (built);
            rig.processor().dspChain.saturator.getCurve().setPreset (1);
            qs::dsp::mathformula::setFormula (rig.processor().parameters.state, "amp", {}, {}, nullptr);
            rig.resetParameters();
        }
}
