#pragma once

#include "gui/foundation/SvgIconButton.h"

#include <functional>

class qsCustomLookAndFeel;

namespace qs::gui
{
// The gear icon that opens a panel's advanced settings: its picture, colours, tooltip, cursor and
// click. The caller adds and places it.
void setUpAdvancedSettingsButton (SvgIconButton& button, const qsCustomLookAndFeel* lookAndFeel,
                                  std::function<void()> onClick);
} // namespace qs::gui
