#pragma once

#include "gui/foundation/qsGradientButton.h"
#include "gui/foundation/qsRandomizeScopeSelector.h"
#include "modulation/qsRandomizationManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class qsCustomLookAndFeel;
class qsRandomizationController;

namespace qs::modulation
{
class qsModulationManager;
}

namespace qs
{
// The initialise button, the randomize bar (the press position sets the amount) and the scope
// selector of a panel, the header or the tab row. Acts on its group keys through the controller
// and, for modulation, the modulation manager; its scope is kept per key set in the randomisation
// manager, so strips with the same keys agree after a reload. Message thread only.
class qsRandomizationControlStrip : public juce::Component, public juce::ChangeListener
{
public:
    using Action = std::function<void()>;
    using ActionRunner = std::function<void (Action)>;

    qsRandomizationControlStrip();
    ~qsRandomizationControlStrip() override;

    void setCustomLookAndFeel (qsCustomLookAndFeel* newLookAndFeel);
    // Also takes the controller's modulation manager and listens to its randomisation manager.
    void setController (qsRandomizationController* controller);
    qsRandomizationController* getController() const noexcept { return controller; }
    // Keeps and reads the scope in this manager without a controller (a window's own strips).
    void setScopeStore (qsRandomizationManager* store);
    // Nothing for the list already held; otherwise refreshScope (false).
    void setGroupKeys (const juce::StringArray& keys);
    // The group keys joined with "|": where the manager keeps this strip's scope.
    juce::String getScopeKey() const { return groupKeys.joinIntoString ("|"); }

    // Shows the scope without the selector's change callback and stores it for the key.
    void setScope (int scope);
    int getScope() const noexcept { return selector.getScope(); }
    // Reads the stored scope of the key (the default scope, or the shown one, when absent).
    void refreshScope (bool useDefault = false);
    void updateResetTooltip();

    // Receives every action instead of the strip running it; it decides whether and when to run it.
    void setActionRunner (ActionRunner runner) { actionRunner = std::move (runner); }
    // Called at the end of a Randomize or Initialize that includes parameter values, while its
    // transaction is still open.
    void setOnRandomised (std::function<void (float)> callback) { onRandomised = std::move (callback); }
    void setOnInitialised (std::function<void()> callback) { onInitialised = std::move (callback); }

    void initializeClicked();
    void randomizeClicked (float amount);

    int getPreferredWidth() const;
    int getPreferredHeight() const;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // Set directly by owners; call refreshScope after changing the keys this way.
    juce::StringArray groupKeys;
    qs::RandomizeScope defaultScope = qs::RandomizeScope::ParameterValues;
    // Minimum width of the randomize bar in unscaled pixels; 0 or less means 40.
    int barWidth = 0;
    // Initialise button, randomize bar and selector one above the other.
    bool stacked = false;
    // One square for a slot too narrow for the whole strip: the randomize bar alone, captioned "r" (its scope
    // stays as set); the initialise button and the selector are hidden.
    bool compact = false;
    qs::modulation::qsModulationManager* modulationManager = nullptr;

    juce::TextButton initButton{"i"};
    qsGradientButton randomizeBar{"rnd"};
    qsRandomizeScopeSelector selector;

private:
    struct Metrics
    {
        int row, gap, inset, barMinimum;
    };
    Metrics metrics() const;
    void runOrHand (Action action);
    void runInitialize (bool values, bool modulation);
    void runRandomize (bool values, bool modulation, float amount);
    void randomizeModulationFor (const juce::String& id, float amount);
    void listenTo (qsRandomizationManager* newManager);

    qsCustomLookAndFeel* laf = nullptr;
    qsRandomizationManager* manager = nullptr;
    qsRandomizationController* controller = nullptr;
    std::function<void (float)> onRandomised;
    std::function<void()> onInitialised;
    ActionRunner actionRunner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qsRandomizationControlStrip)
};
} // namespace qs
