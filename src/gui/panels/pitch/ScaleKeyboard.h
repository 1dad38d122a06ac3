#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class qsCustomLookAndFeel;

namespace qs::gui
{
// One octave of keys, C to B, that shows and edits the notes the voice effects tune to: Key and
// Scale choose a preset set, "Note0" to "Note11" switch single notes on ("On") or off ("Off")
// against it. A click flips a note, a right-click puts it back to "Scale". The owner feeds what to
// show and ring from its tick; the keyboard has no timer.
class ScaleKeyboard : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit ScaleKeyboard (qsCustomLookAndFeel* lookAndFeelToUse);
    ~ScaleKeyboard() override;

    // Binds Key and Scale to the two boxes, which the owner keeps. A pick in a box (with a change
    // notification) resets the note overrides; a value that arrives through the parameter does not.
    void attachToState (juce::AudioProcessorValueTreeState& state, const juce::String& idPrefix,
                        juce::ComboBox& keyBox, juce::ComboBox& scaleBox);
    void detachFromState();
    bool isBound() const noexcept { return tree != nullptr; }

    // shownMask < 0: the active mask of the parameters; ringedNote < 0: no single note;
    // polyMask < 0: the stored poly mask stays.
    void setDisplayState (int shownMask, int ringedNote, int polyMask);
    int getShownMask() const noexcept { return shownMask; }
    int getRingMask() const noexcept { return ringMask; }

    int getScaleMask() const;
    int getActiveMask() const;
    int getNoteOverride (int pitchClass) const;
    int getChoiceValue (const juce::String& name) const;
    void setNoteOverride (int pitchClass, int value);
    void resetNoteOverrides();
    void toggleNote (int pitchClass);

    juce::Rectangle<float> getKeyBounds (int pitchClass) const;
    int getKeyAt (juce::Point<float> point) const;
    float getRingWidth() const;

    static bool isBlackKey (int pitchClass) noexcept;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    std::unique_ptr<juce::ParameterAttachment> makeComboAttachment (const juce::String& name,
                                                                    juce::ComboBox& box);
    float uiScale() const;

    qsCustomLookAndFeel* laf;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::String prefix;
    std::unique_ptr<juce::ParameterAttachment> keyAttachment, scaleAttachment;
    juce::ComboBox* keyCombo = nullptr;
    juce::ComboBox* scaleCombo = nullptr;
    int shownMask = -1;
    int ringMask = -1;
    int polyMask = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleKeyboard)
};
} // namespace qs::gui
