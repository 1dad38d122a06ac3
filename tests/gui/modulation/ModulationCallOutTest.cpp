// The modulation call-out under a display: opened from a panel control by Ctrl + click, replaced,
// closed; and the whole way from that gesture to a level that swings in the rendered sound.
#include <gtest/gtest.h>

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "gui/modulation/qsModulationModalHost.h"
#include "gui/modulation/qsModulatorModal.h"
#include "platform/NativeDialogWindows.h"
#include "processor/ProcessorTestRig.h"
#include "support/FindSlider.h"
#include "support/LargeDisplay.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/SignalTools.h"

#include <cmath>
#include <memory>

namespace
{
using qs::test::LargeDisplay;
using Editor = QsEffectAudioProcessorEditor;

using qs::test::findSlider;

// An editor on a processor, with the page that holds the output knobs filled and shown. The undo
// history is emptied before the editor is built, so that earlier steps cannot pass for edits made
// in the window. The display is declared first and so outlives the editor and its windows.
struct EditorRig
{
    explicit EditorRig (qs::test::Preparation preparation = qs::test::Preparation::prepared)
        : rig (preparation)
    {
        rig->undoManager.clearUndoHistory();
        editor = std::make_unique<Editor> (*rig);
        editor->populatePostPage();
        editor->selectTab (Editor::postTab);
        qs::test::pumpMessagesFor (50);
    }
    ~EditorRig()
    {
        // The editor refers to the processor, so it goes first. Call-outs are deleted through the
        // message loop, which therefore runs once more while the processor still exists. A test
        // that deletes the processor itself has to do this pumping on its own.
        editor.reset();
        if (rig.processor == nullptr)
            return;
        qs::test::pumpMessagesFor (50);
    }

    // The press alone: the call-out opens within it.
    void ctrlPress (qsRandomizableSlider& slider)
    {
        const auto mods = qs::test::with (qs::test::leftButton, juce::ModifierKeys::ctrlModifier);
        slider.mouseDown (
            qs::test::mouseEventAt (slider, slider.getLocalBounds().getCentre().toFloat(), mods));
    }
    void ctrlClick (qsRandomizableSlider& slider)
    {
        ctrlPress (slider);
        qs::test::pumpMessagesFor (30);
    }

    // Reaches through the editor, so it must not be called after the editor has been reset.
    qs::gui::qsModulationModalHost& host() { return *editor->getModulationHost(); }

    LargeDisplay display;
    qs::test::ProcessorRig rig;
    std::unique_ptr<Editor> editor;
};

// The level of each 10 ms of a rendered sine and how strongly it swings at a frequency.
struct LevelSwing
{
    double rangeDb = 0.0;
    double atTwoHz = 0.0, atOtherRates = 0.0;
};

LevelSwing measureSwing (const juce::AudioBuffer<float>& out, double sampleRate, int skip)
{
    // Windows of 10 ms give 100 levels a second, which is why the phase below divides by 100. The
    // buffer must hold at least one full window after the skipped samples, as the extremes are
    // read from the list of levels.
    const int window = (int)(sampleRate / 100.0);
    std::vector<double> levels;
    for (int start = skip; start + window <= out.getNumSamples(); start += window)
        levels.push_back (qs::test::toDb (qs::test::rmsOf (out.getReadPointer (0, start), window)));
    LevelSwing swing;
    const auto [low, high] = std::minmax_element (levels.begin(), levels.end());
    swing.rangeDb = *high - *low;
    double mean = 0.0;
    // The mean is removed before the correlation; otherwise a constant level would show up as
    // strength at rates that do not complete whole periods in the measured stretch.
    for (const auto v : levels)
        mean += v / (double)levels.size();
    // Correlates the levels with a cosine and a sine, so the phase of the swing does not matter.
    // Over whole periods a sinusoidal swing of 6 dB amplitude gives 3, half its amplitude.
    const auto strength = [&] (double hz)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < levels.size(); ++i)
        {
            const double phase = 2.0 * juce::MathConstants<double>::pi * hz * (double)i / 100.0;
            re += (levels[i] - mean) * std::cos (phase);
            im += (levels[i] - mean) * std::sin (phase);
        }
        return std::sqrt (re * re + im * im) / (double)levels.size();
    };
    swing.atTwoHz = strength (2.0);
    // 1 and 3 Hz lie on either side of the expected rate and 4 Hz is its double; the largest of
    // them is what the 2 Hz swing has to beat.
    swing.atOtherRates = std::max ({strength (1.0), strength (3.0), strength (4.0)});
    return swing;
}

