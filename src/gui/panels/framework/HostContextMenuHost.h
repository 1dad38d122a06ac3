#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qs::gui
{
// Opens the host's context menu for a parameter (its id) at a screen position.
using HostContextMenuCallback = std::function<void (juce::String, juce::Point<int>)>;

// A component that hands the host context-menu callback on to what it holds.
class HostContextMenuHost
{
public:
    virtual ~HostContextMenuHost() = default;
    virtual void setHostContextMenuCallback (HostContextMenuCallback callback) = 0;
};

// Gives a copy of the callback to every host and every randomizable control below the parent, at
// any depth. Nothing for a null parent or an empty callback.
void propagateHostContextMenu (juce::Component* parent, const HostContextMenuCallback& callback);
} // namespace qs::gui
