// The panel framework: a panel's paint at UI scales 1 and 2 beside the same controls painted by
// JUCE's own look and feel ("ratio" = ours / JUCE's), building and binding a panel of 30 controls,
// and a preset load over 300 bound controls, applied on the message thread and posted from another
// thread (every attachment posts its own update, all dispatched).
#include <benchmark/benchmark.h>

#include "gui/foundation/BarSlider.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"
#include "modulation/qsRandomizationController.h"

#include "support/MessageLoop.h"
#include "support/ParameterTreeHolder.h"

#include <memory>
#include <thread>
#include <vector>

namespace
{
// These counts split a control index c into ranges: 0 to 19 are rotaries, 20 to 24 combos and 25
// to 29 toggles. layoutFor and the BenchPanel constructor both branch on this split, so a change
// of order in one must be made in the other, or a control meets a parameter of another kind.
constexpr int rotaries = 20, combos = 5, toggles = 5, controlsPerPanel = rotaries + combos + toggles;

juce::String idOf (int panel, int control)
{
    // Panel 3, control 21 gives "b3p21". BenchPanel builds the same string from its prefix "b3"
    // and the row suffix "p21", so the two spellings must stay in step for binding to find the
    // parameter.
    return "b" + juce::String (panel) + "p" + juce::String (control);
}

juce::AudioProcessorValueTreeState::ParameterLayout layoutFor (int panels)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (int p = 0; p < panels; ++p)
        for (int c = 0; c < controlsPerPanel; ++c)
        {
            if (c < rotaries)
                layout.add (qs::test::makeFloatParameter (idOf (p, c), 0.0f, 10.0f, 2.0f));
            else if (c < rotaries + combos)
                layout.add (qs::test::makeChoiceParameter (idOf (p, c), {"One", "Two", "Three", "Four"}, 1));
            else
                layout.add (qs::test::makeBoolParameter (idOf (p, c), false));
        }
    return layout;
}

// A panel of 30 controls in a 10-column grid, bound through the control table.
class BenchPanel : public qs::gui::RandomizableEffectComponent
{
public:
    BenchPanel (qsCustomLookAndFeel* laf, int panelIndex) : lookAndFeelInUse (laf)
    {
        // Rows are pushed in index order, so row c belongs to parameter "p" + c. resized relies on
        // that when it picks a control's height from c alone.
        std::vector<qs::gui::ControlRow> rows;
        for (int c = 0; c < controlsPerPanel; ++c)
        {
            const auto suffix = "p" + juce::String (c);
            if (c < rotaries)
                rows.push_back (qs::gui::ControlRow::rotary (knobs[(size_t)c], suffix, "K" + juce::String (c),
                                                             "A knob", {60, 14}));
            else if (c < rotaries + combos)
                rows.push_back (qs::gui::ControlRow::combo (boxes[(size_t)(c - rotaries)], suffix,
                                                            {"One", "Two", "Three", "Four"}, "A choice"));
            else
                rows.push_back (qs::gui::ControlRow::toggle (switches[(size_t)(c - rotaries - combos)],
                                                             suffix, "On", "A switch"));
        }
        binding.setRows (std::move (rows));
        binding.setUp (this);
        prefix = "b" + juce::String (panelIndex);
        const qs::gui::Scaled s (laf);
        // Has to come after setRows: a change of size makes JUCE call resized at once, and that
        // indexes all 30 rows. Before scaling the size is 660 by 220, ten columns of 65 and three
        // rows of 70 plus a margin of 10.
        setSize (s (10 * 65 + 10), s (3 * 70 + 10));
    }

    juce::StringArray bind (juce::AudioProcessorValueTreeState& tree) { return binding.bind (tree, prefix); }
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override
    {
        // Both pointers are dereferenced on the next statement, so neither may be null.
        RandomizableEffectComponent::attach (manager, controller);
        binding.attachRandomisation (*manager, *controller, withOwnGroup ({"global", prefix}),
                                     withOwnGroup ({"global"}));
    }
    void applyTextBoxStyle() override { binding.applyTextBoxStyle (lookAndFeelInUse->uiScale); }

