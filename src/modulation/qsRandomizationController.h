#pragma once

#include "modulation/RandomizableControls.h"
#include "modulation/qsRandomizationManager.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace qs::modulation
{
class ModulatableControlRegistry;
}

// Randomize and Initialize over the randomizable controls of one processor. Controls change through
// their own parameter attachments; the controller names and bounds the undo transaction of each
// action and keeps the controls' "randomizable" and "modRandomizable" properties in step with the
// manager. Message thread only.
class qsRandomizationController : public juce::ChangeListener
{
public:
    // An item that is not a control, randomised and initialised with the controls of its groups.
    struct CustomEntry
    {
        int id = 0;
        juce::StringArray groups;
        std::function<bool()> isActive;
        std::function<void (float)> randomise;
        std::function<void()> initialise;
    };

    // One user action: every change inside the outermost transaction lands in one undo step with
    // its name; nested ones neither rename nor close it.
    class ScopedTransaction
    {
    public:
        ScopedTransaction (qsRandomizationController* controller, const juce::String& name,
                           bool includesModulation = true);
        ~ScopedTransaction();

    private:
        qsRandomizationController* controller;
        juce::String name;
        bool outermost = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedTransaction)
    };

    explicit qsRandomizationController (qsRandomizationManager& managerToUse);
    ~qsRandomizationController() override;

    // Also registers there every known slider that is modulatable and has an id, and every
    // two-value slider with a low or high id.
    void setModulationManager (qs::modulation::ModulatableControlRegistry* manager);
    qs::modulation::ModulatableControlRegistry* getModulationManager() const { return modulationManager; }
    qsRandomizationManager& getManager() const { return manager; }

    // Null and already registered controls are ignored.
    void registerSlider (juce::Component* slider);
    void registerButton (juce::Component* button);
    void registerComboBox (juce::Component* comboBox);
    void registerTwoValueSlider (juce::Component* slider);
    void registerHorizontalTwoValueSlider (juce::Component* slider);

    int addGroupHook (const juce::StringArray& groups, std::function<bool()> isActive,
                      std::function<void (float)> randomise, std::function<void()> initialise);
    void removeGroupHook (int hookId);

    // amount: 0 subtle to 1 full.
    void randomize (const juce::StringArray& groupKeys, float amount);
    void initialize (const juce::StringArray& groupKeys);

    // Identifiers randomisation may change: of the registered controls whose switches allow it,
    // then the extra identifiers the manager marks randomizable; each once.
    juce::StringArray collectRandomizableParameterIds() const;
    juce::StringArray extraParameterIds;

    // Identifiers of the matching modulatable controls, without duplicates or empty entries.
    juce::StringArray collectParameterIds (const juce::StringArray& groupKeys, bool modulationOnly) const;

    int getTransactionDepth() const { return depth; }
    bool transactionIncludesModulation() const { return includesModulation; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::UndoManager* undoManager = nullptr;
    // Called when an outermost action opens and when an action ends.
    std::function<void()> onActionBoundary;
    // Parameters randomised in a pass of their own, before all others.
    juce::StringArray firstPassIds;
    // When set, every pass draws from this seed instead of a random one, so runs repeat.
    std::optional<juce::int64> fixedSeed;

private:
    using ControlList = std::vector<juce::WeakReference<juce::Component>>;
    enum class PassFilter
    {
        all,
        firstPassOnly,
        othersOnly
    };

    void runPass (const juce::StringArray& groupKeys, float amount, PassFilter filter);
    bool openActionIfOutermost (const juce::String& name);
    void closeAction (const juce::String& openedName);
    void removeDeadReferences();
    bool passesFilter (PassFilter filter, bool firstPass) const;
    bool isFirstPassId (const juce::String& id) const;
    const qs::RandomizationRule* findRule (const juce::String& id) const;

    qsRandomizationManager& manager;
    qs::modulation::ModulatableControlRegistry* modulationManager = nullptr;
    int depth = 0;
    bool includesModulation = true;
    ControlList sliders, buttons, comboBoxes, rotarySliders, horizontalSliders;
    std::vector<CustomEntry> customEntries;
    int nextHookId = 1;

    JUCE_DECLARE_NON_COPYABLE (qsRandomizationController)
};
