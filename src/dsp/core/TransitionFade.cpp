/*
 * A state machine shared by two threads: process fades out and queues the change,
 * handleAsyncUpdate runs it and marks it done, and later process calls wait, run the audio-thread
 * action and fade in. tryStart accepts a change only from idle. To complete a transition without
 * ramps the order is silenceNow, handleAsyncUpdate, finishNow.
 */
#include "dsp/core/TransitionFade.h"

namespace qs::dsp
{
TransitionFade::~TransitionFade()
{
    change = nullptr;
    audioThreadAction = nullptr;
    cancelPendingUpdate();
}

bool TransitionFade::tryStart (std::function<void()> newChange)
{
    if (state.load (std::memory_order_acquire) != idle)
        return false;
    change = std::move (newChange);
    state.exchange (fadingOut, std::memory_order_acq_rel);
    return true;
}

void TransitionFade::setAudioThreadAction (std::function<void()> action)
{
    audioThreadAction = std::move (action);
}

void TransitionFade::handleAsyncUpdate()
{
    if (change)
        change();
    state.exchange (changeDone, std::memory_order_acq_rel);
}

bool TransitionFade::silenceNow() noexcept
{
    const auto s = state.load (std::memory_order_acquire);
    if (s != fadingOut && s != silent)
        return false;
    cancelPendingUpdate();
    gain = 0.0f;
    state.exchange (silent, std::memory_order_acq_rel);
    return true;
}

void TransitionFade::finishNow()
{
    const auto s = state.load (std::memory_order_acquire);
    if (s != changeDone && s != waiting && s != fadingIn)
        return;
    if (s != fadingIn && audioThreadAction)
        audioThreadAction();
    gain = 1.0f;
    waitedBlocks = 0;
    state.exchange (idle, std::memory_order_acq_rel);
}

void TransitionFade::process (float* left, int numSamples, float* right) noexcept
{
    int s = state.load (std::memory_order_acquire);
    if (s == idle)
        return;
    // One buffer passed as both channels would otherwise get the gain twice.
    if (right == left)
        right = nullptr;

    if (s == changeDone)
    {
        waitedBlocks = 0;
        state.exchange (waiting, std::memory_order_acq_rel);
    }
    if (s == changeDone || s == waiting)
    {
        // The call that finds changeDone counts 1 and the next counts 2, both silent; the third
        // runs the action and starts the fade-in within its own block.
        if (++waitedBlocks > 2)
        {
            if (audioThreadAction)
                audioThreadAction();
            state.exchange (fadingIn, std::memory_order_acq_rel);
            s = fadingIn;
        }
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (s == fadingOut)
        {
            gain -= step;
            if (gain <= 0.0f)
            {
                gain = 0.0f;
                // Stored before the trigger: if the handler could set changeDone first, this store
                // would overwrite it and the fade would stay silent.
                state.exchange (silent, std::memory_order_acq_rel);
                s = silent;
                changeQueued.trigger();
            }
        }
        else if (s == fadingIn)
        {
            gain += step;
            if (gain >= 1.0f)
            {
                gain = 1.0f;
                state.exchange (idle, std::memory_order_acq_rel);
                // Unity is reached, so the rest of the block passes unchanged.
                break;
            }
        }
        // While the state is silent or waiting the gain rests at 0, so this line mutes the block.
        left[i] *= gain;
        if (right != nullptr)
            right[i] *= gain;
    }
}
} // namespace qs::dsp
