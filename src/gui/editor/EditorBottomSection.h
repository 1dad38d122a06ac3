#pragma once

#include "gui/editor/BottomSection.h"
#include "gui/panels/PanelTable.h"
#include "gui/visualiser/VisualizerComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qs::gui
{
// The bottom section as the editor hosts it: the panel table's "bottom" row over the whole strip
// (its loopers, limiter and visualiser); while that row is a stand-in, the stand-in and a
// visualiser of its own beside it.
class EditorBottomSection : public juce::Component
{
public:
    explicit EditorBottomSection (const PanelContext& context);
    ~EditorBottomSection() override;

    bool isPopulated() const noexcept { return populated; }
    // Builds the visualiser and attaches the row to the randomisation services; runs once.
    void populate();

    RandomizableEffectComponent* getSectionRow() const noexcept { return section.get(); }
    // The real section, or null while the row is a stand-in.
    BottomSection* getSection() const noexcept;
    VisualizerComponent* getVisualiser() const noexcept;

    void resized() override;

private:
    PanelContext context;
    std::unique_ptr<RandomizableEffectComponent> section;
    std::unique_ptr<VisualizerComponent> visualiser;
    bool populated = false;
    float visualiserScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorBottomSection)
};
} // namespace qs::gui
