#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qs::gui
{
// The maker's link in the header. A click opens the maker's site, except with Ctrl and Alt held;
// a double click with Ctrl and Alt on the drawn text calls onRightGesture (right button) or
// onLeftGesture (left button).
class VendorLink : public juce::HyperlinkButton
{
public:
    VendorLink (const juce::String& linkText, const juce::URL& target);

    void clicked() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;

    // Where the text is drawn, centred in the button.
    juce::Rectangle<int> getTextArea() const;
    void setLinkFont (const juce::Font& newFont);

    std::function<void()> onRightGesture, onLeftGesture;

private:
    void clicked (const juce::ModifierKeys& modifiers) override;
    juce::Font linkFont{14.0f};
};
} // namespace qs::gui