// On a prepared processor and on one that was never prepared (a host's stopped engine, a
// standalone program without a sound device): the editor opens the same windows on both.
class ModulationCallOut : public ::testing::TestWithParam<qs::test::Preparation>
{
};

TEST_P (ModulationCallOut, CtrlClickOnAPanelKnobOpensReplacesAndCloses)
{
    EditorRig e (GetParam());
    auto* gain = findSlider (*e.editor->getPage (Editor::postTab), "outputGain");
    auto* pan = findSlider (*e.editor->getPage (Editor::postTab), "outputPan");
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (pan, nullptr);

    e.ctrlClick (*gain);
    auto* first = e.host().getCurrentCallOut();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isOnDesktop());
    ASSERT_NE (e.host().getCurrentWindow(), nullptr);
    EXPECT_EQ (e.host().getCurrentWindow()->getParameterId(), "outputGain");
    EXPECT_EQ (e.host().getCurrentWindow()->title.getText(), gain->getName() + " Mod");
    // A safe pointer turns null when its component is deleted, so the test can watch the call-out
    // go without touching freed memory.
    juce::Component::SafePointer<juce::Component> firstBox (first);
    auto* firstWindow = e.host().getCurrentWindow();
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return firstWindow->getAlpha() >= 1.0f; })); // faded in

    e.ctrlClick (*pan);
    ASSERT_NE (e.host().getCurrentWindow(), nullptr);
    EXPECT_EQ (e.host().getCurrentWindow()->getParameterId(), "outputPan");
    qs::test::pumpMessagesUntil ([&] { return firstBox == nullptr; });
    EXPECT_EQ (firstBox, nullptr); // the replaced call-out is gone

    juce::Component::SafePointer<juce::Component> secondBox (e.host().getCurrentCallOut());
    // triggerClick posts the click as a message, so the window cannot close before the message
    // loop runs.
    e.host().getCurrentWindow()->closeButton.triggerClick();
    qs::test::pumpMessagesUntil ([&] { return secondBox == nullptr; });
    EXPECT_EQ (secondBox, nullptr);
}

TEST_P (ModulationCallOut, AClickOutsideRightAfterOpeningIsSwallowed)
{
    EditorRig e (GetParam());
    auto* gain = findSlider (*e.editor->getPage (Editor::postTab), "outputGain");
    ASSERT_NE (gain, nullptr);
    // The first click must come within 200 ms of the opening; on a machine too slow for that the
    // call-out is closed and opened again.
    juce::Component::SafePointer<juce::CallOutBox> box;
    bool clickedInTime = false;
    for (int attempt = 0; attempt < 20 && !clickedInTime; ++attempt)
    {
        // The clock is read before the opening and again after the click, so the measured time is
        // no shorter than the call-out's age at the click; 200 or less proves that the click came
        // early enough.
        const auto beforeOpening = juce::Time::getMillisecondCounter();
        e.ctrlPress (*gain);
        box = e.host().getCurrentCallOut();
        ASSERT_NE (box, nullptr);
        box->inputAttemptWhenModal();
        clickedInTime = juce::Time::getMillisecondCounter() - beforeOpening <= 200;
        if (!clickedInTime)
        {
            e.host().closeAll();
            ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return box == nullptr; }));
        }
    }
    ASSERT_TRUE (clickedInTime) << "never clicked within 200 ms of the opening";
    // The wait does two jobs: a first click that was not swallowed gets time to delete the box,
    // and the 200 ms run out before the second click.
    qs::test::pumpMessagesFor (300);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (e.host().getCurrentCallOut(), box.getComponent());
    box->inputAttemptWhenModal(); // now more than 200 ms after opening
    EXPECT_TRUE (qs::test::pumpMessagesUntil ([&] { return box == nullptr; }));
}

