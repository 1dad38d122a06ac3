/*
 * Paints the about box and runs the manual update check behind its single button. checkForUpdates
 * locks the button and starts an asynchronous request; the answer comes back through
 * onUpdateCheckResult, which unlocks the button and then turns the result into an alert, the
 * update dialog or silence. Painting and layout both scale by the look and feel's uiScale, and
 * fall back to fixed colours and scale 1 when there is none.
 */
#include "gui/header/qsAbout.h"

#include "core/ProductAddresses.h"
#include "gui/foundation/DialogSeam.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

namespace uc = qs::core::UpdateChecker;
using qs::core::ProductAddresses;

namespace
{
void tell (juce::MessageBoxIconType icon, const juce::String& message)
{
    qs::gui::AlertRequest request;
    request.icon = icon;
    request.title = "Check for Updates";
    request.message = message;
    qs::gui::getDialogSeam().showAlert (request, nullptr);
}
} // namespace

qsAbout::qsAbout (qsCustomLookAndFeel* l) : updateAddress (ProductAddresses::latestVersionDocument), laf (l)
{
    checkButton.setTooltip ("Check if a newer version is available");
    checkButton.onClick = [this] { checkForUpdates(); };
    addAndMakeVisible (checkButton);
}

qsAbout::~qsAbout() = default;

void qsAbout::checkForUpdates()
{
    // A disabled button cannot start a second check while one is running. onUpdateCheckResult
    // enables it again before it looks at the result, so every outcome restores it.
    checkButton.setEnabled (false);
    checkButton.setButtonText ("Checking...");
    // The box may be deleted before the answer arrives. The safe pointer then reads as null and
    // the answer is dropped.
    juce::Component::SafePointer<qsAbout> safe (this);
    uc::checkAsync (
        ProductAddresses::currentVersionText, updateAddress, true,
        [safe] (uc::Result result, uc::Manifest manifest)
        {
            if (safe != nullptr)
                safe->onUpdateCheckResult (result, manifest);
        },
        fetchRules);
}

void qsAbout::onUpdateCheckResult (uc::Result result, const uc::Manifest& manifest)
{
    checkButton.setEnabled (true);
    checkButton.setButtonText ("Check for Updates");
    const juce::String current = ProductAddresses::currentVersionText;
    switch (result)
    {
    case uc::Result::upToDate:
        tell (juce::MessageBoxIconType::InfoIcon,
              "You have the latest version installed (" + uc::displayVersion (current) + ").");
        break;
    case uc::Result::updateAvailable:
        uc::showUpdateDialog (manifest, current, ProductAddresses::productPage);
        break;
    case uc::Result::localIsNewer:
        tell (juce::MessageBoxIconType::InfoIcon,
              "You are living in the future! (" + uc::displayVersion (current) + " > " +
                  uc::displayVersion (uc::latestVersionText (manifest)) + ")");
        break;
    case uc::Result::couldNotConnect:
        tell (juce::MessageBoxIconType::WarningIcon,
              "Could not connect to the update server.\nPlease check your internet connection.");
        break;
    case uc::Result::notStarted:
        break;
    }
}

void qsAbout::paint (juce::Graphics& g)
{
    const float s = laf != nullptr ? laf->uiScale : 1.0f;
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (laf != nullptr ? laf->backgroundColour : juce::Colour (0xFF444444));
    // The radius is capped at half the height, 200 for the natural height of 400. Without a look
    // and feel the corners are square.
    const float radius = laf != nullptr ? juce::jmin (laf->getCornerRadius(), bounds.getHeight() / 2) : 0.0f;
    g.fillRoundedRectangle (bounds, radius);
    if (laf != nullptr)
    {
        g.setColour (laf->outlineColour);
        laf->drawPanelWithOutline (g, bounds, juce::jmax (1.0f, s * laf->outlineWidth));
    }

    const auto text = laf != nullptr ? laf->textColour : juce::Colour (0xFFBBBBBB);
    const auto font = [this] (float height)
    { return laf != nullptr ? laf->getFontWithHeight (height) : juce::Font (height); };
    // Each removeFromTop moves the next text down. At scale 1 and the natural size the area starts
    // at y 24, and the steps of 20, 48, 26, 22, 20 and 80 end the text at y 240, clear of the
    // button at y 346.
    auto area = getLocalBounds().reduced ((int)(24 * s));
    area.removeFromTop ((int)(20 * s));
    g.setColour (laf != nullptr ? laf->fillColour : juce::Colour (0xFFE76942));
    g.setFont (font (36.0f * s));
    g.drawText ("tormivex2", area.removeFromTop ((int)(48 * s)), juce::Justification::centred, false);
    g.setColour (text);
    g.setFont (font (16.0f * s));
    g.drawText ("Version " + uc::displayVersion (ProductAddresses::currentVersionText),
                area.removeFromTop ((int)(26 * s)), juce::Justification::centred, false);
    g.setFont (font (14.0f * s));
    g.drawText (juce::String ("by ") + ProductAddresses::makerName, area.removeFromTop ((int)(22 * s)),
                juce::Justification::centred, false);
    area.removeFromTop ((int)(20 * s));
    g.drawFittedText (
        "A real-time multi-effect processor for voice and instruments:\nabout thirty effects in a "
        "chain you arrange, modulation,\nrandomisation, snapshots and presets.",
        area.removeFromTop ((int)(80 * s)), juce::Justification::centred, 4, 1.0f);
}

void qsAbout::resized()
{
    const float s = laf != nullptr ? laf->uiScale : 1.0f;
    const int width = (int)(180 * s), height = (int)(30 * s);
    // The button is centred and measured from the bottom edge: at 500 by 400 and scale 1 it sits
    // at x 160, y 346, and leaves 24 below it.
    checkButton.setBounds ((getWidth() - width) / 2, getHeight() - (int)(24 * s) - height, width, height);
}
