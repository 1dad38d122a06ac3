#pragma once

#include "gui/panels/PanelTable.h"
#include "gui/panels/framework/RoutingOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class QsEffectAudioProcessor;

namespace qs::gui
{
// A tab page (or the bottom section) that hosts effect panels and reaches the editor as one
// panel. Built empty; attach (the editor's first show) builds the panels once from the context's
// processor, and the editor's modulation manager, refresh and host menu reach every hosted panel.
class PanelHostingPage : public RandomizableEffectComponent
{
public:
    ~PanelHostingPage() override;

    // Builds the panels once for the processor (nothing on a second call).
    void createPanels (QsEffectAudioProcessor& processor);
    bool arePanelsBuilt() const noexcept { return panelsBuilt; }

    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    void setModulationManager (qs::modulation::qsModulationManager* manager) override;
    void refreshFromParameters() override;
    void setHostContextMenuCallback (HostContextMenuCallback callback) override;

    // The hosted panels in the page's own order (missing panels left out).
    virtual std::vector<RandomizableEffectComponent*> getAllPanels() const = 0;

protected:
    PanelHostingPage (const PanelContext& context, const char* group);

    // The page's own building, called once by createPanels with the managers and processor set.
    virtual void buildPanels (QsEffectAudioProcessor& owner) = 0;
    // Drops the look and feel inside every hosted panel; a page's destructor calls it before its
    // panels go.
    void releasePanelLookAndFeels();
    // Design units at the look and feel's scale.
    int units (float designUnits) const;
    // The page's routing overlay in the editor's style, shown on the page, with its providers.
    std::unique_ptr<RoutingOverlay>
    makeRoutingOverlay (const QsEffectAudioProcessor& owner, RoutingOverlaySettings& routing,
                        std::function<std::vector<juce::Rectangle<int>>()> nodes,
                        std::function<std::vector<float>()> levels);

    PanelContext context;
    qsCustomLookAndFeel* laf;
    QsEffectAudioProcessor* processor = nullptr;
    bool panelsBuilt = false;

    JUCE_DECLARE_NON_COPYABLE (PanelHostingPage)
};

// The processor behind a panel context (its tree's processor), or null.
QsEffectAudioProcessor* processorOf (const PanelContext& context);
} // namespace qs::gui
