#pragma once

#include "modulation/ModulationDisplayTarget.h"
#include "modulation/RandomizableControls.h"
#include "modulation/RandomizationRule.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

class qsRandomizationManager;

namespace qs::gui
{
// Value <-> 0..1 travel of a range with a skew exponent (active when > 0 and not 1).
qs::RandomizationRule::ValueMapping makeSkewMapping (double minimum, double maximum, double skew);

// The UI scale setting's choices 1..6; -1 (factor) and 0 (percent) for any other choice.
float scaleFactorForChoice (int choice);
int scalePercentForChoice (int choice);

// The trailing unit of a typed or shown value: the longest run of letters, '%' and the degree sign.
juce::String trailingUnit (const juce::String& text);

// Sets the component's "randomizable" property from the manager; nothing without a manager or id.
void publishRandomizableFlag (juce::Component& component, const qsRandomizationManager* manager,
                              const juce::String& id);

// The dial cursor every rotary control uses.
juce::MouseCursor makeDialCursor();
} // namespace qs::gui

// A slider that stands for one parameter: right-clicks mark it for randomisation, alt and ctrl clicks
// reach the host menu and the modulation editor, typed values may be arithmetic with units.
class qsRandomizableSlider : public juce::Slider,
                             public qs::RandomizableSliderControl,
                             public qs::modulation::ModulationDisplayTarget
{
public:
    // The modulation manager's gestures become the editor and toggle callbacks.
    void setModulationGestures (qs::modulation::OpenModulatorCallback openModulator,
                                qs::modulation::QuickModulationCallback quick) override
    {
        modulationEditorCallback = std::move (openModulator);
        modulationToggleCallback = std::move (quick);
    }

    qsRandomizableSlider();
    ~qsRandomizableSlider() override;

    void setParameterId (const juce::String& id);
    const juce::String& getParameterId() const noexcept { return parameterId; }
    void setHostContextMenuCallback (std::function<void (juce::String, juce::Point<int>)> callback);
    void updateProperties();
    double randomValueForRule (const qs::RandomizationRule& rule, juce::Random& random) override;

    juce::String getRandomizationId() const override { return parameterId; }
    juce::StringArray getGroupKeys() const override { return groups; }
    const qsRandomizationManager* getShownManager() const override { return randomizationManager; }
    bool isRandomizationSupported() const override { return randomizationSupported; }
    bool isModulationSupported() const override { return modulationSupported; }
    double getDefaultControlValue() const override { return defaultValue; }
    double getCurrentControlValue() const override { return getValue(); }
    double valueAtProportion (double proportion) override { return proportionOfLengthToValue (proportion); }
    void applyControlValue (double value) override { setValue (value, juce::sendNotificationSync); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    double getValueFromText (const juce::String& text) override;

    std::function<void()> modulationFallbackCallback;
    bool modulationSupported = true;
    bool randomizationSupported = true;
    juce::StringArray groups;
    double defaultValue = 0.0;
    qsRandomizationManager* randomizationManager = nullptr;
    std::function<void (juce::String, juce::String, juce::Rectangle<int>)> modulationEditorCallback;
    std::function<void (juce::String)> modulationToggleCallback;
    std::function<void (juce::String, juce::Point<int>)> hostContextMenuCallback;

protected:
    bool hasIdAndManager() const { return randomizationManager != nullptr && parameterId.isNotEmpty(); }
    void repaintTextBoxOrAll();

private:
    void randomizeValue();
    void toggleFlagAt (const juce::MouseEvent& e);

    juce::String parameterId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qsRandomizableSlider)
};
