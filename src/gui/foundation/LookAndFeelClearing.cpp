#include "gui/foundation/LookAndFeelClearing.h"

namespace qs::gui
{
void clearLookAndFeelRecursively (juce::Component* component)
{
    if (component == nullptr)
        return;
    // A change notice may add or remove children: walk a copy, and skip the ones that went.
    juce::Array<juce::Component::SafePointer<juce::Component>> children;
    for (auto* child : component->getChildren())
        children.add (child);
    for (auto& child : children)
        clearLookAndFeelRecursively (child.getComponent());
    // Setting null where none was set sends no notice.
    component->setLookAndFeel (nullptr);
}
} // namespace qs::gui
