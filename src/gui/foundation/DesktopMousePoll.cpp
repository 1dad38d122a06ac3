#include "gui/foundation/DesktopMousePoll.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::gui
{
namespace
{
// The timer is a private base of the framework's class, reached by the one cast that may name it.
juce::Timer& desktopTimer()
{
    return (juce::Timer&)juce::Desktop::getInstance();
}
} // namespace

void stopDesktopMousePollAtRest()
{
    if (!desktopTimer().isTimerRunning())
        return;
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0 ||
        juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;
    desktopTimer().stopTimer();
}

bool isDesktopMousePollRunning()
{
    return desktopTimer().isTimerRunning();
}
} // namespace qs::gui
