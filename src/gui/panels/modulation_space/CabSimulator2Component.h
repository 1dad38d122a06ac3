#pragma once

#include "gui/foundation/SvgIconButton.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/panels/framework/MeteredEffectPanel.h"
#include "gui/panels/framework/qsExpandablePanelHost.h"

namespace qs::dsp
{
class CabSimulator2;
}

namespace qs::gui
{
class CabSimulator2AdvancedPanel;

// The cabinet simulator's panel on the Tone page (fixed "cab..." identifiers). Its strip changes
// the filters through the simulator's transition fade; the 33 advanced EQ parameters, which have
// no control here, join Randomize and Initialize through a group hook.
class CabSimulator2Component : public MeteredEffectPanel
{
public:
    explicit CabSimulator2Component (qsCustomLookAndFeel* lookAndFeelToUse);
    ~CabSimulator2Component() override;

    // The identifiers are fixed: any prefix given binds "cab" + suffix.
    juce::StringArray attachToState (qs::dsp::CabSimulator2* cabinet,
                                     juce::AudioProcessorValueTreeState* state,
                                     const juce::String& ignoredPrefix = {});

    void randomise() override;
    void refreshFromParameters() override;
    juce::StringArray getRandomisationGroups() const override { return {"global", "cabsim2", "tone"}; }
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    void resized() override;
    void moved() override;

    void toggleAdvancedPanel();
    CabSimulator2AdvancedPanel* getAdvancedPanel() const;
    qs::qsExpandablePanelHost& getAdvancedHost() noexcept { return advancedHost; }

    qsRandomizableSlider hpFreqSlider, hpQSlider;
    qsRandomizableComboBox hpSlopeBox;
    qsRandomizableSlider lpFreqSlider, lpQSlider;
    qsRandomizableComboBox lpSlopeBox;
    qsRandomizableSlider volumeSlider;
    qs::gui::SvgIconButton gearButton{"Advanced EQ settings"};

protected:
    std::vector<ControlRow> getControlTable() override;
    void layoutControls (Scaled scaled) override;

private:
    void randomiseAdvanced (float amount);
    void initialiseAdvanced();

    qs::dsp::CabSimulator2* cabinet = nullptr;
    int groupHookId = 0;
    qs::qsExpandablePanelHost advancedHost;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabSimulator2Component)
};
} // namespace qs::gui