    void resized() override
    {
        const qs::gui::Scaled s (lookAndFeelInUse);
        for (int c = 0; c < controlsPerPanel; ++c)
        {
            auto* control = binding.getRows()[(size_t)c].control;
            // The row comes from an integer division before the cast, so it moves in whole steps:
            // control 23 sits in column 3, row 2, at x = 5 + 195 = 200 and y = 5 + 140 = 145
            // before scaling.
            const auto x = s (5.0f + 65.0f * (float)(c % 10)), y = s (5.0f + 70.0f * (float)(c / 10));
            control->setBounds (x, y, s.knob(), c < rotaries ? s.knob() : s.toggle());
        }
    }

    std::array<qsRandomizableSlider, rotaries> knobs;
    std::array<qsRandomizableComboBox, combos> boxes;
    std::array<qsRandomizableButton, toggles> switches;
    // Declared after the control arrays, so it is destroyed before them; its rows refer to those
    // controls.
    qs::gui::ControlBinding binding;

private:
    // Not owned. It is read on every resize and text box restyle, so it must outlive the panel.
    qsCustomLookAndFeel* lookAndFeelInUse;
    juce::String prefix;
};

// Owns everything a set of bound panels needs. Members are destroyed in reverse order, so the
// panels in list go first, while the controller, manager, look and feel and parameter tree they
// refer to still exist. Keep list last.
struct Scene
{
    explicit Scene (int panels, float scale = 1.0f) : holder (layoutFor (panels))
    {
        // Set before any panel is built, because the panels take their size from this look and
        // feel in their constructor.
        laf.uiScale = scale;
        laf.invalidateFonts();
        for (int p = 0; p < panels; ++p)
        {
            auto panel = std::make_unique<BenchPanel> (&laf, p);
            panel->setLookAndFeel (&laf);
            panel->bind (holder.tree());
            panel->attach (&manager, &controller);
            panel->applyTextBoxStyle();
            list.push_back (std::move (panel));
        }
    }
    ~Scene()
    {
        // Runs before any member is destroyed, so no panel still points at laf when laf goes.
        for (auto& panel : list)
            panel->setLookAndFeel (nullptr);
    }

    qs::test::ParameterTreeHolder holder;
    qsCustomLookAndFeel laf;
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    std::vector<std::unique_ptr<BenchPanel>> list;
};

// The clock starts before the graphics context is created, so its setup counts as part of the
// paint; its destruction does not, since the result is computed first.
double paintSeconds (juce::Component& panel, juce::Image& image)
{
    const auto start = juce::Time::getHighResolutionTicks();
    juce::Graphics g (image);
    panel.paintEntireComponent (g, false);
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
}

// Alternates our look and feel and JUCE's on the same panel and reports both and their ratio.
void BM_PanelPaintBesideJuceDefault (benchmark::State& state)
{
    const auto scale = (float)state.range (0);
    Scene scene (1, scale);
    auto& panel = *scene.list.front();
    juce::LookAndFeel_V4 juceDefault;
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    double ours = 0.0, theirs = 0.0;
    for (auto _ : state)
    {
        // Switching the look and feel falls outside paintSeconds, so it is missing from the
        // counters, yet it does count in the benchmark's own time per iteration, which covers both
        // paints and both switches.
        panel.setLookAndFeel (&scene.laf);
        ours += paintSeconds (panel, image);
        panel.setLookAndFeel (&juceDefault);
        theirs += paintSeconds (panel, image);
    }
    // juceDefault is declared after scene and so is destroyed before it; leaving this to Scene's
    // destructor would be too late.
    panel.setLookAndFeel (nullptr);
    const auto n = (double)state.iterations();
    // Mean microseconds per paint: 0.5 s summed over 1000 iterations gives 500.
    state.counters["ours_us"] = 1.0e6 * ours / n;
    state.counters["juce_us"] = 1.0e6 * theirs / n;
    state.counters["ratio"] = theirs > 0.0 ? ours / theirs : 0.0;
}
BENCHMARK (BM_PanelPaintBesideJuceDefault)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

