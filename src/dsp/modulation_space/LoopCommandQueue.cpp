#include "dsp/modulation_space/LoopCommandQueue.h"

#include <juce_events/juce_events.h>

namespace qs::dsp
{
LoopCommandQueue::LoopCommandQueue (std::function<void (int)> runCommand) : run (std::move (runCommand)) {}

bool LoopCommandQueue::onMessageThread() noexcept
{
    // Without a message manager (command line, tests) the calling thread is the only one.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

void LoopCommandQueue::post (int command)
{
    if (onMessageThread())
    {
        runPending(); // those given earlier go first
        run (command);
        return;
    }
    {
        const auto scope = fifo.write (1);
        if (scope.blockSize1 > 0)
            commands[(size_t)scope.startIndex1] = command;
        else if (scope.blockSize2 > 0)
            commands[(size_t)scope.startIndex2] = command;
    } // published before the trigger, so the handler finds it
    trigger.trigger();
}

void LoopCommandQueue::runPending()
{
    while (fifo.getNumReady() > 0)
    {
        int command = 0;
        {
            const auto scope = fifo.read (1);
            command = scope.blockSize1 > 0 ? commands[(size_t)scope.startIndex1]
                                           : commands[(size_t)scope.startIndex2];
        }
        run (command);
    }
}
} // namespace qs::dsp
