#pragma once

#include "gui/foundation/LevelMeter.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/PanelLayout.h"
#include "gui/panels/framework/PanelSchemeRules.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

class qsCustomLookAndFeel;

namespace qs::dsp
{
class EffectBase;
}

namespace qs::gui
{
// The scheme that the effect panels with an enable switch, a randomisation
// strip and two level meters share: the frame titled with the default id, the
// switch, the strip whose actions restart the effect's fade, the meters fed on
// every UI-clock tick, the veil while the effect is off, and the group rule
// that keeps the switch out of the panel's own key. A panel adds its control
// table, its layout and its extras.
//
// A panel builds its controls in its constructor and then calls
// finishConstruction; its attachToState calls bindEffect; its destructor calls
// releaseBindings first, so that no attachment outlives the controls it refers
// to.
class MeteredEffectPanel : public RandomizableEffectComponent, public qs::core::ClockedTimer
{
public:
    ~MeteredEffectPanel() override;

    void randomise() override;
    void refreshFromParameters() override;
    juce::StringArray getRandomisationGroups() const override;
    bool isEffectEnabled() const override { return enableButton.getToggleState(); }
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    void applyTextBoxStyle() override;
    const ControlBinding* getControlBinding() const override { return &binding; }

    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // The panel's own key: the prefix, or the default id while the prefix is
    // empty.
    juce::String getGroupKey() const { return scheme::groupKey (prefix, defaultId); }
    const juce::String& getPrefix() const noexcept { return prefix; }
    const juce::String& getDefaultId() const noexcept { return defaultId; }
    qs::dsp::EffectBase* getEffect() const noexcept { return effect; }

    juce::GroupComponent frame;
    qsRandomizableButton enableButton;
    qs::qsRandomizationControlStrip strip;
    qs::qsLevelMeter inputMeter, outputMeter;

protected:
    // The panel is widthUnits by 135 design units at the look and feel's scale.
    MeteredEffectPanel (qsCustomLookAndFeel* lookAndFeelToUse, const juce::String& defaultEffectId,
                        const juce::String& enableTooltip, int widthUnits,
                        const juce::String& initialPrefix = {});

    // The panel's rows after the enable switch, in the order they bind and reset.
    virtual std::vector<ControlRow> getControlTable() = 0;
    // Places the panel's own controls; the frame, switch, strip and meters are
    // placed already.
    virtual void layoutControls (Scaled scaled) = 0;
    // After the meters of a tick with an effect bound: what else the panel shows of its effect.
    virtual void effectTicked() {}

    // Sets up the table's controls (the enable switch first), adds the meters
    // above them, takes the panel's size and starts the clock job.
    void finishConstruction();
    // Releases the old attachments, stores effect, tree and prefix, installs the
    // strip's fade restart and binds the table. Returns the identifiers left
    // unbound (none without a tree).
    juce::StringArray bindEffect (qs::dsp::EffectBase* effectToShow,
                                  juce::AudioProcessorValueTreeState* treeToUse,
                                  const juce::String& newPrefix);
    // Stops the clock job and releases every attachment.
    void releaseBindings();

    qsCustomLookAndFeel* const laf;
    const juce::String defaultId;
    const int widthInUnits;
    juce::String prefix;
    qs::dsp::EffectBase* effect = nullptr;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    ControlBinding binding;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeteredEffectPanel)
};
} // namespace qs::gui
