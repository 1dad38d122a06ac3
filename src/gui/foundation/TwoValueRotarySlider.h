/*
 * Declares a dial that edits a low and a high value, with an optional middle one, and an
 * attachment that ties such a dial to plugin parameters. The dial keeps its values, ranges, ids
 * and callbacks in public fields, so its owner sets it up directly. Randomisation reads it through
 * the getters and writes through applyLowAndHigh and applyMidValue, which end in the ordinary
 * setters. The attachment holds plain references to the tree and the dial, so both must outlive
 * its use of them.
 */
#pragma once

#include "core/MessageThreadTrigger.h"
#include "modulation/ModulationDisplayTarget.h"
#include "modulation/RandomizableControls.h"
#include "modulation/RandomizationRule.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Forward declarations are enough because this header uses the two classes through pointers alone,
// which keeps their headers out of everything that includes this one.
class qsRandomizationManager;
class qsCustomLookAndFeel;

namespace qs::gui
{
// One dial carrying a low and a high value of a range, optionally a third value: between the two,
// or (linked) a spread around a fixed centre with the low value below and the high value above it.
class TwoValueRotarySlider : public juce::Component,
                             public juce::SettableTooltipClient,
                             public qs::RandomizableRotaryRangeControl,
                             public qs::modulation::ModulationDisplayTarget,
                             private juce::Label::Listener
{
public:
    enum class ValuePart
    {
        none,
        low,
        high,
        mid
    };

    struct ModulationDisplay
    {
        bool hasModulation = false;
        float modulated = 0.0f, reachLow = 0.0f, reachHigh = 0.0f;
    };

    TwoValueRotarySlider();
    ~TwoValueRotarySlider() override;

    void setRange (double newMinimum, double newMaximum, double newInterval, double newSkew);
    void setLowValue (double value, int notify);
    void setHighValue (double value, int notify);
    void setLowAndHighValues (double low, double high, int notify);
    void setMidValue (double value, int notify);
    void enableMid();
    void setLinked (double newCentre, double newMaxSpread);
    void setRanges (juce::NormalisableRange<float> low, juce::NormalisableRange<float> high,
                    juce::NormalisableRange<float> mid);
    void setValueFormatter (std::function<juce::String (double)> formatter);
    void setName (const juce::String& text) override;
    void setParameterId (const juce::String& id);
    void updateRandomizableProperties();
    void setModulationDisplay (ValuePart part, bool hasModulation, float modulated, float reachLow,
                               float reachHigh);
    const ModulationDisplay& getModulationDisplay (ValuePart part) const;
    void setModulationGestures (qs::modulation::OpenModulatorCallback openModulator,
                                qs::modulation::QuickModulationCallback quick) override;
    void setModulationRing (int value, const qs::modulation::RingValues& ring) override;
    void randomise (juce::Random& random, float amount, const qs::RuleFinder& ruleLookup) override;
    double proportionToValue (double proportion) override;
    double randomValueForRule (const qs::RandomizationRule& rule, juce::Random& random) override;

    // The slider's own id is separate from the low, high and mid ids below, so the group as a
    // whole can be addressed apart from its values.
    juce::String getRandomizationId() const override { return parameterId; }
    juce::StringArray getGroupKeys() const override { return groups; }
    // Null until an owner assigns a manager, so callers have to test the result.
    const qsRandomizationManager* getShownManager() const override { return randomizationManager; }
    juce::String getLowId() const override { return lowParameterId; }
    juce::String getHighId() const override { return highParameterId; }
    juce::String getMidId() const override { return midParameterId; }
    double getLowValue() const override { return lowValue; }
    double getHighValue() const override { return highValue; }
    double getDefaultLowValue() const override { return defaultLow; }
    double getDefaultHighValue() const override { return defaultHigh; }
    double getDefaultMidValue() const override { return defaultMid; }
    bool isLinkedMode() const override { return linked; }
    bool hasMidValue() const override { return hasMid; }
    void applyLowAndHigh (double newLow, double newHigh) override
    {
        // Both values go in one call, so there is no moment between two setter calls with one
        // value new and the other old.
        setLowAndHighValues (newLow, newHigh, 3);
    }
    void applyMidValue (double value) override { setMidValue (value, 3); }

    float valueToAngle (double value) const;
    double angleToValue (float angle) const;
    juce::Point<float> ringPoint (float angle) const;
    ValuePart nearestValueAt (juce::Point<float> point) const;
    ValuePart labelAt (juce::Point<int> point) const;
    juce::Rectangle<int> getStripBounds() const;
    juce::Point<float> getDialCentre() const;
    // The strip's text for the current state (empty while an edit label shows).
    juce::String getStripText() const;
    // The value the strip reads while the mouse is over the dial: the one being dragged, or after
    // a drag the one it moved, else the one nearest the mouse.
    ValuePart getShownPart() const noexcept
    {
        // A drag wins over the hover: with low hovered and high being dragged, high is shown. Once
        // draggedValue is back to none, the hovered part is used again.
        return draggedValue != ValuePart::none ? draggedValue : hoveredValue;
    }
    juce::String formatValue (double value, bool isMid) const;

    void startEditing (juce::Label& label, double value);
    void applyLabelStyle();
    juce::Label& getEditLabel (ValuePart part);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Both callbacks start empty, and calling an empty std::function throws, so each call needs a
    // check first.
    std::function<void()> onValuesChange, onMidChange;
    // The starting pair spans the whole default range of 0 to 1 and equals defaultLow and
    // defaultHigh, just as midValue starts equal to defaultMid.
    double lowValue = 0.0, highValue = 1.0;
    double minimum = 0.0, maximum = 1.0;
    double interval = 0.0;
    double skew = 1.0;
    juce::String displayName, suffix;
    int decimals = 1;
    std::function<juce::String (double)> valueFormatter;
    bool hasMid = false;
    double midValue = 1000.0, defaultMid = 1000.0;
    bool linked = false;
    double centre = 0.0, maxSpread = 0.0;
    std::function<juce::String (double)> midValueFormatter;
    juce::String lowName, midName, highName;
    // Off by default. The three ranges are default-constructed until set, which in JUCE means 0 to
    // 1 with no interval and no skew, the same as the shared fields above.
    bool useValueRanges = false;
    juce::NormalisableRange<float> lowRange, highRange, midRange;
    juce::String parameterId;
    juce::StringArray groups;
    // A plain pointer that does not own the manager; whoever sets it must clear it before the
    // manager goes away.
    qsRandomizationManager* randomizationManager = nullptr;
    juce::String lowParameterId, highParameterId, midParameterId;
    bool modulationSupported = true;
    std::function<void (juce::String, juce::String, juce::Rectangle<int>)> modulationEditorCallback;
    std::function<void (juce::String)> modulationToggleCallback;
    std::function<void (juce::String, juce::Point<int>)> hostContextMenuCallback;
    double defaultLow = 0.0, defaultHigh = 1.0;
    ValuePart draggedValue = ValuePart::none;
    // Starts on a real part rather than none, so getShownPart has something to name before the
    // mouse has ever been over the dial.
    ValuePart hoveredValue = ValuePart::low;
    juce::Point<float> lastDragPosition;
    float linkedDragDirection = 1.0f;

    // The span is twice the half, 2 x 2.34 = 4.68; change the two together.
    static constexpr float arcSpan = 4.68f, arcHalf = 2.34f;

private:
    // A skew of 1 is linear, and zero or a negative number is no usable exponent, so both count as
    // inactive: 0.3 gives true, 1.0 and 0 give false.
    bool isSkewActive() const { return skew > 0.0 && skew != 1.0; }
    double clampAndSnap (double x) const;
    double constrainMid (double x) const;
    void finishLowHighChange (bool changed, int notify);
    double currentValueOf (ValuePart part) const;
    void applyValue (ValuePart part, double value);
    // Returns a reference, so each branch must hand back a string that outlives the call, such as
    // a member. nameOf returns by value and may build its text.
    const juce::String& idOf (ValuePart part) const;
    juce::String nameOf (ValuePart part) const;
    qsCustomLookAndFeel* customLookAndFeel() const;
    float scale() const;
    void commitLabel (ValuePart part, const juce::String& text);
    // Empty because the JUCE listener declares it pure virtual. The editorHidden hook below also
    // receives the text editor itself.
    void labelTextChanged (juce::Label*) override {}
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;
    void randomiseNow();

    juce::Label lowLabel, midLabel, highLabel;
    ModulationDisplay lowModulation, highModulation, midModulation;
};

// Binds a two-value slider to two or three parameters; changes from any thread reach the slider on
// the message thread, and the slider writes back with plain setValueNotifyingHost calls.
class TwoValueRotarySliderAttachment : private juce::AudioProcessorParameter::Listener
{
public:
    TwoValueRotarySliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& lowId,
                                    const juce::String& highId, const juce::String& midId,
                                    TwoValueRotarySlider& slider, bool linked);
    ~TwoValueRotarySliderAttachment() override;

    // The mid parameter is left out on purpose of the test: a slider with two values is bound
    // without it, so code that uses mid must check that pointer itself.
    bool isBound() const noexcept { return low != nullptr && high != nullptr; }
    void handleAsyncUpdate();

private:
    // JUCE calls this synchronously on whichever thread changed the parameter, which can be the
    // audio thread, so it must neither block nor touch the slider.
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    static double readParameter (juce::RangedAudioParameter& parameter);
    static void writeParameter (juce::RangedAudioParameter& parameter, double value);

    juce::AudioProcessorValueTreeState& tree;
    TwoValueRotarySlider& slider;
    juce::String lowId, highId, midId;
    // Null means not bound. The parameters belong to the processor and are not deleted here.
    juce::RangedAudioParameter* low = nullptr;
    juce::RangedAudioParameter* high = nullptr;
    juce::RangedAudioParameter* mid = nullptr;
    bool updating = false;
    // Declared last, so it is destroyed first, while the members its work relies on still exist.
    std::unique_ptr<qs::core::MessageThreadTrigger> trigger;
};
} // namespace qs::gui
