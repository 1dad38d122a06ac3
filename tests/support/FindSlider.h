#pragma once

#include "gui/foundation/qsRandomizableSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qs::test
{
// The slider of that parameter among the component and its children, or null.
inline qsRandomizableSlider* findSlider (juce::Component& root, const juce::String& id)
{
    if (auto* slider = dynamic_cast<qsRandomizableSlider*> (&root);
        slider != nullptr && slider->getParameterId() == id)
        return slider;
    for (auto* child : root.getChildren())
        if (auto* found = findSlider (*child, id))
            return found;
    return nullptr;
}
} // namespace qs::test