void BM_BuildAndBindPanelOf30Controls (benchmark::State& state)
{
    qs::test::ParameterTreeHolder holder (layoutFor (1));
    qsCustomLookAndFeel laf;
    qsRandomizationManager manager;
    qsRandomizationController controller{manager};
    for (auto _ : state)
    {
        // Local to the loop body, so each iteration also pays for destroying the panel, while the
        // tree, look and feel, manager and controller are shared by all iterations.
        BenchPanel panel (&laf, 0);
        const auto missing = panel.bind (holder.tree());
        panel.attach (&manager, &controller);
        panel.applyTextBoxStyle();
        benchmark::DoNotOptimize (missing.size());
    }
}
BENCHMARK (BM_BuildAndBindPanelOf30Controls)->Unit (benchmark::kMicrosecond);

std::vector<juce::RangedAudioParameter*> allParameters (Scene& scene)
{
    std::vector<juce::RangedAudioParameter*> parameters;
    for (auto* p : scene.holder.getParameters())
        parameters.push_back (dynamic_cast<juce::RangedAudioParameter*> (p));
    return parameters;
}

// 300 values applied on the message thread: every attachment updates its control at once.
void BM_PresetLoad300OnMessageThread (benchmark::State& state)
{
    Scene scene (10);
    const auto parameters = allParameters (scene);
    int round = 0;
    for (auto _ : state)
    {
        // Alternates 0.75 and 0.25, starting with 0.75, because repeating one value would leave
        // later rounds with nothing to change. These are normalised values, not the parameters'
        // own units.
        const auto value = (++round % 2) == 0 ? 0.25f : 0.75f;
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (value);
    }
    state.counters["controls"] = (double)parameters.size();
}
BENCHMARK (BM_PresetLoad300OnMessageThread)->Unit (benchmark::kMicrosecond);

// 300 values written by another thread: each attachment posts its update, and the message loop
// runs until the last control shows its value.
void BM_PresetLoad300PostedFromAnotherThread (benchmark::State& state)
{
    Scene scene (10);
    const auto parameters = allParameters (scene);
    // Dispatches one message per check and ends when the queue is empty or the limit of 1000 is
    // reached.
    const auto drain = []
    { qs::test::pumpMessagesUntil ([] { return !juce::dispatchNextMessageOnSystemQueue (true); }, 1000); };
    // Clears messages left from building the scene, so the first round doesn't pay for them.
    drain();
    int round = 0, late = 0;
    for (auto _ : state)
    {
        const auto value = (++round % 2) == 0 ? 0.25f : 0.75f;
        std::thread writer (
            [&]
            {
                for (auto* parameter : parameters)
                    parameter->setValueNotifyingHost (value);
            });
        // The message thread waits here, so the updates pile up and are dispatched only after all
        // values are written. Starting and joining the thread is part of the measured time.
        writer.join();
        // Looks at the knobs alone, comparing each with the normalised value mapped to its own
        // range; the tolerance absorbs rounding between float and double.
        const auto arrived = [&]
        {
            for (auto& panel : scene.list)
                for (auto& knob : panel->knobs)
                    if (std::abs (knob.getValue() - knob.proportionOfLengthToValue (value)) > 1.0e-3)
                        return false;
            return true;
        };
        // A round that hits the limit is counted, not aborted. With a nonzero "late", the mean
        // time includes waits that ended without every knob arriving.
        if (!qs::test::pumpMessagesUntil (arrived, 5000))
            ++late;
        // Combo and switch updates may still be queued once the knobs have arrived; dispatching
        // them here keeps their cost in this round and out of the next.
        drain();
    }
    state.counters["late"] = late;
    state.counters["controls"] = (double)parameters.size();
}
BENCHMARK (BM_PresetLoad300PostedFromAnotherThread)->Unit (benchmark::kMicrosecond);
} // namespace
