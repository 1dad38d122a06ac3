#pragma once

#include <memory>

namespace qs::bench
{
// What the editor benchmarks do to a window through the X server (no-ops elsewhere).
void unmapWindow (void* nativeHandle);
void mapWindow (void* nativeHandle);

// A mouse on its own connection to the display, moved and pressed through XTest as a user's
// would arrive. Any thread; null when the display or XTest is missing.
class XMouse
{
public:
    static std::unique_ptr<XMouse> open();
    virtual ~XMouse() = default;
    virtual void moveTo (int screenX, int screenY) = 0;
    virtual void press (bool down) = 0;
};
} // namespace qs::bench
