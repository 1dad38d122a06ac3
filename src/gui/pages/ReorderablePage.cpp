/*
 * Shows one stage's effect panels in the order held by a packed 64-bit word in the processor's DSP
 * chain, and lets dragging, two buttons and randomization change that order. A page is described
 * by its shape; buildPanels turns the shape into panels, binds the word and sets up the order
 * commands. A new order is stored in the word by the commands' apply callback, which then runs the
 * layout, and the layout reads the word back. The routing overlay draws from two lists, node
 * rectangles and levels, which each page supplies in signal order.
 */
#include "gui/pages/ReorderablePage.h"

#include "gui/foundation/OpenArea.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"
#include "processor/EffectContextFromProcessor.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/SettingsManager.h"

#include <atomic>
#include <cmath>

namespace qs::gui
{
namespace
{
// Each position takes four bits, with position 0 lowest: the word 0x210 gives slot 0 at position
// 0, slot 1 at position 1 and slot 2 at position 2. The result can be up to 15, so callers pass it
// through panelForSlot, which refuses slots the page lacks.
int fieldOf (std::uint64_t word, int position) noexcept
{
    return (int)((word >> (4 * position)) & 0xFu);
}

// Index 0 is input, 1 is pre and any other value is post. stageOf must keep the same mapping, or a
// page would order one stage and meter another. The pointer leads into the processor, so it is
// good only as long as the processor lives.
std::uint64_t* wordOf (QsEffectAudioProcessor& processor, int index)
{
    auto& chain = processor.dspChain;
    return index == 0 ? &chain.inputChainOrder : index == 1 ? &chain.preChainOrder : &chain.postChainOrder;
}

qs::core::Stage stageOf (int index)
{
    return index == 0 ? qs::core::Stage::input : index == 1 ? qs::core::Stage::pre : qs::core::Stage::post;
}

float toDb (float linear)
{
    // Written as a negated test so that NaN also lands on the floor, along with zero and negative
    // values.
    if (!(linear > 0.0f))
        return -100.0f;
    // A level of 0.5 gives about -6 dB; 0.000001 would give -120 and is raised to -100.
    return juce::jmax (-100.0f, 20.0f * std::log10 (linear));
}

void setFrameTitle (juce::Component& panel, const char* title)
{
    if (title == nullptr)
        return;
    // Only the first group frame among the direct children is renamed. A null title keeps the text
    // the panel chose itself.
    for (auto* child : panel.getChildren())
        if (auto* frame = dynamic_cast<juce::GroupComponent*> (child))
        {
            frame->setText (title);
            return;
        }
}
} // namespace

ReorderablePage::ReorderablePage (const PanelContext& contextToUse, ReorderablePageShape shapeToUse)
    : PanelHostingPage (contextToUse, shapeToUse.group), shape (std::move (shapeToUse)),
      dragHelper (*this, *this, *contextToUse.lookAndFeel)
{
    setDrawsNothingItself (*this);

    ReorderDragHelper::Callbacks callbacks;
    // Dragging stays off until buildPanels has bound the order word.
    callbacks.isEnabled = [this] { return word != nullptr; };
    callbacks.count = [this] { return shape.count; };
    callbacks.itemAt = [this] (int position) -> juce::Component*
    {
        // The position is turned into a slot through the live word on each call, so the helper
        // gets the right panel after every move.
        const auto order = currentOrder();
        return order ? panelForSlot (fieldOf (*order, position)) : nullptr;
    };
    callbacks.handleHeight = [this] (juce::Component&) { return (int)(laf->titleBarHeight * laf->uiScale); };
    callbacks.itemBounds = [this] { return orderedBounds(); };
    callbacks.onMove = [this] (int from, int to) { moveEffect (from, to); };
    callbacks.onContextClick = [this] { toggleOrderLock(); };
    callbacks.cursorTarget = this;
    callbacks.hotArea = [this] (juce::Component& item)
    { return strips != nullptr ? strips->getTitleBarArea (item) : juce::Rectangle<int>(); };
    ReorderDragHelper::Options options;
    options.rightClickAnywhere = true;
    options.ownerClicksOnlyWhileDragging = true;
    options.autoScroll = false;
    options.dropAtShownIndex = true;
    options.repositionEveryMove = true;
    dragHelper.configure (std::move (callbacks), options);
    dragHelper.setContextClickComponent (&reorderButton);

    reorderButton.setTooltip (
        "Click to reorder the effects at random. Drag any effect's title bar to move it. "
        "Right-click to lock the order against randomize.");
    initButton.setTooltip ("Initialize order: puts the effects back in their default order.");
    // The height starts at zero because resized works it out from the rows once the panels exist.
    setSize (units ((float)designWidth), 0);
}

ReorderablePage::~ReorderablePage()
{
    // The hook goes first so the controller no longer holds this page's callbacks; a negative id
    // means there is nothing to remove.
    if (hookId >= 0 && randomizationController != nullptr)
        randomizationController->removeGroupHook (hookId);
    reorderButton.removeMouseListener (this);
    // The strips were given references to the panels, so they go before the panels do.
    strips.reset();
    overlay.reset();
    // Has to run before built is cleared, since it finds the panels through that list. It also
    // cannot wait for the base destructor, where this class's getAllPanels is no longer reachable.
    releasePanelLookAndFeels();
    built.clear();
    dragHelper.getCursorList().restoreAll();
}

// Runs within createPanels while panelsBuilt is still false, so any resize set off in here lays
// nothing out; the layout comes from the final resized call there. Panels must exist before the
// strips, mouse listeners and overlay that refer to them.
void ReorderablePage::buildPanels (QsEffectAudioProcessor& owner)
{
    // Creation order is also the order of getAllPanels and of stacking, as each added child goes
    // on top of the earlier ones.
    for (const auto* name : shape.creationOrder)
    {
        const auto* row = findPanelRow (name);
        // An unknown row, or one that creates nothing, is skipped. Its slot then has no panel and
        // the layout closes the gap.
        if (row == nullptr)
            continue;
        auto panel = row->create (context, *row);
        if (panel == nullptr)
            continue;
        // The panel's own controls made their value boxes with the default look and feel (it had
        // no parent yet); setting the page's on the panel makes each slider make its box again.
        panel->setLookAndFeel (laf);
        panel->setGroupName (shape.group);
        // A panel that brings its own name or id keeps it; the row name is only the fallback.
        if (panel->getName().isEmpty() && panel->getComponentID().isEmpty())
            panel->setComponentID (row->name);
        // Wrapping in juce::String compares the text, not the pointers. Panels outside the slots,
        // such as the output panel, match nothing and keep their title.
        for (const auto& slot : shape.slots)
            if (juce::String (slot.row) == name)
                setFrameTitle (*panel, slot.title);
        addAndMakeVisible (*panel);
        built.push_back ({row->name, std::move (panel)});
    }
    // Attaching is a second pass with its own order, after all panels have been created: the pre
    // page creates pitchShifter third but attaches it last.
    for (const auto* name : shape.attachOrder)
        if (auto* panel = findPanel (name))
            panel->attach (randomizationManager, randomizationController);

    word = wordOf (owner, shape.wordIndex);
    PageOrderCommands::Page page;
    page.count = shape.count;
    page.defaultOrder = shape.defaultOrder;
    page.current = [this] { return currentOrder(); };
    // The word's address and the count are captured by value, so storing an order does not need
    // the page to be alive; only the relayout does, hence the safe pointer. A word that fails the
    // permutation check is not stored, so the layout then shows the order already in place.
    page.apply = [target = word, count = shape.count,
                  self = juce::Component::SafePointer<ReorderablePage> (this)] (std::uint64_t newOrder)
    {
        // The audio thread reads the word without a lock: one 64-bit store.
        if (PackedOrderWords::isPermutation (newOrder, count))
            std::atomic_ref<std::uint64_t> (*target).store (newOrder, std::memory_order_relaxed);
        if (auto* alive = self.getComponent())
            alive->relayout();
    };
    commands = std::make_unique<PageOrderCommands> (owner.parameters, std::move (page));

    // Passing false means the page hears mouse events on the panel itself but not on the controls
    // inside it.
    for (size_t slot = 0; slot < shape.slots.size(); ++slot)
        if (auto* panel = panelForSlot ((int)slot))
            panel->addMouseListener (this, false);

    const auto table = qs::core::buildEffectIngredientTable (owner);
    strips = std::make_unique<EffectPresetStrips> (laf, qs::core::makeEffectContext (owner), "tormivex2");
    // The table id can differ from the row name: pitchCorrection is looked up as autotune and
    // formantShifter as throat.
    for (size_t slot = 0; slot < shape.slots.size(); ++slot)
        if (auto* panel = panelForSlot ((int)slot))
            strips->addPanel (*panel, qs::core::findEffectIngredients (table, shape.slots[slot].tableId), {},
                              true);

    // Added after the panels so that it stacks above them. Unlike addAndMakeVisible, this call
    // leaves the indicator's visibility as it is.
    addChildComponent (dragHelper.getDropIndicator());
    dragHelper.getDropIndicator().colour = laf->fillColour;

    reorderButton.onClick = [this] { reorderRandomly(); };
    initButton.onClick = [this] { resetOrder(); };
    reorderButton.addMouseListener (this, false);
    // A button that already sits in another component stays there, and resized then leaves its
    // bounds alone.
    for (auto* button : {&reorderButton, &initButton})
        if (button->getParentComponent() == nullptr)
            addAndMakeVisible (*button);
    updateReorderButtonLock();

    // The controller may call these after the page has gone, so they hold safe pointers.
    // Randomizing leaves a locked order untouched, while initializing resets it even when locked.
    if (randomizationController != nullptr)
    {
        const auto self = juce::Component::SafePointer<ReorderablePage> (this);
        hookId = randomizationController->addGroupHook (
            {"global", shape.group}, [self] { return self != nullptr && !self->isOrderLocked(); },
            [self] (float)
            {
                if (self != nullptr && self->commands != nullptr && !self->isOrderLocked())
                    self->commands->randomiseWithinTransaction();
            },
            [self]
            {
                if (self != nullptr && self->commands != nullptr)
                    self->commands->initialiseWithinTransaction();
            });
    }

    // The overlay's own start and end markers on every page: its icons 1 and 2 are drawn as the
    // chain's start and end, so swapping them on the Post page would read backwards.
    const auto self = juce::Component::SafePointer<ReorderablePage> (this);
    overlay = makeRoutingOverlay (
        owner, routing,
        [self] { return self != nullptr ? self->routingNodes() : std::vector<juce::Rectangle<int>>(); },
        [self] { return self != nullptr ? self->routingLevels() : std::vector<float>(); });
}

// Returns null for a name that was not built, which callers use to leave out optional panels.
RandomizableEffectComponent* ReorderablePage::findPanel (const juce::String& rowName) const
{
    for (const auto& each : built)
        if (rowName == each.row)
            return each.panel.get();
    return nullptr;
}

// The range check catches order fields beyond the table: a field of 9 on the six-slot pre page
// gives null instead of reading past the slots.
RandomizableEffectComponent* ReorderablePage::panelForSlot (int slot) const
{
    if (slot < 0 || slot >= (int)shape.slots.size())
        return nullptr;
    return findPanel (shape.slots[(size_t)slot].row);
}

std::vector<RandomizableEffectComponent*> ReorderablePage::getAllPanels() const
{
    std::vector<RandomizableEffectComponent*> list;
    for (const auto& each : built)
        list.push_back (each.panel.get());
    return list;
}

// Empty until buildPanels binds the word. The atomic load pairs with the atomic store in the apply
// callback, so a reader sees a whole old or a whole new order.
std::optional<std::uint64_t> ReorderablePage::currentOrder() const
{
    if (word == nullptr)
        return std::nullopt;
    return std::atomic_ref<std::uint64_t> (*word).load (std::memory_order_relaxed);
}

static std::vector<juce::Rectangle<int>> boundsInOrder (const ReorderablePage& page,
                                                        std::optional<std::uint64_t> order)
{
    std::vector<juce::Rectangle<int>> bounds;
    if (!order)
        return bounds;
    // Slots without a panel are skipped, so the list can be shorter than the count.
    for (int p = 0; p < page.getShape().count; ++p)
        if (auto* panel = page.panelForSlot (fieldOf (*order, p)))
            bounds.push_back (panel->getBounds());
    return bounds;
}

// Follows the live word, as the drag helper needs.
std::vector<juce::Rectangle<int>> ReorderablePage::orderedBounds() const
{
    return boundsInOrder (*this, currentOrder());
}

// Uses the order of the last layout, not the live word. If the word changes from A, B to B, A
// before a relayout, this still lists A's rectangle first, matching what is on screen.
std::vector<juce::Rectangle<int>> ReorderablePage::laidOutBounds() const
{
    return boundsInOrder (*this, laidOutOrder);
}

bool ReorderablePage::isOrderLocked() const
{
    // Without a manager the order counts as unlocked.
    return randomizationManager != nullptr && !randomizationManager->isRandomizable (shape.lockKey);
}

void ReorderablePage::toggleOrderLock()
{
    if (randomizationManager == nullptr)
        return;
    randomizationManager->toggleRandomizable (shape.lockKey);
    updateReorderButtonLock();
}

void ReorderablePage::updateReorderButtonLock()
{
    reorderButton.getProperties().set ("randomizable", !isOrderLocked());
    // Setting a property does not redraw a component, so the repaint is needed to show the new
    // state.
    reorderButton.repaint();
}

// Panels are not moved here: the command sets the order and the layout follows from it. Before the
// build there are no commands and the call does nothing, as with the two methods below.
void ReorderablePage::moveEffect (int from, int to)
{
    if (commands != nullptr)
        commands->moveEffect (from, to);
}

void ReorderablePage::reorderRandomly()
{
    if (commands != nullptr)
        commands->reorderEffects();
}

void ReorderablePage::resetOrder()
{
    if (commands != nullptr)
        commands->initializeOrder();
}

void ReorderablePage::relayout()
{
    // Called directly because a new order often leaves the page's size unchanged, and JUCE then
    // would not call resized.
    resized();
    if (onLayoutChanged)
        onLayoutChanged();
}

// Puts a panel at the flow position, or at the start of the next row if it does not fit. At scale
// 1 with a row width of 600, a 163 wide panel at x 30 moves x to 213; a 565 wide one would need
// 213 + 565 - 30 = 748, so it goes to x 30, one row (145) lower.
void ReorderablePage::placeFlowing (juce::Component& panel, int widthUnits, Flow& flow)
{
    const int margin = units (30.0f);
    const int w = units ((float)widthUnits);
    // The first test keeps a panel wider than the row from wrapping again when it already stands
    // at the row's start.
    if (flow.x > margin && flow.x + w - margin > flow.rowWidth)
    {
        flow.x = margin;
        flow.y += units (145.0f);
        // A leading panel may have narrowed the first row; later rows get the full width back.
        flow.rowWidth = flow.fullRowWidth;
    }
    panel.setBounds (flow.x, flow.y, w, units (135.0f));
    flow.x += units (20.0f) + w;
}

void ReorderablePage::resized()
{
    if (laf != nullptr)
        applySectionMetrics (dragHelper.getDropIndicator(), *laf);
    // The second test stops a layout from starting again inside itself when placing children leads
    // back here.
    if (!panelsBuilt || layingOut)
        return;
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    const int margin = units (30.0f);
    Flow flow;
    flow.x = margin;
    flow.y = units (10.0f);
    // Rows are at least 600 units wide: a page 500 wide at scale 1 would leave 440 and still gets
    // 600, so its panels can run past the right edge.
    flow.fullRowWidth = flow.rowWidth = juce::jmax (units (600.0f), getWidth() - 2 * margin);
    placeLeadingPanels (flow);
    // One reading of the word serves the whole pass and is kept for laidOutBounds, so the nodes
    // match the panels as placed.
    laidOutOrder = currentOrder();
    if (const auto order = laidOutOrder)
        for (int p = 0; p < shape.count; ++p)
        {
            const int slot = fieldOf (*order, p);
            if (auto* panel = panelForSlot (slot))
                placeFlowing (*panel, shape.slots[(size_t)slot].widthUnits, flow);
        }
    placeTrailingPanels (flow);

    // The order buttons, while the page shows them, stand at the right end of the last row, or
    // under it when the row is full.
    int bottom = flow.y + units (135.0f);
    if (reorderButton.getParentComponent() == this || initButton.getParentComponent() == this)
    {
        const int h = units (24.0f), wide = units (110.0f), narrow = units (24.0f), gap = units (6.0f);
        const int total = wide + gap + narrow;
        int right = margin + flow.rowWidth;
        int y = flow.y + units (135.0f) - h;
        // At scale 1 with a 600 wide row the buttons need x 490 to 630. A last panel that leaves
        // flow.x at 615 sends them to a line of their own, and the page grows to hold it.
        if (flow.x > margin && flow.x > right - total)
        {
            y = flow.y + units (145.0f);
            right = margin + flow.fullRowWidth;
        }
        if (initButton.getParentComponent() == this)
            initButton.setBounds (right - narrow, y, narrow, h);
        if (reorderButton.getParentComponent() == this)
            reorderButton.setBounds (right - total, y, wide, h);
        bottom = juce::jmax (bottom, y + h);
    }

    const int wanted = juce::jmax (bottom + units (10.0f), minimumHeight > 0 ? minimumHeight : 0);
    if (getHeight() != wanted)
    {
        // setBounds calls resized again at once, so the guard is opened to let that inner pass do
        // the full layout. The width is the same, so it arrives at the same height and does not
        // recurse further; it also places the overlay, which is why this pass returns.
        const juce::ScopedValueSetter<bool> open (layingOut, false);
        setBounds (getX(), getY(), getWidth(), wanted);
        return;
    }
    if (overlay != nullptr)
    {
        overlay->setBounds (getLocalBounds());
        overlay->followLayout();
    }
}

std::vector<juce::Rectangle<int>> ReorderablePage::routingNodes() const
{
    return laidOutBounds();
}

// The slot number must mean the same effect in the shape's table and in the DSP chain's places for
// this stage. Null before the processor is set or when the stage has no such place.
qs::dsp::EffectBase* ReorderablePage::effectOfSlot (int slot) const
{
    if (processor == nullptr)
        return nullptr;
    const auto* place = qs::core::DSPChain::findPlace (stageOf (shape.wordIndex), slot);
    return place != nullptr && place->effect != nullptr ? place->effect (processor->dspChain) : nullptr;
}

float ReorderablePage::levelOf (qs::dsp::EffectBase* target, float running, bool metering) const
{
    if (target == nullptr)
        return running;
    // Stored for both values, so a call with metering off also tells the effect to stop measuring.
    target->meteringWanted.store (metering, std::memory_order_relaxed);
    // A switched-off effect hands on the level it was given: after -12 dB the result is still -12.
    // A reading of -130 from an active one is raised to -100.
    if (metering && target->isEnabled())
        return juce::jmax (-100.0f, target->getOutputLevelDb());
    return running;
}

std::vector<float> ReorderablePage::routingLevels()
{
    return {};
}

//==============================================================================
// Levels of the ordered stage: the level before it, then after each position (a switched-off
// effect passes the level before it on).
static void appendStageLevels (ReorderablePage& page, const std::function<float (int, float, bool)>& levelAt,
                               std::vector<float>& levels, float running, bool on)
{
    const auto order = page.currentOrder();
    for (int p = 0; p < page.getShape().count; ++p)
    {
        // Without a bound word the slots are taken in table order. With metering off the loop
        // still visits each slot, to clear its metering flag, but adds no level.
        const int slot = order ? fieldOf (*order, p) : p;
        running = levelAt (slot, running, on);
        if (on)
            levels.push_back (running);
    }
}

// A slot's index in this list is the number stored in the order word, so moving an entry changes
// what existing orders mean. Each entry gives the panel row, its width in design units, an
// optional frame title and the id used for its preset strip.
PreTabContent::PreTabContent (const PanelContext& contextToUse)
    : ReorderablePage (contextToUse,
                       {"pre",
                        "preChainOrder",
                        6,
                        qs::core::PackedChainOrders::defaultPre,
                        1,
                        {{"preFilter", 163, "filter", "preFilter"},
                         {"preCompressor", 565, "pre compressor", "preCompressor"},
                         {"pitchShifter", 335, nullptr, "pitchShifter"},
                         {"preFlanger", 370, "pre flanger", "preFlanger"},
                         {"prePhaser", 375, "pre phaser", "prePhaser"},
                         {"preWah", 190, "wah", "preWah"}},
                        {"preFilter", "preCompressor", "pitchShifter", "preFlanger", "prePhaser", "preWah"},
                        {"preFilter", "preCompressor", "preFlanger", "prePhaser", "preWah", "pitchShifter"}})
{
}

std::vector<float> PreTabContent::routingLevels()
{
    const bool on = qs::SettingsManager::getInstance().getDisplaySignalLevels();
    std::vector<float> levels;
    if (processor == nullptr)
        return levels;
    float running = on ? processor->getInputChainLevelDb() : -100.0f;
    if (on)
        levels.push_back (running);
    // Runs even when the display is off so that the effects stop metering. When on, the result is
    // seven levels: one before the stage and one after each of the six effects.
    appendStageLevels (
        *this,
        [this] (int slot, float level, bool metering)
        { return levelOf (effectOfSlot (slot), level, metering); },
        levels, running, on);
    return levels;
}

// Eight effects can be reordered. The pitch detection and the two test panels are created too but
// have no slot, so they cannot be dragged and are placed by placeLeadingPanels.
InputTabContent::InputTabContent (const PanelContext& contextToUse)
    : ReorderablePage (
          contextToUse,
          {"input",
           "inputChainOrder",
           8,
           qs::core::PackedChainOrders::defaultInput,
           0,
           {{"inputFilter", 163, "filter", "inputFilter"},
            {"noiseGate", 125, nullptr, "noiseGate"},
            {"breathControl", 370, nullptr, "breathControl"},
            {"pitchCorrection", 490, nullptr, "autotune"},
            {"formantShifter", 205, nullptr, "throat"},
            {"vocoder", 605, nullptr, "vocoder"},
            {"harmonizer", 764, nullptr, "harmonizer"},
            {"deEsser", 493, nullptr, "deEsser"}},
           {"pitchDetection", "inputFilter", "noiseGate", "breathControl", "pitchCorrection",
            "formantShifter", "harmonizer", "vocoder", "deEsser", "testPlayer", "testGenerator"},
           {"pitchDetection", "inputFilter", "noiseGate", "breathControl", "pitchCorrection",
            "formantShifter", "harmonizer", "vocoder", "deEsser", "testPlayer", "testGenerator"}})
{
}

// Pitch detection is pinned to the right end of the first row and must come first, because it
// narrows the row for what follows. At scale 1 with a 1200 wide row it stands at x 919 and leaves
// 869; the generator takes x 30 to 295, and the player fits at x 315.
void InputTabContent::placeLeadingPanels (Flow& flow)
{
    const int margin = units (30.0f);
    if (auto* detection = findPanel ("pitchDetection"))
    {
        detection->setBounds (margin + flow.rowWidth - units (311.0f), units (10.0f), units (311.0f),
                              units (135.0f));
        flow.rowWidth = flow.rowWidth - units (311.0f) - units (20.0f);
    }
    if (auto* generator = findPanel ("testGenerator"))
    {
        generator->setBounds (margin, flow.y, units (265.0f), units (135.0f));
        flow.x = margin + units (265.0f) + units (20.0f);
    }
    if (auto* player = findPanel ("testPlayer"))
        placeFlowing (*player, 440, flow);
}

// The test sources come before the effects, as in the level list. With all panels built this gives
// ten nodes against eleven levels, since the levels begin with the one ahead of the first node.
std::vector<juce::Rectangle<int>> InputTabContent::routingNodes() const
{
    std::vector<juce::Rectangle<int>> nodes;
    for (const auto* name : {"testGenerator", "testPlayer"})
        if (auto* panel = findPanel (name))
            nodes.push_back (panel->getBounds());
    for (const auto& bounds : laidOutBounds())
        nodes.push_back (bounds);
    return nodes;
}

std::vector<float> InputTabContent::routingLevels()
{
    const bool on = qs::SettingsManager::getInstance().getDisplaySignalLevels();
    std::vector<float> levels;
    if (processor == nullptr)
        return levels;
    auto& chain = processor->dspChain;
    // Set outside the test below, so that turning the display off also clears both flags.
    chain.testGenerator.meteringWanted.store (on);
    chain.testPlayer.meteringWanted.store (on);
    float running = -100.0f;
    if (on)
    {
        const auto value = [this] (const char* id)
        { return qs::core::DSPChain::readParameter (&processor->parameters, id, 0.0f); };
        running = toDb (processor->getInputLevel());
        levels.push_back (running);
        // A source that is off repeats the level before it. With the input at -18 dB, the
        // generator off and the player playing at -10, the list starts -18, -18, -10.
        if (value ("testGenEnabled") >= 0.5f && value ("testGenType") >= 0.5f)
            running = chain.testGenerator.getLevelDb();
        levels.push_back (running);
        if (value ("testPlayerEnabled") >= 0.5f && chain.testPlayer.playing.load())
            running = chain.testPlayer.getLevelDb();
        levels.push_back (running);
    }
    appendStageLevels (
        *this,
        [this] (int slot, float level, bool metering)
        { return levelOf (effectOfSlot (slot), level, metering); },
        levels, running, on);
    return levels;
}

// Ten slots of four bits take 40 bits of the word. The output panel is created and attached with
// the others but has no slot, so its place stays fixed.
PostTabContent::PostTabContent (const PanelContext& contextToUse)
    : ReorderablePage (contextToUse, {"post",
                                      "postChainOrder",
                                      10,
                                      qs::core::PackedChainOrders::defaultPost,
                                      2,
                                      {{"postCompressor", 565, "post compressor", "postCompressor"},
                                       {"postFlanger", 370, "post flanger", "postFlanger"},
                                       {"postPhaser", 375, "post phaser", "postPhaser"},
                                       {"postWah", 190, "wah", "postWah"},
                                       {"tremolo", 210, nullptr, "tremolo"},
                                       {"reverb", 433, nullptr, "reverb"},
                                       {"delay", 433, nullptr, "delay"},
                                       {"air", 560, nullptr, "air"},
                                       {"doubler", 485, nullptr, "doubler"},
                                       {"postFilter", 163, "filter", "postFilter"}},
                                      {"postCompressor", "postFlanger", "postPhaser", "postWah", "tremolo",
                                       "reverb", "delay", "air", "doubler", "postFilter", "output"},
                                      {"reverb", "tremolo", "delay", "air", "doubler", "postFilter", "output",
                                       "postCompressor", "postFlanger", "postPhaser", "postWah"}})
{
}

void PostTabContent::placeTrailingPanels (Flow& flow)
{
    // Flows on directly after the last effect, wrapping like any other panel.
    if (auto* output = findPanel ("output"))
        placeFlowing (*output, 205, flow);
}

std::vector<juce::Rectangle<int>> PostTabContent::routingNodes() const
{
    auto nodes = laidOutBounds();
    if (auto* output = findPanel ("output"))
        nodes.push_back (output->getBounds());
    // Eleven is the ten effects plus the output panel. If one is missing, or nothing has been laid
    // out yet, the list is emptied so that no partial chain is given to the overlay.
    if (nodes.size() != 11)
        nodes.clear();
    return nodes;
}

std::vector<float> PostTabContent::routingLevels()
{
    const bool on = qs::SettingsManager::getInstance().getDisplaySignalLevels();
    std::vector<float> levels;
    if (processor == nullptr)
        return levels;
    float running = -100.0f;
    if (on)
    {
        // The level after the tone stage: the pre chain's, followed through the tone effects.
        running = processor->getToneChainLevelDb();
        levels.push_back (running);
    }
    appendStageLevels (
        *this,
        [this] (int slot, float level, bool metering)
        { return levelOf (effectOfSlot (slot), level, metering); },
        levels, running, on);
    // The output stage reports a linear level, so it is converted to match the rest. This is the
    // twelfth value, after the starting level and ten effects, one more than the eleven nodes.
    if (on)
        levels.push_back (toDb (processor->getOutputStage().getOutputLevel()));
    return levels;
}
} // namespace qs::gui
