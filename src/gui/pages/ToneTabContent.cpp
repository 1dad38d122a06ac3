/*
 * Builds the Tone page's panels from the panel table, lays them out, wires their preset strips and
 * the signal path overlay, and runs the actions that cover both EQ slots. buildPanels fills the
 * panels array by member index; layout, overlay nodes and EQ actions all read that array, where an
 * entry stays null when no panel was made. Two orders meet here: storage and bounds follow the
 * Member enum, while routingNodes and routingLevels give the signal order, in which the saturator
 * comes before the second EQ. Those two must change together, since the overlay takes its nodes
 * from one and their levels from the other.
 */
#include "gui/pages/ToneTabContent.h"

#include "gui/foundation/OpenArea.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/EqCurveOperations.h"
#include "gui/panels/tone/EQSelectorComponent.h"
#include "processor/EffectContextFromProcessor.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/SettingsManager.h"

#include <cmath>

namespace qs::gui
{
namespace
{
// The cast is checked, so a null panel or one without EqCurveOperations gives null, which the
// callers take as nothing to do.
EqCurveOperations* operationsOf (RandomizableEffectComponent* inner)
{
    return dynamic_cast<EqCurveOperations*> (inner);
}

// The slot's inner panel of the mode, when the slot is built and in that mode.
EqCurveOperations* innerOfMode (EQSelectorComponent* slot, int mode)
{
    // The tests run left to right, so a null slot is never dereferenced and the mode is read only
    // once the slot's panels exist. A slot in the other mode gives null too, which is how an
    // action on graphic curves passes over a slot set to parametric.
    if (slot == nullptr || !slot->panelsCreated() || slot->getMode() != mode)
        return nullptr;
    return operationsOf (mode == 0 ? slot->getGraphicPanel() : slot->getParametricPanel());
}

// A level in dB, held at -100 below (and for what is not a number).
float heldDb (float db)
{
    // NaN and both infinities give -100, as does -130, while -6 stays -6. The finite test is
    // needed because a comparison with NaN is false either way, so jmax alone could let it
    // through.
    return std::isfinite (db) ? juce::jmax (-100.0f, db) : -100.0f;
}
} // namespace

ToneTabContent::ToneTabContent (const PanelContext& contextToUse) : PanelHostingPage (contextToUse, "tone")
{
    // setSize calls resized at once, which returns early here because no panel has been built yet.
    setSize (units ((float)designWidth), units ((float)designHeight));
    setDrawsNothingItself (*this);
}

ToneTabContent::~ToneTabContent()
{
    // The strips and the overlay work on the panels, so they go first. The look-and-feels are
    // released while the panels still exist, and the panels go last, from the IR loader back to
    // eq1.
    strips.reset();
    overlay.reset();
    releasePanelLookAndFeels();
    for (auto member = (int)memberCount; --member >= 0;)
        panels[(size_t)member].reset();
}

void ToneTabContent::buildPanels (QsEffectAudioProcessor& owner)
{
    // A member without a table row, or whose maker returns null, keeps its null entry, so the
    // later panels still land at their own enum index.
    for (size_t member = 0; member < panels.size(); ++member)
    {
        const auto* row = findPanelRow (memberRows[member]);
        if (row == nullptr)
            continue;
        auto panel = row->create (context, *row);
        if (panel == nullptr)
            continue;
        // Set on the panel so that its sliders make their value boxes in the product's style.
        panel->setLookAndFeel (laf);
        // An ID set by the maker is kept; only an empty one is replaced by the row name.
        if (panel->getComponentID().isEmpty())
            panel->setComponentID (row->name);
        addAndMakeVisible (*panel);
        panels[member] = std::move (panel);
    }
    // Attaching is a second pass, so the page's whole set of panels exists before the first one is
    // attached.
    for (auto* panel : getAllPanels())
        panel->attach (randomizationManager, randomizationController);

    const auto table = qs::core::buildEffectIngredientTable (owner);
    strips = std::make_unique<EffectPresetStrips> (laf, qs::core::makeEffectContext (owner), "tormivex2");
    // Ingredient table keys in Member order, because the loop below pairs them with the panels by
    // index. They differ from the row names: the cabinet is row "cabinet" but key "cabSimulator".
    const std::array<const char*, memberCount> tableKeys{
        "eq1", "toneFilter1", "eq2", "toneFilter2", "saturator", "cabSimulator", "irLoader"};
    for (size_t member = 0; member < panels.size(); ++member)
    {
        auto* panel = panels[member].get();
        if (panel == nullptr)
            continue;
        // Stays empty for a panel that is not an EQ slot.
        EffectPresetStrips::AttachMouseListener hook;
        // An EQ slot's title bar lies over its inner panels: the strip listens to both of them.
        if (auto* slot = dynamic_cast<EQSelectorComponent*> (panel))
            hook = [safe = juce::Component::SafePointer<EQSelectorComponent> (slot)] (
                       juce::MouseListener* listener, bool add)
            {
                // The hook can outlive the slot, in which case the safe pointer is null and
                // nothing is left to do. A null listener is refused only when adding.
                if (safe == nullptr || (add && listener == nullptr))
                    return;
                for (auto* inner : {safe->getGraphicPanel(), safe->getParametricPanel()})
                    if (inner != nullptr)
                    {
                        if (add)
                            inner->addMouseListener (listener, false);
                        else
                            inner->removeMouseListener (listener);
                    }
            };
        strips->addPanel (*panel, qs::core::findEffectIngredients (table, tableKeys[member]),
                          std::move (hook), false);
    }

    // The overlay's own start and end markers, as on the other pages (its icon 2 is the end marker).
    const auto self = juce::Component::SafePointer<ToneTabContent> (this);
    // The callbacks read the page's bounds and levels afresh at each call. Once the page is gone,
    // both give empty lists.
    overlay = makeRoutingOverlay (
        owner, routing,
        [self] { return self != nullptr ? self->routingNodes() : std::vector<juce::Rectangle<int>>(); },
        [self] { return self != nullptr ? self->routingLevels() : std::vector<float>(); });
}

std::vector<RandomizableEffectComponent*> ToneTabContent::getAllPanels() const
{
    // Null entries are left out, so a position in this list equals the member's enum value only
    // while no earlier member is missing.
    std::vector<RandomizableEffectComponent*> list;
    for (const auto& panel : panels)
        if (panel != nullptr)
            list.push_back (panel.get());
    return list;
}

void ToneTabContent::resized()
{
    if (!panelsBuilt)
        return;
    const auto k = laf != nullptr ? laf->knobSize : 60.0f;
    // At one pixel per unit, w is 1355 - 20 - 10 - 163 = 1162 and the filters start at 30 + 20 +
    // 1162 = 1212. The four rows then begin at y 10, 160, 305 and 455.
    const int w = units (1355.0f) - units (20.0f) - units (10.0f) - units (163.0f);
    const int filterX = units (30.0f) + units (20.0f) + w;
    const int y2 = units (10.0f) + units (150.0f) + units (145.0f);
    const int y3 = y2 + units (150.0f);
    // Half gaps are 2 units (not 5 units halved) and the cab's margin scales too, so that scale 2
    // doubles scale 1.
    const int cabWidth =
        5 * (units (2.0f) + units (k)) + 2 * (2 * units (5.0f) + units (70.0f)) + units (45.0f);
    // In Member order, as the loop below matches by index. With knobs of 60 at one pixel per unit,
    // the cab is 5 * 62 + 2 * 80 + 45 = 515 wide, so the IR loader starts at 30 + 20 + 515 = 565
    // and is 2 * 82 + 208 = 372 wide.
    const std::array<juce::Rectangle<int>, memberCount> bounds{
        juce::Rectangle<int> (units (30.0f), units (10.0f), w, units (140.0f)),
        juce::Rectangle<int> (filterX, units (10.0f), units (163.0f), units (140.0f)),
        juce::Rectangle<int> (units (30.0f), y2, w, units (140.0f)),
        juce::Rectangle<int> (filterX, y2, units (163.0f), units (140.0f)),
        juce::Rectangle<int> (units (30.0f), units (10.0f) + units (150.0f), units (1355.0f) - units (55.0f),
                              units (135.0f)),
        juce::Rectangle<int> (units (30.0f), y3, cabWidth, units (10.0f) + units (k) + units (35.0f)),
        juce::Rectangle<int> (units (30.0f) + units (20.0f) + cabWidth, y3,
                              2 * (units (3.0f) + units (14.0f) + units (5.0f) + units (k)) + units (6.0f) +
                                  units (200.0f) + units (2.0f),
                              juce::jmax (units (24.0f) + units (3.0f) + units (22.0f), units (k)) +
                                  units (10.0f) + units (35.0f)),
    };
    for (size_t member = 0; member < panels.size(); ++member)
        if (panels[member] != nullptr)
            panels[member]->setBounds (bounds[member]);
    if (overlay != nullptr)
    {
        // Done after the panels have moved, because the overlay's nodes are read from their
        // bounds.
        overlay->setBounds (getLocalBounds());
        overlay->followLayout();
    }
}

std::vector<juce::Rectangle<int>> ToneTabContent::getPanelBounds() const
{
    std::vector<juce::Rectangle<int>> list;
    for (auto* panel : getAllPanels())
        list.push_back (panel->getBounds());
    return list;
}

std::vector<juce::Rectangle<int>> ToneTabContent::routingNodes() const
{
    const auto bounds = getPanelBounds();
    // The fixed indices below need the first six members to be present; only the IR loader at
    // index 6 is optional.
    if (bounds.size() < 6)
        return {};
    // Member order eq1, filter 1, eq2, filter 2, saturator, cab, IR; signal order below.
    std::vector<juce::Rectangle<int>> nodes{bounds[0], bounds[1], bounds[4], bounds[2], bounds[3], bounds[5]};
    if (bounds.size() > 6)
        nodes.push_back (bounds[6]);
    return nodes;
}

std::vector<float> ToneTabContent::routingLevels()
{
    if (processor == nullptr)
        return {};
    const bool on = qs::SettingsManager::getInstance().getDisplaySignalLevels();
    auto& chain = processor->dspChain;
    // The flags are stored before the early return, so switching the display off also clears them.
    // Both EQs of each slot are listed because either can be the one that gives the node's level.
    for (qs::dsp::EffectBase* metered : std::initializer_list<qs::dsp::EffectBase*>{
             &chain.eq1Parametric, &chain.eq2Parametric, &chain.eq1Graphic, &chain.eq2Graphic,
             &chain.toneFilter1, &chain.toneFilter2, &chain.saturator, &chain.cabinet})
        metered->meteringWanted.store (on, std::memory_order_relaxed);
    if (!on)
        return {};

    std::vector<float> levels;
    // Eight values: the stage input, six from follow and one for the IR loader.
    levels.reserve (8);
    float running = heldDb (processor->getPreChainLevelDb());
    levels.push_back (running);
    // running carries the last level forward, so a node with nothing switched on repeats the one
    // before it. With the input at -20, EQ 1 off and filter 1 giving -26, the list starts -20,
    // -20, -26.
    const auto follow = [&running, &levels] (std::initializer_list<qs::dsp::EffectBase*> choices)
    {
        // The first switched-on effect of the node gives its level (the graphic EQ before the parametric).
        for (auto* candidate : choices)
            if (candidate->isEnabled())
            {
                running = heldDb (candidate->getOutputLevelDb());
                break;
            }
        levels.push_back (running);
    };
    follow ({&chain.eq1Graphic, &chain.eq1Parametric});
    follow ({&chain.toneFilter1});
    follow ({&chain.saturator});
    follow ({&chain.eq2Graphic, &chain.eq2Parametric});
    follow ({&chain.toneFilter2});
    follow ({&chain.cabinet});
    levels.push_back (running); // the IR loader has no level of its own
    return levels;
}

std::vector<EQSelectorComponent*> ToneTabContent::eqSlots() const
{
    return {dynamic_cast<EQSelectorComponent*> (getPanel (eq1)),
            dynamic_cast<EQSelectorComponent*> (getPanel (eq2))};
}

void ToneTabContent::initialiseEqBands (const std::vector<EQSelectorComponent*>& slots)
{
    for (auto* slot : slots)
        if (auto* bands = innerOfMode (slot, 1))
            bands->initialiseEq();
}

void ToneTabContent::initialiseEqs (const std::vector<EQSelectorComponent*>& slots)
{
    // Graphic slots are handled before parametric ones. A slot has one mode, so it is initialised
    // by only one of the passes: with slot 1 parametric and slot 2 graphic, slot 2 goes first.
    for (auto* slot : slots)
        if (auto* curve = innerOfMode (slot, 0))
            curve->initialiseEq();
    initialiseEqBands (slots);
}

void ToneTabContent::randomiseEqs (const std::vector<EQSelectorComponent*>& slots, float amount)
{
    for (auto* slot : slots)
        if (auto* curve = innerOfMode (slot, 0))
            curve->randomiseEq (amount);
    for (auto* slot : slots)
        if (auto* bands = innerOfMode (slot, 1))
            bands->randomiseEq (amount);
}

void ToneTabContent::initialiseEqBands()
{
    // A call made before the panels are built is dropped, not kept for later.
    if (panelsBuilt)
        initialiseEqBands (eqSlots());
}

void ToneTabContent::initialiseEqs()
{
    if (panelsBuilt)
        initialiseEqs (eqSlots());
}

void ToneTabContent::randomiseEqs (float amount)
{
    if (panelsBuilt)
        randomiseEqs (eqSlots(), amount);
}
} // namespace qs::gui
