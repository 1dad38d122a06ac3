#pragma once

#include "state/SnapshotUndoGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

class qsCustomLookAndFeel;
class qsRandomizationManager;
class qsRandomizationController;

namespace qs
{
class qsCallOutOverlay;
}
namespace qs::modulation
{
class qsModulationManager;
}

namespace qs::gui
{
class qsModulatorModal;

// Opens the modulator window for a parameter in a call-out beside its control, one at a time, with
// the editor veiled behind it; a click outside, Escape, the window's "x" or the application losing
// focus closes it. One per editor; message thread only.
class qsModulationModalHost : public juce::FocusChangeListener
{
public:
    qsModulationModalHost (juce::Component* editor, qsCustomLookAndFeel* lookAndFeel,
                           qs::qsCallOutOverlay* overlay);
    ~qsModulationModalHost() override;

    void attach (juce::AudioProcessorValueTreeState* parameterTree,
                 qs::modulation::qsModulationManager* modulation, qsRandomizationManager* randomisation,
                 qsRandomizationController* controller);
    void openModulator (const juce::String& parameterId, const juce::String& name,
                        juce::Rectangle<int> screenArea);
    void openAtScreenPoint (juce::Point<int> screenPoint);
    void closeAll();
    void globalFocusChanged (juce::Component* focused) override;

    // The ids a window's setup is pushed to: randomizable registered controls, then the further ids.
    juce::StringArray pushTargets (const juce::String& excludedId) const;

    qsModulatorModal* getCurrentWindow() const;
    juce::CallOutBox* getCurrentCallOut() const;

    std::function<void()> onDismissedByFocusLoss;
    std::function<void (const juce::String&, juce::Point<int>)> hostContextMenuCallback;
    // Handed to every modulator window it opens.
    qs::core::SnapshotUndoGuard* undoGuard = nullptr;

private:
    juce::Component* editor;
    qsCustomLookAndFeel* laf;
    qs::qsCallOutOverlay* overlay;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    qs::modulation::qsModulationManager* modulationManager = nullptr;
    qsRandomizationManager* randomisationManager = nullptr;
    qsRandomizationController* randomisationController = nullptr;
    juce::WeakReference<juce::Component> currentCallOut, currentWindow;
    std::vector<juce::WeakReference<juce::Component>> closingCallOuts;
    bool listeningToFocus = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (qsModulationModalHost)
    JUCE_DECLARE_NON_COPYABLE (qsModulationModalHost)
};
} // namespace qs::gui
