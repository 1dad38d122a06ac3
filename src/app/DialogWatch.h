#pragma once

#include <juce_events/juce_events.h>

namespace qs::core
{
// Looks for a native file dialog launched on another thread for up to 4 seconds and brings it
// to the front once. Create it with new: it starts at once and deletes itself.
class DialogWatch : public juce::Timer
{
public:
    static constexpr int intervalMs = 20;
    static constexpr int giveUpAfterMs = 4000;

    DialogWatch();
    ~DialogWatch() override;

    void timerCallback() override;

    // Watchers still looking, across the process.
    static int getNumActive();

private:
    int elapsed = 0;

    JUCE_DECLARE_NON_COPYABLE (DialogWatch)
};
} // namespace qs::core
