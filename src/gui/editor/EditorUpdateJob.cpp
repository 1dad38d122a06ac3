#include "gui/editor/EditorUpdateJob.h"

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "processor/QsEffectAudioProcessor.h"
#include "processor/SampleHistory.h"

#include <atomic>
#include <cmath>

namespace qs::gui
{
EditorUpdateJob::EditorUpdateJob (QsEffectAudioProcessorEditor& owner) : editor (owner)
{
    // What it carries over is for the editor's eyes, so it rests while the editor cannot be seen;
    // but an input-level learn, which mutes the output until this job ends it, runs to its end.
    restWhile (
        [this]
        {
            const auto& content = editor.getContent();
            const bool hidden = content.getPeer() != nullptr && qs::core::isHiddenFromView (content) &&
                                !editor.processor.levelLearnActive.load();
            if (hidden)
            {
                editor.desktopTooltip.followMouse (false);
                editor.desktopTooltip.hideTip();
            }
            return hidden;
        });
}

EditorUpdateJob::~EditorUpdateJob()
{
    stopTimer();
}

void EditorUpdateJob::timerCallback()
{
    followStoredScale();
    followChainOrders();
    followInputLearn();
    followTuner();
    feedVisualiser();
    feedArtPage();
    editor.showUndoAvailability();
    editor.desktopTooltip.trackMouse();
}

void EditorUpdateJob::followStoredScale()
{
    auto& settings = editor.processor.instanceSettings;
    const auto stored = settings.uiScaleFactor;
    const auto current = editor.lookAndFeel.uiScale;
    if (!(stored > 0.0f) || std::abs (stored - current) <= 0.001f)
        return;
    editor.setUiScale (stored);
    // A scale the editor did not take is replaced by the one it took, so the next ticks are quiet.
    const auto taken = editor.lookAndFeel.uiScale;
    if (std::abs (taken - stored) > 0.01f)
        settings.uiScaleFactor = taken;
}

void EditorUpdateJob::followChainOrders()
{
    auto& chain = editor.processor.dspChain;
    std::uint64_t* words[] = {&chain.inputChainOrder, &chain.preChainOrder, &chain.postChainOrder};
    const int tabs[] = {QsEffectAudioProcessorEditor::inputTab, QsEffectAudioProcessorEditor::preTab,
                        QsEffectAudioProcessorEditor::postTab};
    for (size_t i = 0; i < 3; ++i)
    {
        const auto word = std::atomic_ref<std::uint64_t> (*words[i]).load (std::memory_order_relaxed);
        if (word == lastOrders[i])
            continue;
        lastOrders[i] = word;
        if (auto* page = editor.getPage (tabs[i]))
            page->relayout();
    }
}

float EditorUpdateJob::learnProgress (juce::int64 counted, double sampleRate)
{
    const auto needed = (juce::int64) (sampleRate * 3.0);
    if (needed <= 0)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, (float)((double)counted / (double)needed));
}

std::optional<float> EditorUpdateJob::learnedGainDb (float peak, float targetDb)
{
    if (!(peak > 0.00001f))
        return std::nullopt;
    const auto measured = juce::jmax (20.0f * std::log10 (peak), -100.0f);
    return juce::jlimit (-48.0f, 48.0f, targetDb - measured);
}

void EditorUpdateJob::followInputLearn()
{
    auto& p = editor.processor;
    const bool learning = p.levelLearnActive.load();
    if (learning || learning != lastLearnState)
    {
        lastLearnState = learning;
        editor.header.setLearnProgress (learning,
                                        learnProgress (p.levelLearnSamples.load(), p.getSampleRate()));
    }
    if (learning && p.levelLearnDone.load())
    {
        // Ends the learn and sets the input gain from the measured peak (none without signal).
        p.applyInputLevelLearn();
        lastLearnState = false;
        editor.header.setLearnProgress (false, 0.0f);
    }
}

void EditorUpdateJob::followTuner()
{
    const auto* enabled = editor.processor.parameters.getRawParameterValue ("tunerEnabled");
    const bool on = enabled != nullptr && enabled->load() > 0.5f;
    const bool showing = editor.isTunerShowing();
    if (on && !showing)
        editor.openTuner();
    else if (!on && showing)
        editor.closeTuner();
    editor.feedTuner();
}

int EditorUpdateJob::samplesNeeded (int leftMode, int rightMode, bool linked, int bufferLength, int fftLength,
                                    bool waveformSync)
{
    const auto need = [&] (int mode)
    {
        switch (mode)
        {
        case 0: // waveform
            return waveformSync ? 3 * bufferLength : bufferLength;
        case 3: // goniometer
        case 4: // correlation
        case 7: // loudness
            return bufferLength;
        default: // spectrum, spectrogram, mid/side, polar
            return fftLength;
        }
    };
    const auto n = linked ? need (leftMode) : juce::jmax (need (leftMode), need (rightMode));
    return juce::jlimit (0, feedLength, n);
}

void EditorUpdateJob::feedVisualiser()
{
    lastFeedCount = 0;
    auto* bottom = editor.getBottomSection();
    auto* visualiser = bottom != nullptr ? bottom->getVisualiser() : nullptr;
    if (visualiser == nullptr || !qs::core::isShownOnScreen (*visualiser))
        return;
    auto& p = editor.processor;
    visualiser->setSampleRate ((float)p.getSampleRate());
    if (visualiser->isPaused())
        return;
    const auto settings = visualiser->getSettings();
    const auto n = samplesNeeded ((int)settings.modes[0], (int)settings.modes[1], settings.linked,
                                  settings.bufferLength, settings.fftLength, settings.waveformSync);
    if (n <= 0)
        return;
    lastFeedCount = feedFromHistory (p.sampleHistory, visualiserPosition, n, buffers[0].data(),
                                     buffers[1].data(), *visualiser);
}

int EditorUpdateJob::feedFromHistory (const qs::core::SampleHistory& history, std::uint64_t& position,
                                      int needed, float* left, float* right, VisualizerComponent& visualiser)
{
    // The views take their newest window from the visualiser's own stream, so only what is new
    // goes into it: its loudness meter then counts every sample once at any view length.
    const auto end = history.getRecordedCount();
    const auto fresh =
        (int)std::min<std::uint64_t> (end >= position ? end - position : end, (std::uint64_t)feedLength);
    position = end;
    // Nothing new: the visualiser's stream takes only new samples, so nothing is copied.
    if (fresh <= 0)
        return 0;
    const int n = juce::jlimit (0, feedLength, juce::jmax (needed, fresh));
    if (n <= 0)
        return 0;
    history.copyEndingAt (end, left, right, n);
    visualiser.pushSamples (left, right, n, fresh);
    return n;
}

void EditorUpdateJob::feedArtPage()
{
    auto* art = editor.getArtPage();
    if (art == nullptr)
        return;
    auto& p = editor.processor;
    art->setLevel (juce::jlimit (0.0f, 1.0f, p.getChainOutputLevel()));
    if (p.getSampleRate() > 1000.0)
        art->setSampleRate (p.getSampleRate());
}
} // namespace qs::gui
