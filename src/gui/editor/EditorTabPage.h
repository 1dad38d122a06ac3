#pragma once

#include "gui/panels/PanelTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace qs::gui
{
// One tab page as the editor hosts it: the panel table's page row ("page-pre", ...) and, while that
// row is the framework's stand-in, the table's panels of the page's group, laid out in rows inside
// it. A real page in the table row replaces both. Built empty; createPanels fills it once.
class EditorTabPage : public juce::Component
{
public:
    EditorTabPage (const PanelContext& context, const char* pageRow, const juce::String& group);
    ~EditorTabPage() override;

    const juce::String& getGroup() const noexcept { return group; }
    bool isPopulated() const noexcept { return populated; }
    // Builds the page's panels and attaches them to the randomisation services; runs once.
    void createPanels();
    // The page's effect panels in page order (the page row itself when it is a real page).
    std::vector<RandomizableEffectComponent*> getPanels() const;
    RandomizableEffectComponent* findPanel (const juce::String& rowName) const;
    RandomizableEffectComponent* getPageRow() const noexcept { return page.get(); }

    void setModulationManager (qs::modulation::qsModulationManager* manager);
    void refreshFromParameters();

    // The height the viewport shows; the page grows below it when its panels need more.
    void setVisibleHeight (int height) { visibleHeight = height; }
    // Lays out again and reports it (the editor recomputes what depends on the panels' bounds).
    void relayout();
    std::function<void()> onLayoutChanged;

    void resized() override;

    // Panels are placed this far apart and from the page's edges, in design pixels.
    static constexpr int gap = 8, titleHeight = 30, inset = 10;

private:
    struct Placed
    {
        const PanelRow* row = nullptr;
        std::unique_ptr<RandomizableEffectComponent> panel;
        float designWidth = 0.0f, designHeight = 0.0f;
    };

    float scale() const;
    int layoutPanels (int width); // returns the bottom of the last row

    PanelContext context;
    juce::String group;
    std::unique_ptr<RandomizableEffectComponent> page;
    std::vector<Placed> panels;
    bool populated = false;
    int visibleHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorTabPage)
};
} // namespace qs::gui
