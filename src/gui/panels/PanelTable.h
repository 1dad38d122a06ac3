#pragma once

#include "gui/panels/framework/RandomizableEffectComponent.h"
#include "state/EffectIngredients.h"

#include <memory>
#include <span>
#include <string_view>

class qsCustomLookAndFeel;

namespace qs::gui
{
// What a panel is built and bound with: the look and feel and the services of one processor (its
// tree, managers, undo manager and the effects of its chain by place).
struct PanelContext
{
    qsCustomLookAndFeel* lookAndFeel = nullptr;
    qs::core::EffectContext services;
};

struct PanelRow;
using PanelFactory = std::unique_ptr<RandomizableEffectComponent> (*) (const PanelContext&, const PanelRow&);

// One panel of the editor. Rows of chain places carry the place's member name and prefix; the
// panels on no chain place have names of their own.
struct PanelRow
{
    const char* name;
    const char* group;       // the page group: "input", "pre", "tone", "post"; "" for none
    const char* prefix;      // identifier prefix ("" for fixed identifiers)
    const char* ingredients; // the effect ingredient table's row of what it edits; null for none
    // Builds the panel through the first steps of the pages' protocol: construct, group name,
    // attachToState, applyTextBoxStyle. The page calls attach once all its panels exist.
    PanelFactory create;
};

// Every panel, in page order; later issues add rows. Nothing else names the panels one by one.
std::span<const PanelRow> panelRows();
const PanelRow* findPanelRow (std::string_view name);

// Chain places whose effect another place's panel edits: (place, the row that edits it).
std::span<const std::pair<const char*, const char*>> placesSharingAPanel();

// The rows of the pages and the bottom section as wholes; defined with the pages (src/gui/pages),
// which may reach the processor that the panels never see.
std::unique_ptr<RandomizableEffectComponent> makeInputPage (const PanelContext&, const PanelRow&);
std::unique_ptr<RandomizableEffectComponent> makePrePage (const PanelContext&, const PanelRow&);
std::unique_ptr<RandomizableEffectComponent> makePostPage (const PanelContext&, const PanelRow&);
std::unique_ptr<RandomizableEffectComponent> makeTonePage (const PanelContext&, const PanelRow&);
// The strip under the pages (src/gui/editor): loopers, limiter, swap button, meters, visualiser.
std::unique_ptr<RandomizableEffectComponent> makeBottomSection (const PanelContext&, const PanelRow&);

std::unique_ptr<RandomizableEffectComponent> makeStandInPanel (const PanelContext& context,
                                                               const PanelRow& row);

// A panel of class Panel for an effect of class Effect: Panel (look and feel), then
// setGroupName, attachToState (effect or null, tree, prefix) and applyTextBoxStyle.
template <typename Panel, typename Effect>
std::unique_ptr<RandomizableEffectComponent> makeEffectPanel (const PanelContext& context,
                                                              const PanelRow& row)
{
    auto panel = std::make_unique<Panel> (context.lookAndFeel);
    panel->setGroupName (row.group);
    auto* effect =
        context.services.effectAt ? dynamic_cast<Effect*> (context.services.effectAt (row.name)) : nullptr;
    if (context.services.parameters != nullptr)
        panel->attachToState (effect, context.services.parameters, juce::String (row.prefix));
    panel->applyTextBoxStyle();
    return panel;
}
} // namespace qs::gui
