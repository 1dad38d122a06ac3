/*
 * Turns a hyperlink button into a link that also listens for a Ctrl+Alt double click. mouseDown
 * diverts that gesture to the callbacks, while clicked swallows the launch that its first press
 * would otherwise cause. One font is both drawn and measured, so the area that accepts the gesture
 * follows the text.
 */
#include "gui/header/VendorLink.h"

#include "core/UpdateChecker.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

#include <cmath>

namespace qs::gui
{
namespace
{
bool ctrlAndAlt (const juce::ModifierKeys& keys)
{
    return keys.isCtrlDown() && keys.isAltDown();
}
} // namespace

VendorLink::VendorLink (const juce::String& linkText, const juce::URL& target)
    : juce::HyperlinkButton (linkText, target)
{
    // Hands the member's default font to the base class, so drawing and measuring agree before a
    // caller sets another font.
    setLinkFont (linkFont);
}

void VendorLink::setLinkFont (const juce::Font& newFont)
{
    linkFont = newFont;
    setFont (newFont, false, juce::Justification::centred);
}

void VendorLink::clicked()
{
    clicked (juce::ModifierKeys::currentModifiers);
}

void VendorLink::clicked (const juce::ModifierKeys& modifiers)
{
    if (ctrlAndAlt (modifiers))
        return;
    // Through the checked launcher: only https ever reaches the browser.
    qs::core::UpdateChecker::launchAddress (getURL().toString (true));
}

juce::Rectangle<int> VendorLink::getTextArea() const
{
    const int width =
        juce::jmin (getWidth(), (int)std::ceil (linkFont.getStringWidthFloat (getButtonText())));
    const int height = juce::jmin (getHeight(), (int)std::ceil (linkFont.getHeight()));
    return getLocalBounds().withSizeKeepingCentre (width, height);
}

void VendorLink::mouseDown (const juce::MouseEvent& e)
{
    // The base class does not see this press, so it starts no button click. Outside the text the
    // press goes on as an ordinary one.
    if (e.getNumberOfClicks() >= 2 && ctrlAndAlt (e.mods) && getTextArea().contains (e.getPosition()))
    {
        if (e.mods.isRightButtonDown())
        {
            if (onRightGesture)
                onRightGesture();
        }
        else if (e.mods.isLeftButtonDown())
        {
            if (onLeftGesture)
                onLeftGesture();
        }
        return;
    }
    juce::HyperlinkButton::mouseDown (e);
}

void VendorLink::lookAndFeelChanged()
{
    juce::HyperlinkButton::lookAndFeelChanged();
    if (auto* laf = dynamic_cast<qsCustomLookAndFeel*> (&getLookAndFeel()))
        setColour (juce::HyperlinkButton::textColourId, laf->textColour);
}
} // namespace qs::gui