// While the modulator window is open the rest of the editor's window waits for it, except the
// window's close button: its first click closes the program, not only the modulator window.
TEST_P (ModulationCallOut, TheCloseButtonOfTheEditorsWindowStillTakesClicks)
{
    EditorRig e (GetParam());
    juce::DocumentWindow window ("tormivex2", juce::Colours::grey, juce::DocumentWindow::closeButton, true);
    // JUCE makes its own close button for its own title bar; with a native one getCloseButton
    // would return null.
    window.setUsingNativeTitleBar (false);
    // The rig keeps ownership of the editor, so the window takes it as non-owned content and gives
    // it up again before it is destroyed.
    window.setContentNonOwned (e.editor.get(), true);
    window.setVisible (true);
    auto* close = window.getCloseButton();
    ASSERT_NE (close, nullptr);
    auto* gain = findSlider (*e.editor->getPage (Editor::postTab), "outputGain");
    ASSERT_NE (gain, nullptr);
    e.ctrlClick (*gain);
    ASSERT_NE (e.host().getCurrentCallOut(), nullptr);
    EXPECT_FALSE (close->isCurrentlyBlockedByAnotherModalComponent());
    // Shows that the call-out really is modal; without this, an unblocked close button would prove
    // nothing.
    EXPECT_TRUE (gain->isCurrentlyBlockedByAnotherModalComponent());
    e.host().closeAll();
    qs::test::pumpMessagesFor (50);
    window.clearContentComponent();
}

TEST_P (ModulationCallOut, ClosingTheEditorWithAnOpenWindowKeepsItsEditAndLeavesNothingBehind)
{
    auto rig = std::make_unique<EditorRig> (GetParam());
    auto* gain = findSlider (*rig->editor->getPage (Editor::postTab), "outputGain");
    ASSERT_NE (gain, nullptr);
    rig->ctrlClick (*gain);
    auto* window = rig->host().getCurrentWindow();
    ASSERT_NE (window, nullptr);
    juce::Component::SafePointer<juce::Component> box (rig->host().getCurrentCallOut());
    // The window is not closed after this edit: deleting the editor alone must store the value and
    // leave an undoable step.
    window->lfoDepthSlider.setValue (0.8, juce::sendNotificationSync);
    rig->editor.reset();
    EXPECT_EQ (rig->rig->undoManager.getUndoDescription(), "Modulation");
    EXPECT_FLOAT_EQ (rig->rig->modulationManager.getSettings ("outputGain").lfoDepth, 0.8f);
    // The processor goes too, before the call-out's owner is deleted by the modal manager.
    rig->rig.processor.reset();
    qs::test::pumpMessagesUntil ([&] { return box == nullptr; });
    EXPECT_EQ (box, nullptr);
    // With the processor gone the rig's destructor returns early; the wait above has already done
    // its pumping.
    rig.reset();
}

TEST_P (ModulationCallOut, PushTargetsAreTheRandomizableControlsOtherThanItsOwn)
{
    EditorRig e (GetParam());
    const auto targets = e.host().pushTargets ("outputGain");
    EXPECT_FALSE (targets.contains ("outputGain"));
    // Comparing string arrays includes the order, so the host must list the ids as the controller
    // collects them, less the window's own.
    EXPECT_EQ (targets,
               [&]
               {
                   auto all = e.rig->randomizationController.collectRandomizableParameterIds();
                   all.removeString ("outputGain");
                   return all;
               }());
    e.rig->randomizationManager.setRandomizable ("outputPan", false);
    EXPECT_FALSE (e.host().pushTargets ("outputGain").contains ("outputPan"));
}

