/*
 * Builds the modal update box and acts on its buttons. showUpdateDialog chooses the address and
 * text and creates a window, which owns a content component that measures its own size. Both
 * buttons, the Escape key and closing the window lead to onDialogButton. It opens the address for
 * button 1 and, for either button, posts the end of the modal state, after which the window is
 * deleted.
 */
#include "core/ProductAddresses.h"
#include "core/UpdateChecker.h"
#include "core/WindowCentring.h"

#include <cmath>

namespace qs::core::UpdateChecker
{
UpdateDialogContent::UpdateDialogContent (const UpdateMessage& message, juce::String target)
    : address (std::move (target))
{
    auto& laf = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto titleFont = laf.getAlertWindowTitleFont();
    const auto messageFont = laf.getAlertWindowMessageFont();

    float widest = titleFont.getStringWidthFloat (message.heading);
    for (const auto& line : juce::StringArray::fromLines (message.message))
        widest = juce::jmax (widest, messageFont.getStringWidthFloat (line));
    // The width follows the longest line, at least 360 and otherwise at most nine tenths of the
    // main display. A widest line of 2000 gives 2006, cut to 1728 on a display 1920 wide; longer
    // lines then wrap.
    textWidth = (int)std::ceil (widest) + 6;
    if (textWidth < 360)
        textWidth = 360;
    else if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        textWidth = juce::jmin (textWidth, (int)(display->userArea.getWidth() * 0.9));

    text.setWordWrap (juce::AttributedString::byWord);
    text.setJustification (juce::Justification::topLeft);
    text.append (message.heading + "\n\n", titleFont, juce::Colours::white);
    text.append (message.message, messageFont, juce::Colours::white);

    juce::TextLayout layout;
    // Laid out at the final width, because wrapping decides the height.
    layout.createLayout (text, (float)textWidth);
    const auto textHeight = (int)std::ceil (layout.getHeight());

    addAndMakeVisible (visitButton);
    addAndMakeVisible (laterButton);
    visitButton.onClick = [this]
    {
        if (onButton)
            onButton (1);
    };
    laterButton.onClick = [this]
    {
        if (onButton)
            onButton (0);
    };
    // The extra 40 makes room for the button row: 28 for the buttons and 12 between them and the
    // text.
    setSize (textWidth + 2 * margin, margin + textHeight + margin + 40);
}

void UpdateDialogContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF424242));
    g.setColour (juce::Colour (0xFF161616));
    g.drawRect (getLocalBounds(), 2);
    text.draw (g, juce::Rectangle<float> ((float)margin, (float)margin, (float)(getWidth() - 2 * margin),
                                          (float)(getHeight() - 2 * margin)));
}

// Places the buttons from the right edge, 10 apart: in a content 392 wide, "Later" starts at 246
// and "Visit Website" at 106.
void UpdateDialogContent::resized()
{
    const int y = getHeight() - margin - buttonHeight;
    laterButton.setBounds (getWidth() - margin - buttonWidth, y, buttonWidth, buttonHeight);
    visitButton.setBounds (getWidth() - margin - 2 * buttonWidth - 10, y, buttonWidth, buttonHeight);
}

UpdateDialogWindow::UpdateDialogWindow (const UpdateMessage& message, const juce::String& address)
    : juce::DialogWindow ({}, juce::Colour (0xFF424242), true, true)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    auto* content = new UpdateDialogContent (message, address);
    // The window owns the content, so the captured this stays valid for as long as the buttons can
    // call it.
    content->onButton = [this, address] (int button) { onDialogButton (this, address, button); };
    // Passing true fits the window to the content's size, so the centring has to come after it.
    setContentOwned (content, true);
    qs::core::centreOnMainDisplay (*this, getWidth(), getHeight());
}

// Closing counts as button 0, the same as "Later", so no address is opened.
void UpdateDialogWindow::closeButtonPressed()
{
    if (auto* content = dynamic_cast<UpdateDialogContent*> (getContentComponent()))
        onDialogButton (this, content->address, 0);
}

bool UpdateDialogWindow::escapeKeyPressed()
{
    closeButtonPressed();
    return true;
}

void showUpdateDialog (const Manifest& manifest, const juce::String& currentVersion,
                       const juce::String& fallbackAddress)
{
    const auto address = chooseWebsiteAddress (manifest.url, fallbackAddress, ProductAddresses::makerHost);
    auto* window = new UpdateDialogWindow (buildUpdateMessage (manifest, currentVersion), address);
    window->setVisible (true);
    // The last argument has the framework delete the window when its modal state ends, so nothing
    // here frees it.
    window->enterModalState (true, nullptr, true);
}

void onDialogButton (juce::Component* dialog, const juce::String& address, int button)
{
    if (button == 1)
        launchAddress (address);
    // Ending the modal state leads to the dialog's deletion, so it waits until the button's own
    // callback has returned. The SafePointer turns null if the dialog is gone by then, as after a
    // second click.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<juce::Component> (dialog)]
        {
            if (safe != nullptr)
                safe->exitModalState (0);
        });
}
} // namespace qs::core::UpdateChecker
