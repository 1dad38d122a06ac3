#pragma once

#include "core/ChainOrder.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/pages/PanelHostingPage.h"
#include "gui/panels/PanelTable.h"
#include "gui/panels/framework/EffectPresetStrips.h"
#include "gui/panels/framework/PageOrderCommands.h"
#include "gui/panels/framework/ReorderDragHelper.h"
#include "gui/panels/framework/RoutingOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QsEffectAudioProcessor;

namespace qs::gui
{
// One panel of a page: its panel-table row, its width in design units, the title the page gives
// its frame (null keeps the panel's own) and its row in the effect ingredient table.
struct PagePanel
{
    const char* row;
    int widthUnits;
    const char* title = nullptr;
    const char* tableId = nullptr;
};

// What tells the three reorderable pages apart.
struct ReorderablePageShape
{
    const char* group;   // "input", "pre", "post"
    const char* lockKey; // the order lock's randomisation key
    int count;           // positions of the order word
    std::uint64_t defaultOrder;
    int wordIndex; // 0 input, 1 pre, 2 post word of the chain's order record
    // The ordered panels by slot number.
    std::vector<PagePanel> slots;
    // Rows outside the order, in creation order with the slots: creation lists every row once.
    std::vector<const char*> creationOrder;
    std::vector<const char*> attachOrder;
};

// A tab page whose effects stand in the user's order of one chain stage: the panels come from the
// panel table (a row not built yet shows its stand-in), wrap in rows in the order word's order and
// are reordered by dragging their title bars, by "reorder effects", by "i" and by randomisation.
// Built empty; attach (the editor's first show) builds the panels once.
class ReorderablePage : public PanelHostingPage,
                        public juce::DragAndDropContainer,
                        public juce::DragAndDropTarget
{
public:
    ReorderablePage (const PanelContext& context, ReorderablePageShape shape);
    ~ReorderablePage() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void relayout();
    std::function<void()> onLayoutChanged;
    int minimumHeight = 0;
    // The page width a stand-alone page takes, in design units (the editor sets its own).
    static constexpr int designWidth = 1400;

    // Order.
    std::optional<std::uint64_t> currentOrder() const;
    bool isOrderLocked() const;
    void toggleOrderLock();
    void updateReorderButtonLock();
    void moveEffect (int from, int to);
    void reorderRandomly();
    void resetOrder();

    // Panels.
    RandomizableEffectComponent* panelForSlot (int slot) const;
    RandomizableEffectComponent* findPanel (const juce::String& rowName) const;
    std::vector<RandomizableEffectComponent*> getAllPanels() const override;
    // Panels of the order word's positions (missing panels left out).
    std::vector<juce::Rectangle<int>> orderedBounds() const;
    // The same in the order the panels were last laid out in: the word may have changed since
    // (a snapshot recalled) while the page has not followed it yet.
    std::vector<juce::Rectangle<int>> laidOutBounds() const;

    // Routing overlay: nodes and levels as its providers give them.
    virtual std::vector<juce::Rectangle<int>> routingNodes() const;
    virtual std::vector<float> routingLevels();

    RoutingOverlay* getRoutingOverlay() const noexcept { return overlay.get(); }
    EffectPresetStrips* getPresetStrips() const noexcept { return strips.get(); }
    ReorderDragHelper& getDragHelper() noexcept { return dragHelper; }
    qsTextButton& getReorderButton() noexcept { return reorderButton; }
    qsTextButton& getInitButton() noexcept { return initButton; }
    const ReorderablePageShape& getShape() const noexcept { return shape; }

    void mouseMove (const juce::MouseEvent& e) override { dragHelper.mouseMove (e); }
    void mouseExit (const juce::MouseEvent& e) override { dragHelper.mouseExit (e); }
    void mouseDown (const juce::MouseEvent& e) override { dragHelper.mouseDown (e); }
    void mouseDrag (const juce::MouseEvent& e) override { dragHelper.mouseDrag (e); }
    bool isInterestedInDragSource (const SourceDetails& d) override
    {
        return dragHelper.isInterestedInDragSource (d);
    }
    void itemDragEnter (const SourceDetails& d) override { dragHelper.itemDragEnter (d); }
    void itemDragMove (const SourceDetails& d) override { dragHelper.itemDragMove (d); }
    void itemDragExit (const SourceDetails& d) override { dragHelper.itemDragExit (d); }
    void itemDropped (const SourceDetails& d) override { dragHelper.itemDropped (d); }
    void dragOperationStarted (const SourceDetails& d) override { dragHelper.dragOperationStarted (d); }
    void dragOperationEnded (const SourceDetails& d) override { dragHelper.dragOperationEnded (d); }

protected:
    void buildPanels (QsEffectAudioProcessor& owner) override;

    struct Built
    {
        const char* row = nullptr;
        std::unique_ptr<RandomizableEffectComponent> panel;
    };

    // Where the next panel of the rows goes: x and y, the current row's width and the full one.
    struct Flow
    {
        int x = 0, y = 0, rowWidth = 0, fullRowWidth = 0;
    };
    // Places the panels outside the order before the first ordered one (Input page).
    virtual void placeLeadingPanels (Flow&) {}
    // Places panels after the ordered ones (Post page).
    virtual void placeTrailingPanels (Flow&) {}
    // The next panel of the rows, wrapping when it passes the row's end.
    void placeFlowing (juce::Component& panel, int widthUnits, Flow& flow);
    float levelOf (qs::dsp::EffectBase* target, float running, bool metering) const;
    qs::dsp::EffectBase* effectOfSlot (int slot) const;

    ReorderablePageShape shape;
    std::uint64_t* word = nullptr;
    int hookId = -1;
    std::vector<Built> built;
    std::unique_ptr<PageOrderCommands> commands;
    RoutingOverlaySettings routing;
    std::unique_ptr<EffectPresetStrips> strips;
    std::unique_ptr<RoutingOverlay> overlay;
    ReorderDragHelper dragHelper;
    qsTextButton reorderButton{"reorder effects"}, initButton{"i"};
    bool layingOut = false;
    std::optional<std::uint64_t> laidOutOrder;

    JUCE_DECLARE_NON_COPYABLE (ReorderablePage)
};

// The Input page: voice effects in their order, with the pitch detection, test generator and
// test player panels outside it.
class InputTabContent : public ReorderablePage
{
public:
    explicit InputTabContent (const PanelContext& context);
    std::vector<juce::Rectangle<int>> routingNodes() const override;
    std::vector<float> routingLevels() override;

protected:
    void placeLeadingPanels (Flow&) override;
};

class PreTabContent : public ReorderablePage
{
public:
    explicit PreTabContent (const PanelContext& context);
    std::vector<float> routingLevels() override;
};

// The Post page: its ten effects, then the output panel.
class PostTabContent : public ReorderablePage
{
public:
    explicit PostTabContent (const PanelContext& context);
    std::vector<juce::Rectangle<int>> routingNodes() const override;
    std::vector<float> routingLevels() override;

protected:
    void placeTrailingPanels (Flow&) override;
};
} // namespace qs::gui
