#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class qsCustomLookAndFeel;

namespace qs::gui
{
// One colour role in the theme editor: "r" random, "i" initial, "f" fix, "inv" invert, a swatch
// that opens the colour call-out, and "+" to pick from the screen. A right click toggles whether
// the editor's random and repair commands may change it.
class ColourRow : public juce::Component
{
public:
    ColourRow (const juce::String& name, juce::Colour startColour, qsCustomLookAndFeel* lookAndFeel);
    ~ColourRow() override;

    void setColour (juce::Colour newColour); // updates the swatch and tells onColourChanged
    juce::Colour getColour() const noexcept { return colour; }
    juce::Colour getInitialColour() const noexcept { return initialColour; }
    void updateSwatch();
    void openCallOut();

    static juce::Colour inverted (juce::Colour c);
    static juce::Colour randomOpaque (juce::Random& random);

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    std::function<void (juce::Colour)> onColourChanged;
    std::function<void()> onFix;
    // Screen picking (launchColourPicker unless a test puts another in); its answer goes through
    // setColour.
    static std::function<void (std::function<void (juce::Colour)>)> pickFromScreen;

    const juce::String name;
    bool randomizable = true;
    juce::Label nameLabel;
    juce::TextButton randomButton{"r"}, initialButton{"i"}, fixButton{"f"}, invertButton{"inv"}, swatch,
        pickButton{"+"};
    juce::Component::SafePointer<juce::CallOutBox> callOut;

private:
    int markThickness() const;
    int restStart() const { return 4 * getHeight() + 14; }

    juce::Colour colour, initialColour;
    qsCustomLookAndFeel* laf;
};
} // namespace qs::gui
