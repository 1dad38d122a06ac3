#pragma once

namespace qs::gui::transport
{
// The test player's and the snapshot row's icons: SVG drawings in black, 512 x 512, which the
// buttons recolour.
extern const char* const playIcon;
extern const char* const reverseIcon;
extern const char* const recordIcon;
extern const char* const nextIcon;
extern const char* const previousIcon;
} // namespace qs::gui::transport
