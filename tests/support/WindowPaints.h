#pragma once

// No framework header here: the source needs the X11 parts of it, which are taken in only by the
// first inclusion.
namespace juce
{
class ComponentPeer;
}

namespace qs::test
{
// Paints what the window was asked to paint and tells whether all of it has reached the screen:
// on X11 a picture sent through shared memory is on its way until the server says it is done,
// and a paint asked for meanwhile waits for that. Call it in a wait until it holds.
bool windowPaintsDone (juce::ComponentPeer& peer);

// Whether the program holds nothing it has drawn for the display unsent (X11: its connection's
// output is empty; elsewhere always).
bool windowDrawingSent();
} // namespace qs::test
