#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qs::platform
{
// The mouse pointer's place on the screen, in the framework's desktop coordinates, asked of the
// window system whenever wanted. On X11 the question goes over a display connection of its own:
// asked over the framework's connection, the answer waits behind the window copies sent just
// before, and the message thread wakes once for each of their completions while it waits. Opened
// at the first question, closed with the object. Message thread.
class PointerPosition
{
public:
    PointerPosition();
    ~PointerPosition();

    juce::Point<float> get();
    // Whether the questions go over the object's own connection (none could be opened: the
    // framework's is used).
    bool hasOwnConnection() const noexcept;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    bool tried = false;
};
} // namespace qs::platform
