// The editor window: building it and drawing it once, beside JUCE's generic parameter editor for
// the same processor ("ratio" = ours / JUCE's), and what the open editor costs the message thread
// at rest: the share of each second of wall time spent handling messages (its clocked jobs, the
// art and visualiser feeds, repaints). Run under a display (xvfb-run) to put the windows on the
// desktop; without one they are built and drawn off screen.
#include <benchmark/benchmark.h>

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "processor/QsEffectAudioProcessor.h"

#include "support/MessageLoop.h"

#include <memory>

namespace
{
bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

std::unique_ptr<QsEffectAudioProcessor> makeProcessor()
{
    auto processor = std::make_unique<QsEffectAudioProcessor>();
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    return processor;
}

// Builds the editor, shows it (on the desktop when there is one) and draws it once; returns the
// seconds that took. The lazily set-up pages come with the posted messages of the first moments,
// so those are run too.
template <typename Make> double buildAndShowSeconds (Make make, bool runPostedSetUp)
{
    const auto start = juce::Time::getHighResolutionTicks();
    std::unique_ptr<juce::Component> editor (make());
    if (haveDisplay())
        editor->addToDesktop (0);
    editor->setVisible (true);
    if (runPostedSetUp)
        for (int i = 0; i < 8; ++i)
            juce::dispatchNextMessageOnSystemQueue (true);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, editor->getWidth()),
                       juce::jmax (1, editor->getHeight()), true);
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }
    const auto seconds =
        juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    editor.reset();
    qs::test::pumpMessagesFor (5);
    return seconds;
}

void BM_EditorBuildAndShowBesideGenericEditor (benchmark::State& state)
{
    auto processor = makeProcessor();
    double ours = 0.0, theirs = 0.0;
    for (auto _ : state)
    {
        ours += buildAndShowSeconds ([&] { return new QsEffectAudioProcessorEditor (*processor); }, true);
        theirs +=
            buildAndShowSeconds ([&] { return new juce::GenericAudioProcessorEditor (*processor); }, true);
    }
    const auto n = (double)state.iterations();
    state.counters["ours_ms"] = 1.0e3 * ours / n;
    state.counters["generic_ms"] = 1.0e3 * theirs / n;
    state.counters["ratio"] = theirs > 0.0 ? ours / theirs : 0.0;
}
BENCHMARK (BM_EditorBuildAndShowBesideGenericEditor)->Unit (benchmark::kMillisecond)->Iterations (5);

// The share of one second of wall time that the message thread spends handling messages while the
// open editor is left alone (after its pages have been set up).
template <typename Make> double busyShareAtRest (Make make)
{
    std::unique_ptr<juce::Component> editor (make());
    if (haveDisplay())
        editor->addToDesktop (0);
    editor->setVisible (true);
    qs::test::pumpMessagesFor (500);

    double busy = 0.0;
    const auto start = juce::Time::getHighResolutionTicks();
    const auto end = start + juce::Time::secondsToHighResolutionTicks (1.0);
    while (juce::Time::getHighResolutionTicks() < end)
    {
        const auto before = juce::Time::getHighResolutionTicks();
        if (juce::dispatchNextMessageOnSystemQueue (true))
            busy += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - before);
        else
            juce::Thread::sleep (1);
    }
    const auto wall = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    editor.reset();
    qs::test::pumpMessagesFor (5);
    return busy / wall;
}

void BM_OpenEditorMessageThreadShareAtRest (benchmark::State& state)
{
    auto processor = makeProcessor();
    double ours = 0.0, theirs = 0.0;
    for (auto _ : state)
    {
        ours += busyShareAtRest ([&] { return new QsEffectAudioProcessorEditor (*processor); });
        theirs += busyShareAtRest ([&] { return new juce::GenericAudioProcessorEditor (*processor); });
    }
    const auto n = (double)state.iterations();
    state.counters["ours_ms_per_s"] = 1.0e3 * ours / n;
    state.counters["generic_ms_per_s"] = 1.0e3 * theirs / n;
    state.counters["ratio"] = theirs > 0.0 ? ours / theirs : 0.0;
}
BENCHMARK (BM_OpenEditorMessageThreadShareAtRest)->Unit (benchmark::kMillisecond)->Iterations (2);
} // namespace
