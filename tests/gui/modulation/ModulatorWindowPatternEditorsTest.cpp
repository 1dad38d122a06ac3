// The pattern editors inside the modulator window: what is drawn reaches the parameter's setup,
// what the setup holds is shown, and they sit where the sections place them.
#include <gtest/gtest.h>

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/modulation/qsModulatorModal.h"
#include "processor/ProcessorTestRig.h"
#include "support/MouseEvents.h"

#include <memory>

namespace
{
using qs::gui::qsModulatorModal;
using qs::modulation::ModulationSettings;
using qs::test::leftButton;
using qs::test::mouseEventAt;

constexpr const char* gainId = "outputGain";

struct PatternWindowRig
{
    PatternWindowRig() { open(); }

    void open()
    {
        window = std::make_unique<qsModulatorModal> (&laf);
        window->attachToParameter (gainId, "Output", &manager(), &rig->randomizationManager,
                                   &rig->parameters);
        window->setSize (window->getPreferredWidth(), window->getPreferredHeight());
    }

    qs::modulation::qsModulationManager& manager() { return rig->modulationManager; }
    ModulationSettings stored() { return manager().getSettings (gainId); }

    qs::test::ProcessorRig rig;
    qsCustomLookAndFeel laf;
    std::unique_ptr<qsModulatorModal> window;
};

// The point at u across an editor's plot and at level v.
juce::Point<float> onPlot (juce::Rectangle<float> plot, float u, float v)
{
    return {plot.getX() + u * plot.getWidth(), plot.getBottom() - v * plot.getHeight()};
}
} // namespace

TEST (ModulatorWindowPatternEditors, EditorsSitInTheirSectionsAtTheLaidOutPlaces)
{
    PatternWindowRig w;
    w.window->setKeySectionsShown (true); // a prepared processor hides them
    const auto& steps = w.window->frames[2];
    const auto& key = w.window->frames[3];
    EXPECT_EQ (w.window->stepEditor.getBounds(),
               juce::Rectangle<int> (steps.getX() + 155, steps.getY() + 62, 739, 125));
    EXPECT_EQ (w.window->envelopeEditor.getBounds(),
               juce::Rectangle<int> (key.getX() + 73, key.getY() + 62, 384, 80));

    w.window->setKeySectionsShown (false);
    EXPECT_FALSE (w.window->envelopeEditor.isVisible());
    EXPECT_TRUE (w.window->stepEditor.isVisible());
    EXPECT_EQ (w.window->stepEditor.getWidth(), 689) << "the narrower arrangement";
}

TEST (ModulatorWindowPatternEditors, DrawnStepsAndSplitsReachTheSetupAndLoadedOnesAreShown)
{
    PatternWindowRig w;
    auto& editor = w.window->stepEditor;
    const auto plot = editor.getPlotArea();
    qs::test::dragThrough (editor, onPlot (plot, 0.5f / 8.0f, 1.0f), {onPlot (plot, 2.5f / 8.0f, 0.0f)});
    const auto s = w.stored();
    EXPECT_NEAR (s.steps[0].start, 1.0f, 1e-4f);
    EXPECT_NEAR (s.steps[1].start, 0.5f, 1e-4f);
    EXPECT_NEAR (s.steps[2].start, 0.0f, 1e-4f);

    ASSERT_TRUE (editor.onSplitStep);
    editor.onSplitStep (1, 3);
    EXPECT_EQ (w.stored().steps[1].split, 3);
    EXPECT_NEAR (w.stored().steps[1].pieceStart[2], 0.5f, 1e-4f);
    EXPECT_EQ (editor.getStep (1).split, 3) << "the editor is reloaded";

    // A setup the window finds when it opens is what the editor shows.
    auto setup = w.stored();
    setup.stepMode = 3;
    setup.stepLength = 5;
    setup.stepNodeCount = 3;
    setup.stepNodes[1] = {0.4f, 0.9f, 0.0f};
    setup.stepNodes[2] = {1.0f, 0.5f, 0.0f};
    w.manager().setSettings (gainId, setup);
    w.open();
    EXPECT_EQ (w.window->stepEditor.getMode(), 3);
    EXPECT_EQ (w.window->stepEditor.getNumSteps(), 5);
    EXPECT_EQ (w.window->stepEditor.getNodeCount(), 3);
    EXPECT_NEAR (w.window->stepEditor.getNode (1).y, 0.9f, 1e-6f);
}

TEST (ModulatorWindowPatternEditors, LabelsAndSnappingFollowTheSetupOnlyForFrequencyParameters)
{
    PatternWindowRig w;
    auto setup = w.stored();
    setup.stepQuantize = true;
    setup.stepPolarity = 0;
    w.manager().setSettings (gainId, setup);
    w.open();
    // Output gain is measured in dB: no note snapping, so a drag at 0.5 stays 0.5.
    auto& editor = w.window->stepEditor;
    qs::test::dragThrough (editor, onPlot (editor.getPlotArea(), 0.5f / 8.0f, 0.5f), {});
    EXPECT_NEAR (w.stored().steps[0].start, 0.5f, 1e-4f);
}

TEST (ModulatorWindowPatternEditors, EnvelopeEditorEditsTheSetupsKeyedEnvelope)
{
    PatternWindowRig w;
    auto& editor = w.window->envelopeEditor;
    const auto plot = editor.plotArea();
    // The attack column's middle pulled up: the attack rises early.
    editor.mouseDown (mouseEventAt (editor, onPlot (plot, 1.5f / 6.0f, 0.9f), leftButton));
    EXPECT_NEAR (w.stored().keyEnvAttackCurve, -0.8f, 1e-3f);
}
