#include "gui/editor/EditorTabPage.h"

#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/OpenArea.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/pages/ReorderablePage.h"

namespace qs::gui
{
EditorTabPage::EditorTabPage (const PanelContext& panelContext, const char* pageRow,
                              const juce::String& pageGroup)
    : context (panelContext), group (pageGroup)
{
    setOpaque (false);
    setDrawsNothingItself (*this);
    setInterceptsMouseClicks (false, true);
    if (const auto* row = findPanelRow (pageRow))
        page = row->create (context, *row);
    if (page != nullptr)
    {
        page->setInterceptsMouseClicks (false, true);
        addAndMakeVisible (*page);
    }
}

EditorTabPage::~EditorTabPage()
{
    for (auto& placed : panels)
        clearLookAndFeelRecursively (placed.panel.get());
    panels.clear();
    clearLookAndFeelRecursively (page.get());
}

float EditorTabPage::scale() const
{
    return context.lookAndFeel != nullptr ? juce::jmax (0.5f, context.lookAndFeel->uiScale) : 1.0f;
}

void EditorTabPage::createPanels()
{
    if (populated)
        return;
    populated = true;
    // A real page builds its own panels; only the stand-in is filled from the table.
    if (page == nullptr || page->isStandIn())
    {
        const auto s = scale();
        for (const auto& row : panelRows())
        {
            if (group != row.group || juce::String (row.name).startsWith ("page-"))
                continue;
            auto panel = row.create (context, row);
            if (panel == nullptr)
                continue;
            Placed placed;
            placed.row = &row;
            placed.designWidth = (float)panel->getWidth() / s;
            placed.designHeight = (float)panel->getHeight() / s;
            placed.panel = std::move (panel);
            // Sliders rebuild their value boxes in the product's style when they get it.
            placed.panel->setLookAndFeel (context.lookAndFeel);
            addAndMakeVisible (*placed.panel);
            panels.push_back (std::move (placed));
        }
    }
    for (auto* panel : getPanels())
        panel->attach (context.services.randomizationManager, context.services.randomizationController);
    resized();
}

std::vector<RandomizableEffectComponent*> EditorTabPage::getPanels() const
{
    std::vector<RandomizableEffectComponent*> list;
    if (page != nullptr && !page->isStandIn())
    {
        if (populated)
            list.push_back (page.get());
        return list;
    }
    for (const auto& placed : panels)
        list.push_back (placed.panel.get());
    return list;
}

RandomizableEffectComponent* EditorTabPage::findPanel (const juce::String& rowName) const
{
    // A real page finds its own panels.
    if (auto* reorderable = dynamic_cast<const ReorderablePage*> (page.get()))
        return populated ? reorderable->findPanel (rowName) : nullptr;
    for (const auto& placed : panels)
        if (rowName == placed.row->name)
            return placed.panel.get();
    return nullptr;
}

void EditorTabPage::setModulationManager (qs::modulation::qsModulationManager* manager)
{
    for (auto* panel : getPanels())
        panel->setModulationManager (manager);
}

void EditorTabPage::refreshFromParameters()
{
    for (auto* panel : getPanels())
        panel->refreshFromParameters();
}

void EditorTabPage::relayout()
{
    // A real page places its panels by its order word itself; its bounds may not change, so it is
    // laid out here rather than left to a resize.
    if (auto* reorderable = dynamic_cast<ReorderablePage*> (page.get()))
        reorderable->relayout();
    resized();
    if (onLayoutChanged)
        onLayoutChanged();
}

int EditorTabPage::layoutPanels (int width)
{
    const auto s = scale();
    const auto g = (int)(gap * s), left = (int)(inset * s) + g, right = width - (int)(inset * s) - g;
    int x = left, y = (int)(titleHeight * s) + g, rowBottom = y;
    for (auto& placed : panels)
    {
        const auto w = (int)(placed.designWidth * s), h = (int)(placed.designHeight * s);
        if (x > left && x + w > right)
        {
            x = left;
            y = rowBottom + g;
        }
        placed.panel->setBounds (x, y, w, h);
        x += w + g;
        rowBottom = juce::jmax (rowBottom, y + h);
    }
    return rowBottom + g;
}

void EditorTabPage::resized()
{
    const auto contentBottom = layoutPanels (getWidth());
    auto wanted = juce::jmax (visibleHeight, contentBottom);
    // The stand-in's frame lines up with the tab area (10 design pixels in from either side).
    const auto side = (int)(inset * scale());
    if (page != nullptr)
    {
        page->setBounds (side, 0, getWidth() - 2 * side, juce::jmax (getHeight(), wanted));
        // A real page takes the height its panels and buttons need; the viewport scrolls to it.
        wanted = juce::jmax (wanted, page->getBottom());
    }
    // The stand-in's frame spans its panels; a taller page lets the viewport scroll.
    if (visibleHeight > 0 && getHeight() != wanted)
        setSize (getWidth(), wanted);
}
} // namespace qs::gui
