#include "processor/ProcessorTransition.h"

namespace qs::core
{
ProcessorTransition::ProcessorTransition (qs::dsp::TransitionFade& first, qs::dsp::TransitionFade& second,
                                          std::function<void (const std::function<void()>&)> keepAudioOut)
    : fades{&first, &second}, runWithAudioKeptOut (std::move (keepAudioOut))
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
        startTimer (pollIntervalMs);
        return false;
    }
    beginQueued();
    return true;
}

void ProcessorTransition::beginQueued()
{
    auto changes = std::move (queued);
    queued.clear();
    const bool started = fades[0]->tryStart (
        [changes = std::move (changes)]
        {
            for (const auto& change : changes)
                if (change)
                    change();
        });
    jassert (started);
    juce::ignoreUnused (started);
    fades[1]->tryStart ([] {});

    const auto running = audioIsRunning();
    blocksSeen = audioBlocks.load (std::memory_order_relaxed);
    lastProgressMs = juce::Time::getMillisecondCounterHiRes();
    stalled = !running;
    startTimer (pollIntervalMs);
    if (!running)
        finishWithoutAudio();
}

bool ProcessorTransition::audioIsRunning() const noexcept
{
    const auto blocks = audioBlocks.load (std::memory_order_relaxed);
    return blocks != 0 && !(stalled && blocks == blocksSeen);
}

void ProcessorTransition::finishWithoutAudio()
{
    std::array<bool, 2> changePending{};
    runWithAudioKeptOut (
        [&]
        {
            for (size_t i = 0; i < fades.size(); ++i)
                changePending[i] = fades[i]->silenceNow();
        });
    // The changes run as they do with audio: on the message thread, with the output silent.
    for (size_t i = 0; i < fades.size(); ++i)
        if (changePending[i])
            fades[i]->handleAsyncUpdate();
    runWithAudioKeptOut (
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

    const auto blocks = audioBlocks.load (std::memory_order_relaxed);
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (blocks != blocksSeen)
    {
        blocksSeen = blocks;
        lastProgressMs = now;
        stalled = false;
        return;
    }
    if (now - lastProgressMs < stallMs)
        return;

    stalled = true;
    finishWithoutAudio();
    if (!queued.empty())
        beginQueued();
}
} // namespace qs::core
