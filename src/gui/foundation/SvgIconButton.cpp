#include "gui/foundation/SvgIconButton.h"

#include "gui/foundation/IconDrawing.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

namespace qs::gui
{
SvgIconButton::SvgIconButton (const juce::String& buttonName) : juce::Button (buttonName)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setSize (20, 20);
}

SvgIconButton::~SvgIconButton() = default;

void SvgIconButton::setSvg (const juce::String& svgText)
{
    icon = parseSvgIcon (svgText);
    repaint();
}

juce::Colour SvgIconButton::stateColour (bool highlighted, bool down) const
{
    if (getToggleState() && !rotateWhenOn)
        return onColour;
    return highlighted || down ? highlightColour : normalColour;
}

void SvgIconButton::lookAndFeelChanged()
{
    if (auto* laf = dynamic_cast<qsCustomLookAndFeel*> (&getLookAndFeel()))
    {
        normalColour = laf->textColour;
        highlightColour = laf->randomizableColour;
        onColour = laf->fillColour;
    }
    repaint();
}

void SvgIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (icon == nullptr)
        return;
    auto copy = recolouredIcon (*icon, stateColour (highlighted, down));
    const auto area = getLocalBounds().toFloat();
    if (getToggleState() && rotateWhenOn)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi, area.getCentreX(),
                                                         area.getCentreY()));
        copy->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
        return;
    }
    copy->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}
} // namespace qs::gui
