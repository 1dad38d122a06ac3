/*
 * Collects changes in a queue and hands them as one batch to the first fade, while the second fade
 * runs beside it with nothing to do. The timer polls until both fades are idle, then starts the
 * next batch or stops. If audio stops in between, the same poll completes the transition itself.
 */
#include "processor/ProcessorTransition.h"

namespace qs::core
{
ProcessorTransition::ProcessorTransition (qs::dsp::TransitionFade& first, qs::dsp::TransitionFade& second,
                                          const AudioActivity& audioActivity)
    : fades{&first, &second}, audio (audioActivity)
{
}

ProcessorTransition::~ProcessorTransition()
{
    stopTimer();
}

bool ProcessorTransition::isRunning() const noexcept
{
    return fades[0]->isActive() || fades[1]->isActive();
}

bool ProcessorTransition::start (std::function<void()> change)
{
    queued.push_back (std::move (change));
    if (isRunning())
    {
        startTimer (AudioActivity::pollIntervalMs);
        return false;
    }
    beginQueued();
    return true;
}

void ProcessorTransition::beginQueued()
{
    // The queue is emptied before the fades start, so a change that calls start while it runs is
    // added to the next batch.
    auto changes = std::move (queued);
    queued.clear();
    const bool started = fades[0]->tryStart (
        [changes = std::move (changes)]
        {
            for (const auto& change : changes)
                if (change)
                    change();
        });
    // Callers come here only with both fades idle, which the first fade needs to accept the batch.
    jassert (started);
    juce::ignoreUnused (started);
    fades[1]->tryStart ([] {});

    startTimer (AudioActivity::pollIntervalMs);
    if (!audio.isRunning())
        finishWithoutAudio();
}

void ProcessorTransition::finishWithoutAudio()
{
    // Remembers which fades still owe their change, so that a change already made is not run
    // twice.
    std::array<bool, 2> changePending{};
    audio.runWithAudioKeptOut (
        [&]
        {
            for (size_t i = 0; i < fades.size(); ++i)
                changePending[i] = fades[i]->silenceNow();
        });
    // The changes run as they do with audio: on the message thread, with the output silent.
    for (size_t i = 0; i < fades.size(); ++i)
        if (changePending[i])
            fades[i]->handleAsyncUpdate();
    audio.runWithAudioKeptOut (
        [&]
        {
            for (auto* fade : fades)
                fade->finishNow();
        });
}

void ProcessorTransition::timerCallback()
{
    if (!isRunning())
    {
        if (queued.empty())
            stopTimer();
        else
            beginQueued();
        return;
    }

    if (audio.isRunning())
        return;
    finishWithoutAudio();
    if (!queued.empty())
        beginQueued();
}
} // namespace qs::core
