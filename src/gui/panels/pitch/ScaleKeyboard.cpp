/*
 * Draws one octave of keys and turns clicks on them into parameter changes. Sets of notes are
 * 12-bit masks, bit 0 for C up to bit 11 for B. The parameters are the source of truth: the Key
 * and Scale values give a base mask, and the note overrides add or remove single bits to form the
 * active mask. What is painted comes from masks stored by setDisplayState, which the owner calls
 * repeatedly. attachToState must run before edits have an effect; until then the getters return
 * defaults and the setters do nothing.
 */
#include "gui/panels/pitch/ScaleKeyboard.h"

#include "dsp/voice/ScaleTables.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

namespace qs::gui
{
namespace
{
// The white key slot, 0 to 6, for each pitch class. A black key carries the slot of the white key
// to its left, so C# has 0 like C.
constexpr int whiteSlot[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr int blackKeys[5] = {1, 3, 6, 8, 10};

// A negative mask means "not set" and contains no note.
bool inMask (int mask, int pitchClass) noexcept
{
    return mask >= 0 && (mask & (1 << pitchClass)) != 0;
}
} // namespace

ScaleKeyboard::ScaleKeyboard (qsCustomLookAndFeel* lookAndFeelToUse) : laf (lookAndFeelToUse)
{
    setTooltip ("The notes the voice is tuned to, C to B. Key and Scale set them;\nclick a note to switch "
                "it on or off, right-click to put it back to\nwhat the Key and Scale say. Ringed: the note "
                "corrected to now\n(with the pitch correction's Poly voice: the notes it hears).");
}

ScaleKeyboard::~ScaleKeyboard()
{
    // The box handlers capture this object, and the boxes belong to the owner, so the handlers
    // must be cleared before the keyboard goes.
    detachFromState();
}

void ScaleKeyboard::attachToState (juce::AudioProcessorValueTreeState& state, const juce::String& idPrefix,
                                   juce::ComboBox& keyBox, juce::ComboBox& scaleBox)
{
    // Drops an earlier binding first, so the keyboard can be attached again to another state or
    // prefix. The tree and prefix must be set before the attachments are made, because
    // makeComboAttachment reads both.
    detachFromState();
    tree = &state;
    prefix = idPrefix;
    keyCombo = &keyBox;
    scaleCombo = &scaleBox;
    keyAttachment = makeComboAttachment ("Key", keyBox);
    scaleAttachment = makeComboAttachment ("Scale", scaleBox);
    repaint();
}

void ScaleKeyboard::detachFromState()
{
    // The handlers go before the attachments because they hold raw pointers to them. The boxes
    // must still exist at this point.
    for (auto* box : {keyCombo, scaleCombo})
        if (box != nullptr)
            box->onChange = nullptr;
    keyAttachment.reset();
    scaleAttachment.reset();
    keyCombo = scaleCombo = nullptr;
    tree = nullptr;
}

// Links a box and a choice parameter in both directions. The parameter counts from 0 and the box
// identifiers from 1, so value 2 selects item 3 and picking item 3 writes 2. If the parameter does
// not exist, the box stays unbound and gets no handler.
std::unique_ptr<juce::ParameterAttachment> ScaleKeyboard::makeComboAttachment (const juce::String& name,
                                                                               juce::ComboBox& box)
{
    auto* parameter = tree->getParameter (prefix + name);
    if (parameter == nullptr)
        return nullptr;
    auto attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter,
        [this, &box] (float value)
        {
            // Selecting silently keeps onChange from running, which would write the value back and
            // clear the note overrides.
            box.setSelectedId (juce::roundToInt (value) + 1, juce::dontSendNotification);
            repaint();
        },
        nullptr);
    // The attachment's address stays the same when the unique_ptr is moved to the caller, so the
    // handler can keep it.
    auto* raw = attachment.get();
    box.onChange = [this, raw, &box]
    {
        raw->setValueAsCompleteGesture ((float)(box.getSelectedId() - 1));
        resetNoteOverrides();
    };
    // Runs the callback above once, so the box shows the current value at once and the overrides
    // are kept.
    attachment->sendInitialUpdate();
    return attachment;
}

int ScaleKeyboard::getChoiceValue (const juce::String& name) const
{
    if (tree == nullptr)
        return 0;
    auto* value = tree->getRawParameterValue (prefix + name);
    // Rounds before the cast, which would otherwise cut 1.9999 down to 1.
    return value != nullptr ? (int)std::nearbyint (value->load()) : 0;
}

int ScaleKeyboard::getScaleMask() const
{
    if (tree == nullptr)
        return 0xFFF;
    // The unbound case above returns 0xFFF, all twelve notes.
    return qs::dsp::getScaleMaskInKey (getChoiceValue ("Key"), getChoiceValue ("Scale"));
}

// 0 follows the scale, 1 forces the note on and 2 forces it off. A missing parameter reads as 0.
int ScaleKeyboard::getNoteOverride (int pitchClass) const
{
    return getChoiceValue (qs::dsp::getScaleNoteParameterName (pitchClass));
}

// For example, a scale mask of 0xAB5 (C D E F G A B) with C# forced on and E forced off gives
// 0xAA7.
int ScaleKeyboard::getActiveMask() const
{
    int mask = getScaleMask();
    for (int n = 0; n < 12; ++n)
    {
        const int override = getNoteOverride (n);
        if (override == 1)
            mask |= 1 << n;
        else if (override == 2)
            mask &= ~(1 << n);
    }
    return mask;
}

void ScaleKeyboard::setNoteOverride (int pitchClass, int value)
{
    if (tree == nullptr)
        return;
    auto* parameter = tree->getParameter (prefix + qs::dsp::getScaleNoteParameterName (pitchClass));
    if (parameter == nullptr)
        return;
    // The gesture marks the write as one complete user edit for the host. The host value is
    // normalised, so with a range of 0 to 2 the value 1 is sent as 0.5.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float)value));
    parameter->endChangeGesture();
    repaint();
}

void ScaleKeyboard::resetNoteOverrides()
{
    // Notes already at 0 are skipped, so the host gets no needless gestures.
    for (int n = 0; n < 12; ++n)
        if (getNoteOverride (n) != 0)
            setNoteOverride (n, 0);
}

// Stores an override just when the wanted state differs from the scale. A note in the scale goes
// from 0 to 2 on the first click, and the second click turns it on again, which matches the scale
// and so stores 0.
void ScaleKeyboard::toggleNote (int pitchClass)
{
    const bool nowOn = !inMask (getActiveMask(), pitchClass);
    const bool inScale = inMask (getScaleMask(), pitchClass);
    setNoteOverride (pitchClass, nowOn == inScale ? 0 : (nowOn ? 1 : 2));
}

float ScaleKeyboard::uiScale() const
{
    return laf != nullptr ? laf->uiScale : 1.0f;
}

float ScaleKeyboard::getRingWidth() const
{
    return 2.0f * uiScale();
}

bool ScaleKeyboard::isBlackKey (int pitchClass) noexcept
{
    for (int black : blackKeys)
        if (black == pitchClass)
            return true;
    return false;
}

// Seven equal columns inside a margin of one scaled pixel. With a scale of 1 and a width of 142 a
// column is 20 wide. C# is two thirds of that, 13.33, and starts at 20 + 1 - 6.67 = 14.33, so it
// is centred on the line between C and D at 21.
juce::Rectangle<float> ScaleKeyboard::getKeyBounds (int pitchClass) const
{
    pitchClass = juce::jlimit (0, 11, pitchClass);
    const float m = uiScale();
    const float usable = std::max ((float)getWidth() - 2.0f * m, 0.0f);
    const float c = usable / 7.0f;
    const float h = std::max ((float)getHeight() - 2.0f * m, 0.0f);
    const int slot = whiteSlot[pitchClass];
    if (!isBlackKey (pitchClass))
        return {(float)slot * c + m, m, c, h};
    return {(float)(slot + 1) * c + m - c / 3.0f, m, 2.0f * c / 3.0f, 2.0f * h / 3.0f};
}

// Black keys are tested first because they lie over the white ones. The right and bottom edges are
// excluded, so a point on a shared border belongs to the key on the right. The margin gives -1.
int ScaleKeyboard::getKeyAt (juce::Point<float> point) const
{
    const auto hits = [&point] (juce::Rectangle<float> r) {
        return point.x >= r.getX() && point.x < r.getRight() && point.y >= r.getY() &&
               point.y < r.getBottom();
    };
    for (int black : blackKeys)
        if (hits (getKeyBounds (black)))
            return black;
    for (int n = 0; n < 12; ++n)
        if (!isBlackKey (n) && hits (getKeyBounds (n)))
            return n;
    return -1;
}

void ScaleKeyboard::setDisplayState (int newShownMask, int ringedNote, int newPolyMask)
{
    if (newShownMask < 0)
        newShownMask = getActiveMask();
    // The poly mask is remembered between calls, so passing 0, not a negative value, clears it.
    if (newPolyMask >= 0)
        polyMask = newPolyMask & 0xFFF;
    int newRingMask = polyMask;
    // Octaves are folded away: with a poly mask of 0x091 (C, E, G), note 61 adds bit 1 and gives
    // 0x093.
    if (ringedNote >= 0)
        newRingMask |= 1 << (ringedNote % 12);
    // The owner calls this from its tick, so a repaint is requested just for a real change.
    if (newShownMask == shownMask && newRingMask == ringMask)
        return;
    shownMask = newShownMask;
    ringMask = newRingMask;
    repaint();
}

void ScaleKeyboard::mouseDown (const juce::MouseEvent& event)
{
    const int key = getKeyAt (event.position);
    if (key < 0)
        return;
    if (event.mods.isRightButtonDown())
        setNoteOverride (key, 0);
    else
        toggleNote (key);
}

void ScaleKeyboard::paint (juce::Graphics& g)
{
    if (laf == nullptr)
        return;
    // Both masks are -1 until the first setDisplayState call. Until then the parameters decide
    // which notes are lit, and no key is ringed.
    const int shown = shownMask == -1 ? getActiveMask() : shownMask;
    const int rings = std::max (ringMask, 0);
    const float half = getRingWidth() / 2.0f;
    const float corner = laf->getCornerRadius();

    const auto fill = [&] (juce::Rectangle<float> r)
    {
        // The radius is limited to half the shorter side, so small keys still get a valid shape.
        const float radius = std::min ({corner, r.getWidth() / 2.0f, r.getHeight() / 2.0f});
        if (radius > 0.0f)
            g.fillPath (laf->makePanelPath (r, qsCustomLookAndFeel::allCorners, radius));
        else
            g.fillRect (r);
    };
    const auto outer = [&] (int n) { return getKeyBounds (n).expanded (half); };
    const auto face = [&] (int n)
    {
        const auto r = getKeyBounds (n);
        return r.withSizeKeepingCentre (std::max (r.getWidth() - 2.0f * half, 0.0f),
                                        std::max (r.getHeight() - 2.0f * half, 0.0f));
    };
    const auto faceColour = [&] (int n) { return inMask (shown, n) ? laf->fillColour : laf->trackColour; };

    // Plain outlines first, ringed ones second, so a plain neighbour cannot paint over the shared
    // edge of a ringed key.
    for (const bool ringedPass : {false, true})
    {
        g.setColour (ringedPass ? laf->graphLineColour : laf->tabBackgroundColour);
        for (int n = 0; n < 12; ++n)
            if (!isBlackKey (n) && inMask (rings, n) == ringedPass)
                fill (outer (n));
    }
    for (int n = 0; n < 12; ++n)
        if (!isBlackKey (n))
        {
            g.setColour (faceColour (n));
            fill (face (n));
        }
    // Black keys come last because they overlap the white ones.
    for (int black : blackKeys)
    {
        g.setColour (inMask (rings, black) ? laf->graphLineColour : laf->tabBackgroundColour);
        fill (outer (black));
        // The black key's outline has just covered part of any ringed white key beside it. This
        // paints the overlap in the ring colour again, and the black face then covers the middle,
        // so the ring runs on along the black key's edge.
        g.setColour (laf->graphLineColour);
        for (int n = 0; n < 12; ++n)
            if (!isBlackKey (n) && inMask (rings, n))
                g.fillRect (outer (n).getIntersection (outer (black)));
        g.setColour (faceColour (black));
        fill (face (black));
    }
}
} // namespace qs::gui
