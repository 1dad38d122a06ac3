#pragma once

#include "gui/pages/PanelHostingPage.h"
#include "gui/panels/PanelTable.h"
#include "gui/panels/framework/EffectPresetStrips.h"
#include "gui/panels/framework/RoutingOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class QsEffectAudioProcessor;

namespace qs::gui
{
class EQSelectorComponent;

// The Tone tab: two EQ slots (graphic or parametric), two tone filters, the saturator, the cab
// simulator and the IR loader in one fixed order, four rows, the signal path drawn over them and
// a preset strip in each title bar. Built empty; attach (the editor's first show) builds the
// panels once through the panel table (a row not built yet shows its stand-in).
class ToneTabContent : public PanelHostingPage
{
public:
    // The panels in member order (also the order of getPanelBounds), not the signal order.
    enum Member
    {
        eq1,
        toneFilter1,
        eq2,
        toneFilter2,
        saturator,
        cabinet,
        irLoader,
        memberCount
    };
    static constexpr std::array<const char*, memberCount> memberRows{
        "eq1Graphic", "toneFilter1", "eq2Graphic", "toneFilter2", "saturator", "cabinet", "irLoader"};
    static constexpr int designWidth = 1400, designHeight = 570;

    explicit ToneTabContent (const PanelContext& context);
    ~ToneTabContent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    RandomizableEffectComponent* getPanel (Member member) const { return panels[(size_t)member].get(); }
    std::vector<RandomizableEffectComponent*> getAllPanels() const override;
    // Bounds of the existing panels in member order.
    std::vector<juce::Rectangle<int>> getPanelBounds() const;
    // The overlay's nodes in signal order (empty with fewer than six panels), and its levels:
    // the stage input and one after each node, empty while levels are not shown.
    std::vector<juce::Rectangle<int>> routingNodes() const;
    std::vector<float> routingLevels();

    // The EQ slots' own operations, routed by each slot's mode; slot 1 first.
    void initialiseEqBands();
    void initialiseEqs();
    void randomiseEqs (float amount);
    // The same over any slots (the page passes its two).
    static void initialiseEqBands (const std::vector<EQSelectorComponent*>& slots);
    static void initialiseEqs (const std::vector<EQSelectorComponent*>& slots);
    static void randomiseEqs (const std::vector<EQSelectorComponent*>& slots, float amount);

    RoutingOverlay* getRoutingOverlay() const noexcept { return overlay.get(); }
    EffectPresetStrips* getPresetStrips() const noexcept { return strips.get(); }

protected:
    void buildPanels (QsEffectAudioProcessor& owner) override;

private:
    std::vector<EQSelectorComponent*> eqSlots() const;

    std::array<std::unique_ptr<RandomizableEffectComponent>, memberCount> panels;
    RoutingOverlaySettings routing;
    std::unique_ptr<RoutingOverlay> overlay;
    std::unique_ptr<EffectPresetStrips> strips;

    JUCE_DECLARE_NON_COPYABLE (ToneTabContent)
};
} // namespace qs::gui
