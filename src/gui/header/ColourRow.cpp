/*
 * Lets the user edit one named colour by several routes that all end in setColour: the random,
 * initial and invert buttons, the screen picker and the call-out panel. setColour stores the
 * value, refreshes the swatch and then tells onColourChanged. The fix button just calls onFix and
 * leaves the work to its handler. The randomizable flag affects both the layout and the painted
 * mark, so resized and paintOverChildren must agree on where the marked part starts.
 */
#include "gui/header/ColourRow.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/header/ColorPickerOverlay.h"
#include "gui/header/ColourSelectorPanel.h"

namespace qs::gui
{
std::function<void (std::function<void (juce::Colour)>)> ColourRow::pickFromScreen =
    [] (std::function<void (juce::Colour)> onPicked) { launchColourPicker (std::move (onPicked)); };

ColourRow::ColourRow (const juce::String& roleName, juce::Colour startColour, qsCustomLookAndFeel* l)
    : name (roleName), colour (startColour), initialColour (startColour), laf (l)
{
    nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    if (laf != nullptr)
    {
        nameLabel.setColour (juce::Label::textColourId, laf->textColour);
        nameLabel.setFont (laf->getScaledFont());
    }
    for (auto* c : std::initializer_list<juce::Component*>{&randomButton, &initialButton, &fixButton,
                                                           &invertButton, &nameLabel, &swatch, &pickButton})
        addAndMakeVisible (*c);

    randomButton.onClick = [this]
    {
        // Kept between clicks and shared by the rows on this thread.
        thread_local juce::Random random;
        setColour (randomOpaque (random));
    };
    initialButton.onClick = [this] { setColour (initialColour); };
    fixButton.onClick = [this]
    {
        if (onFix)
            onFix();
    };
    invertButton.onClick = [this] { setColour (inverted (colour)); };
    pickButton.onClick = [this]
    {
        if (!pickFromScreen)
            return;
        // The answer comes after this handler has returned, when the row may already be gone.
        juce::Component::SafePointer<ColourRow> safe (this);
        pickFromScreen (
            [safe] (juce::Colour picked)
            {
                if (safe != nullptr)
                    safe->setColour (picked);
            });
    };
    swatch.onClick = [this] { openCallOut(); };
    // Mouse events on a child do not reach its parent by themselves; listening here lets a right
    // click on the swatch toggle randomizable too.
    swatch.addMouseListener (this, false);
    updateSwatch();
}

ColourRow::~ColourRow()
{
    swatch.removeMouseListener (this);
    // The box may have closed and deleted itself before, in which case the safe pointer is null.
    if (auto* box = callOut.getComponent())
        delete box;
}

juce::Colour ColourRow::inverted (juce::Colour c)
{
    // Alpha is kept: 0xFF204060 becomes 0xFFDFBF9F.
    return juce::Colour ((juce::uint8) (255 - c.getRed()), (juce::uint8) (255 - c.getGreen()),
                         (juce::uint8) (255 - c.getBlue()), c.getAlpha());
}

juce::Colour ColourRow::randomOpaque (juce::Random& random)
{
    return juce::Colour ((juce::uint8)random.nextInt (256), (juce::uint8)random.nextInt (256),
                         (juce::uint8)random.nextInt (256), (juce::uint8)255);
}

void ColourRow::setColour (juce::Colour newColour)
{
    // There is no test for an unchanged colour, so onColourChanged is told even then; a handler
    // that calls setColour back unconditionally would recurse without end.
    colour = newColour;
    updateSwatch();
    if (onColourChanged)
        onColourChanged (colour);
}

void ColourRow::updateSwatch()
{
    swatch.setColour (juce::TextButton::buttonColourId, colour);
    // This brightness is the largest of the three channels, not a perceived lightness: 0xFF800000
    // has 128 / 255, about 0.502, and gets black text.
    const bool bright = colour.getBrightness() > 0.5f;
    const auto text = bright ? juce::Colour (0xFF000000) : juce::Colour (0xFFFFFFFF);
    swatch.setColour (juce::TextButton::textColourOffId, text);
    swatch.setColour (juce::TextButton::textColourOnId, text);
    swatch.setButtonText (colour.toDisplayString (false).toUpperCase());
}

int ColourRow::markThickness() const
{
    const float s = laf != nullptr ? laf->uiScale : 1.0f;
    const float ring = laf != nullptr ? laf->markThickness : 2.0f;
    // The cast rounds down, so a ring of 2 at scale 0.4 would vanish without the minimum of 1.
    return juce::jmax (1, (int)(ring * s));
}

void ColourRow::resized()
{
    const int h = getHeight();
    int x = 0;
    // Advances x by the slot width plus a 2 px gap. The four slots take 3 * h + (h + 14), which is
    // the 4 * h + 14 of restStart; for h = 24 both are 110. Changing a width here means changing
    // restStart as well.
    const auto slice = [&] (juce::Button& button, int width, int inset)
    {
        width = juce::jmax (0, width);
        button.setBounds (x + inset, inset, juce::jmax (0, width - 2 * inset), juce::jmax (0, h - 2 * inset));
        x += width + 2;
    };
    slice (randomButton, h - 2, 1);
    slice (initialButton, h - 2, 1);
    slice (fixButton, h - 2, 1);
    slice (invertButton, h + 12, 1);

    auto rest = juce::Rectangle<int> (restStart(), 0, juce::jmax (0, getWidth() - restStart()), h);
    if (randomizable)
    {
        // Keeps the children 1 px clear of the mark drawn by paintOverChildren.
        const int t = markThickness() + 1;
        rest = rest.withTrimmedLeft (juce::jmin (t, rest.getWidth()))
                   .withTrimmedTop (juce::jmin (t, rest.getHeight()));
    }
    nameLabel.setBounds (rest.removeFromLeft (
        juce::jmin ((int)(120 * (laf != nullptr ? laf->uiScale : 1.0f)), rest.getWidth())));
    // Taken before the swatch, which gets what is left. With h = 24, a width of 400, scale 1 and
    // no mark, 290 px remain: 120 for the label, 36 for the picker, a gap of 2 and 132 for the
    // swatch.
    auto plus = rest.removeFromRight (juce::jmin (h + 12, rest.getWidth()));
    pickButton.setBounds (plus.reduced (2));
    rest.removeFromLeft (juce::jmin (2, rest.getWidth()));
    swatch.setBounds (rest.reduced (0, 2));
}

void ColourRow::paintOverChildren (juce::Graphics& g)
{
    if (!randomizable)
        return;
    const int t = markThickness();
    g.setColour (laf != nullptr ? laf->randomizableColour : juce::Colour (0xFF007DC0));
    g.fillRect (restStart(), 0, juce::jmax (0, getWidth() - restStart()), t);
    g.fillRect (restStart(), 0, t, getHeight());
}

void ColourRow::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        return;
    randomizable = !randomizable;
    // Called directly because the bounds stay the same, while the space reserved for the mark
    // changes.
    resized();
    repaint();
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void ColourRow::openCallOut()
{
    auto panel = std::make_unique<ColourSelectorPanel> (name, colour, laf);
    panel->setSize (300, 440);
    juce::Component::SafePointer<ColourRow> safe (this);
    // Changes in the panel are applied as they arrive; the safe pointer covers a row deleted while
    // the panel is open.
    panel->onColourChanged = [safe] (juce::Colour c)
    {
        if (safe != nullptr)
            safe->setColour (c);
    };
    auto* top = getTopLevelComponent();
    // The box becomes a child of the top-level component, so the swatch's area must be in that
    // component's coordinates.
    const auto area = top->getLocalArea (&swatch, swatch.getLocalBounds());
    callOut = &juce::CallOutBox::launchAsynchronously (std::move (panel), area, top);
}
} // namespace qs::gui