// Has a suite name of its own because googletest does not allow TEST and TEST_P in one suite.
TEST (ModulationCallOutOwner, OwnerWindowStepDoesNothingHere)
{
#if !defined(_WIN32)
    // Two addresses that are not windows are enough where the call is expected to return false
    // whatever it gets; on Windows just the null case runs.
    int a = 0, b = 0;
    EXPECT_FALSE (qs::platform::makeRootOwnerOf (&a, &b));
#endif
    EXPECT_FALSE (qs::platform::makeRootOwnerOf (nullptr, nullptr));
}

// Never prepared, the choice made in the window plays once audio starts.
TEST_P (ModulationCallOut, AnLfoChosenInTheWindowSwingsTheRenderedLevelUntilUndone)
{
    EditorRig e (GetParam());
    ASSERT_TRUE (e.rig.set ("globalModRate", 4.0f)); // rate 0.5 of 4 Hz: 2 Hz
    auto* gain = findSlider (*e.editor->getPage (Editor::postTab), "outputGain");
    ASSERT_NE (gain, nullptr);
    e.ctrlClick (*gain);
    auto* window = e.host().getCurrentWindow();
    ASSERT_NE (window, nullptr);
    window->lfoEnableButton.setToggleState (true, juce::sendNotificationSync);
    window->lfoRateSlider.setValue (0.5, juce::sendNotificationSync);
    window->lfoDepthSlider.setValue (0.5, juce::sendNotificationSync);
    juce::Component::SafePointer<juce::Component> box (e.host().getCurrentCallOut());
    window->closeButton.triggerClick();
    qs::test::pumpMessagesUntil ([&] { return box == nullptr; });
    ASSERT_EQ (box, nullptr);
    ASSERT_TRUE (e.rig->undoManager.canUndo());
    EXPECT_EQ (e.rig->undoManager.getUndoDescription(), "Modulation");

    const double rate = e.rig.rate;
    // Preparing comes after the choice here, so the settings must survive it. Rate and block size
    // are set separately because prepareToPlay does not record them in the JUCE base class.
    if (GetParam() == qs::test::Preparation::neverPrepared)
    {
        e.rig->setNonRealtime (true);
        e.rig->setRateAndBufferSizeDetails (rate, e.rig.maxBlock);
        e.rig->prepareToPlay (rate, e.rig.maxBlock);
    }
    // 10 ms hold exactly five periods of 500 Hz, so a steady tone has the same RMS in each window
    // and a swing can be put down to the modulation. Skipping the first half second of 3 s leaves
    // 2.5 s, five whole periods of 2 Hz.
    const auto input = qs::test::makeSine (500.0, rate, (int)(rate * 3.0), 0.1f);
    const auto swinging = measureSwing (e.rig.render (input, 256), rate, (int)rate / 2);
    EXPECT_GT (swinging.rangeDb, 6.0);
    EXPECT_GT (swinging.atTwoHz, 3.0 * swinging.atOtherRates);

    // A single undo has to take back the enabling, the rate and the depth together, or the level
    // would go on swinging.
    e.rig->undoManager.undo();
    e.rig.render (input, 256); // the smoothing settles
    const auto steady = measureSwing (e.rig.render (input, 256), rate, (int)rate / 2);
    EXPECT_LT (steady.rangeDb, 0.1);
}
// Runs the TEST_P tests once for each preparation. The function supplies the end of the test
// names, which googletest requires to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (, ModulationCallOut,
                          ::testing::Values (qs::test::Preparation::prepared,
                                             qs::test::Preparation::neverPrepared),
                          [] (const auto& instance)
                          { return std::string (qs::test::preparationName (instance.param)); });
} // namespace
