/*
 * Hosts the component made from the panel table's "bottom" row and uses a dynamic_cast to tell
 * whether it is a real BottomSection, which fills the strip, or something else, which gets a
 * separate visualiser beside it. The constructor only creates the row; populate() attaches it,
 * builds that visualiser if needed and lays out again. Until then getVisualiser() returns null for
 * a row that is not a BottomSection.
 */
#include "gui/editor/EditorBottomSection.h"

#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

namespace qs::gui
{
EditorBottomSection::EditorBottomSection (const PanelContext& panelContext) : context (panelContext)
{
    setOpaque (false);
    if (const auto* row = findPanelRow ("bottom"))
        section = row->create (context, *row);
    if (section != nullptr)
        addAndMakeVisible (*section);
}

EditorBottomSection::~EditorBottomSection()
{
    // The visualiser joins its render thread in its destructor.
    clearLookAndFeelRecursively (visualiser.get());
    visualiser.reset();
    clearLookAndFeelRecursively (section.get());
}

BottomSection* EditorBottomSection::getSection() const noexcept
{
    return dynamic_cast<BottomSection*> (section.get());
}

VisualizerComponent* EditorBottomSection::getVisualiser() const noexcept
{
    if (auto* real = getSection())
        return real->getVisualiser();
    return visualiser.get();
}

void EditorBottomSection::populate()
{
    if (populated)
        return;
    populated = true;
    if (section != nullptr)
        section->attach (context.services.randomizationManager, context.services.randomizationController);
    if (getSection() == nullptr)
    {
        visualiser = std::make_unique<VisualizerComponent>();
        addAndMakeVisible (*visualiser);
    }
    // Adding a child leaves these bounds as they were, so without this call the new visualiser
    // would stay at zero size.
    resized();
}

void EditorBottomSection::resized()
{
    if (auto* real = getSection())
    {
        real->setBounds (getLocalBounds());
        return;
    }
    const auto s = context.lookAndFeel != nullptr ? context.lookAndFeel->uiScale : 1.0f;
    const auto g = (int)(10.0f * s);
    auto area = getLocalBounds().reduced (g, (int)(5.0f * s));
    // The visualiser takes the right part; the loopers and the limiter the left (548 at scale 1).
    const auto left = area.removeFromLeft ((int)(548.0f * s));
    if (section != nullptr)
        section->setBounds (left);
    // At scale 1 a strip 1000 wide keeps 980 inside its margins: 548 on the left, a gap of 10 and
    // 422 for the visualiser.
    area.removeFromLeft (g);
    if (visualiser != nullptr)
    {
        visualiser->setBounds (area);
        // The visualiser reads the scale when told its look and feel changed.
        if (s != visualiserScale)
        {
            // The remembered scale starts at 0, so the first layout with a visualiser notifies it
            // too.
            visualiserScale = s;
            visualiser->sendLookAndFeelChange();
        }
    }
}
} // namespace qs::gui
