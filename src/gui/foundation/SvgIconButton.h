#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qs::gui
{
// A small square button showing one SVG icon recoloured by state: normal, highlighted (hover or
// down) and on; optionally turned upside down instead of recoloured while on.
class SvgIconButton : public juce::Button
{
public:
    explicit SvgIconButton (const juce::String& buttonName);
    ~SvgIconButton() override;

    void setSvg (const juce::String& svgText);
    bool hasIcon() const noexcept { return icon != nullptr; }
    juce::Colour stateColour (bool highlighted, bool down) const;

    void lookAndFeelChanged() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Colour normalColour{0xFFFFFFFF}, highlightColour{0xFFFFA500}, onColour{0xFF00FFFF};
    bool rotateWhenOn = false;

private:
    std::unique_ptr<juce::Drawable> icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SvgIconButton)
};
} // namespace qs::gui
