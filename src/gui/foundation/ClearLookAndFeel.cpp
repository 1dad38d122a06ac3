#include "gui/foundation/ClearLookAndFeel.h"

namespace qs::gui
{
void clearLookAndFeelRecursively (juce::Component& component)
{
    for (auto* child : component.getChildren())
        clearLookAndFeelRecursively (*child);
    component.setLookAndFeel (nullptr); // sends the change notice when one was set
}
} // namespace qs::gui
