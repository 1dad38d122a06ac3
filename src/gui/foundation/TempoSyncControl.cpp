/*
 * Drives one pair of left and right parameters from two pairs of knobs, free values and note
 * values. With tempo sync on, a note knob writes the time or rate it stands for at the current
 * tempo into the parameter its free knob is attached to. A user's sync click converts the values
 * of one pair into the other, and link copies a touched knob to its neighbour. Attachments,
 * mirroring and the user all arrive through the same callbacks, so the flags attaching, updating
 * and tempoSync decide which of them may act. Conversions need a prior attach.
 */
#include "gui/foundation/TempoSyncControl.h"

#include "BinaryData.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

#include <cmath>

namespace qs
{
namespace
{
// Cycles per quarter-note beat, in the same order as noteValueNames: 1/2D lasts three beats, so
// its factor is 1/3, and 1/8T fits three times into one beat. Both tables must change together.
constexpr float noteFactors[TempoSyncControl::numNoteValues] = {
    0.0625f,     0.125f, 0.25f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 0.75f, 1.0f,
    4.0f / 3.0f, 1.5f,   2.0f,  8.0f / 3.0f, 3.0f, 4.0f,        6.0f,  8.0f};

// Tells a user's change from one made by the host or a preset: a knob moved through its attachment
// is normally neither pressed, hovered nor focused. Mirroring depends on this, so automation of
// one side does not overwrite the other.
bool isTouched (juce::Slider& knob)
{
    return knob.isMouseButtonDown() || knob.isMouseOver (true) || knob.hasKeyboardFocus (true);
}
} // namespace

const juce::StringArray& TempoSyncControl::noteValueNames()
{
    static const juce::StringArray names{"4/1",  "2/1",  "1/1", "1/2D",  "1/2",  "1/4D", "1/2T",  "1/4",
                                         "1/8D", "1/4T", "1/8", "1/16D", "1/8T", "1/16", "1/16T", "1/32"};
    return names;
}

float TempoSyncControl::noteFactor (int index)
{
    return noteFactors[juce::jlimit (0, numNoteValues - 1, index)];
}

int TempoSyncControl::nearestNoteIndex (double factor)
{
    // A division by a zero tempo or a zero time in the callers below gives infinity or NaN, which
    // has no nearest entry, so the quarter note stands in.
    if (!std::isfinite (factor))
        return quarterNoteIndex;
    int best = 0;
    double bestDistance = std::abs (factor - (double)noteFactors[0]);
    for (int i = 1; i < numNoteValues; ++i)
    {
        const double distance = std::abs (factor - (double)noteFactors[i]);
        // Distance is measured between factors, not between times. 1.75 lies 0.25 from both 1.5
        // and 2.0, and the strict comparison keeps the earlier index 9.
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Beats per second times cycles per beat gives Hz: 1/8 (factor 2) at 120 bpm is 2 * 2 = 4 Hz.
float TempoSyncControl::rateForNote (int index, double bpm)
{
    return noteFactor (index) * (float)(bpm / 60.0);
}

// One beat in milliseconds divided by the cycles per beat: 1/8 at 120 bpm is 500 / 2 = 250 ms. The
// tempo must not be zero.
float TempoSyncControl::timeForNote (int index, double bpm)
{
    return (float)(60000.0 / bpm) / noteFactor (index);
}

// Inverse of rateForNote, rounded to the table: 3 Hz at 120 bpm is 1.5 cycles per beat, index 9
// (1/4T).
int TempoSyncControl::noteIndexForRate (double rateHz, double bpm)
{
    return nearestNoteIndex (rateHz * 60.0 / bpm);
}

// Inverse of timeForNote: 380 ms at 120 bpm is 500 / 380 = 1.32 cycles per beat, nearest to 4/3,
// index 8 (1/8D).
int TempoSyncControl::noteIndexForTime (double timeMs, double bpm)
{
    return nearestNoteIndex ((60000.0 / bpm) / timeMs);
}

//==============================================================================
TempoSyncControl::SyncButton::~SyncButton() = default;

void TempoSyncControl::SyncButton::mouseUp (const juce::MouseEvent& e)
{
    // The base class runs onClick inside this call, so syncClicked sees the flag set; it falls
    // back to its former value on return. A toggle that comes from the attachment also runs
    // onClick, but with the flag clear.
    const juce::ScopedValueSetter<bool> user (userAction, true);
    SvgIconButton::mouseUp (e);
}

bool TempoSyncControl::SyncButton::keyPressed (const juce::KeyPress& key)
{
    const juce::ScopedValueSetter<bool> user (userAction, true);
    return SvgIconButton::keyPressed (key);
}

// JUCE's triggerClick, which the return key uses, posts a command message instead of clicking at
// once. The click therefore happens here, after keyPressed has already returned and cleared its
// flag.
void TempoSyncControl::SyncButton::handleCommandMessage (int commandId)
{
    const juce::ScopedValueSetter<bool> user (userAction, true);
    SvgIconButton::handleCommandMessage (commandId);
}

//==============================================================================
TempoSyncControl::TempoSyncControl (qsCustomLookAndFeel* customLookAndFeel, int controlMode)
    : mode (controlMode), laf (customLookAndFeel), linked (controlMode == 1)
{
    const bool time = mode == 1;
    for (auto* knob : {&leftSlider, &rightSlider, &leftNoteSlider, &rightNoteSlider})
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    leftSlider.setName (time ? "L Time" : "L Rate");
    leftSlider.setTooltip (time ? "Left channel delay time" : "Left channel LFO rate");
    rightSlider.setName (time ? "R Time" : "R Rate");
    rightSlider.setTooltip (time ? "Right channel delay time" : "Right channel LFO rate");
    addAndMakeVisible (leftSlider);
    addAndMakeVisible (rightSlider);

    leftNoteSlider.setName ("L Note");
    leftNoteSlider.setTooltip ("Left channel note value - syncs to DAW tempo");
    rightNoteSlider.setName ("R Note");
    rightNoteSlider.setTooltip ("Right channel note value - syncs to DAW tempo");
    // Note knobs hold a table index, so their range has to match numNoteValues (0 to 15 in whole
    // steps). They are added hidden, since sync starts off.
    for (auto* knob : {&leftNoteSlider, &rightNoteSlider})
    {
        knob->modulationSupported = false;
        knob->updateProperties();
        knob->setRange (0.0, 15.0, 1.0);
        addChildComponent (*knob);
    }
    setNoteTexts();

    const auto setUpButton = [this] (qs::gui::SvgIconButton& button, const char* svg, int size)
    {
        button.setSvg (juce::String::fromUTF8 (svg, size));
        // Without a look and feel the buttons keep the default colours of SvgIconButton.
        if (laf != nullptr)
        {
            button.normalColour = laf->textColour;
            button.highlightColour = laf->randomizableColour;
            button.onColour = laf->fillColour;
        }
        button.setClickingTogglesState (true);
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (button);
    };
    setUpButton (linkButton, BinaryData::LinkIcon_svg, BinaryData::LinkIcon_svgSize);
    linkButton.setToggleState (linked, juce::dontSendNotification);
    linkButton.setTooltip (time ? "Link/unlink left and right delay times"
                                : "Link/unlink left and right rates");
    linkButton.onClick = [this] { linkClicked(); };
    setUpButton (syncButton, BinaryData::TempoSyncIcon_svg, BinaryData::TempoSyncIcon_svgSize);
    syncButton.setTooltip (time ? "Enable tempo sync - delay time syncs to DAW tempo"
                                : "Enable tempo sync - LFO rate syncs to DAW tempo");
    syncButton.onClick = [this] { syncClicked(); };

    leftSlider.onValueChange = [this] { freeKnobChanged (leftSlider, rightSlider); };
    rightSlider.onValueChange = [this] { freeKnobChanged (rightSlider, leftSlider); };
    // The parameter identifiers are still empty here. The callbacks read them from the members
    // when they run, so they pick up what attach stores later.
    leftNoteSlider.onValueChange = [this]
    { noteKnobChanged (leftNoteSlider, rightNoteSlider, leftParameterId); };
    rightNoteSlider.onValueChange = [this]
    { noteKnobChanged (rightNoteSlider, leftNoteSlider, rightParameterId); };
}

TempoSyncControl::~TempoSyncControl()
{
    // Disconnects from the parameters while the knobs, buttons and members used by the callbacks
    // still exist.
    releaseAttachments();
}

void TempoSyncControl::releaseAttachments()
{
    leftAttachment.reset();
    rightAttachment.reset();
    leftNoteAttachment.reset();
    rightNoteAttachment.reset();
    syncAttachment.reset();
    linkAttachment.reset();
}

// Shows names such as 1/8D instead of the index. A SliderAttachment installs its own text function
// on the slider, so attach has to call this again after creating the note attachments.
void TempoSyncControl::setNoteTexts()
{
    for (auto* knob : {&leftNoteSlider, &rightNoteSlider})
    {
        knob->textFromValueFunction = [] (double value)
        { return noteValueNames()[juce::jlimit (0, numNoteValues - 1, (int)value)]; };
        knob->updateText();
    }
}

void TempoSyncControl::attach (juce::AudioProcessorValueTreeState& tree, const juce::String& leftPrefix,
                               const juce::String& rightPrefix, const juce::String& syncId,
                               std::function<double()> tempo, const juce::String& linkId)
{
    // Old attachments must go before new ones are built: a new one moves its knob to its
    // parameter's value at once, and an old one still listening would write that value into its
    // own parameter.
    releaseAttachments();
    // While set, the initial values sent by the attachments neither rewrite the time or rate
    // parameters nor get mirrored to the other side.
    attaching = true;
    state = &tree;
    tempoProvider = std::move (tempo);
    const juce::String kind = mode == 1 ? "Time" : "Rate";
    leftParameterId = leftPrefix + kind;
    rightParameterId = rightPrefix + kind;
    leftAttachment = std::make_unique<SliderAttachment> (tree, leftParameterId, leftSlider);
    rightAttachment = std::make_unique<SliderAttachment> (tree, rightParameterId, rightSlider);
    leftNoteAttachment = std::make_unique<SliderAttachment> (tree, leftPrefix + "NoteValue", leftNoteSlider);
    rightNoteAttachment =
        std::make_unique<SliderAttachment> (tree, rightPrefix + "NoteValue", rightNoteSlider);
    setNoteTexts();

    syncAttachment = std::make_unique<ButtonAttachment> (tree, syncId, syncButton);
    // Read directly, because the attachment triggers syncClicked only if the button's state
    // changes. An unknown identifier leaves the sync state as it was.
    if (auto* sync = tree.getParameter (syncId))
    {
        tempoSync = sync->getValue() > 0.5f;
        updateVisibility();
    }
    if (linkId.isNotEmpty())
    {
        linkAttachment = std::make_unique<ButtonAttachment> (tree, linkId, linkButton);
        if (auto* link = tree.getParameter (linkId))
        {
            linked = link->getValue() > 0.5f;
            linkButton.setToggleState (linked, juce::dontSendNotification);
        }
    }
    attaching = false;
}

// Resets the two free values through their knobs, so the attachments pass the defaults on to the
// parameters. Parameter defaults are normalised and need converting to Hz or ms first. Sync and
// link keep their state, and nothing happens before attach.
void TempoSyncControl::resetToDefaults()
{
    if (state == nullptr)
        return;
    const std::pair<juce::Slider*, juce::String> knobs[] = {{&leftSlider, leftParameterId},
                                                            {&rightSlider, rightParameterId}};
    for (const auto& [knob, id] : knobs)
        if (auto* parameter = state->getParameter (id))
            knob->setValue (parameter->convertFrom0to1 (parameter->getDefaultValue()),
                            juce::sendNotificationSync);
}

// Both pairs share the same bounds, so one pair must be hidden whenever the other shows.
void TempoSyncControl::updateVisibility()
{
    leftSlider.setVisible (!tempoSync);
    rightSlider.setVisible (!tempoSync);
    leftNoteSlider.setVisible (tempoSync);
    rightNoteSlider.setVisible (tempoSync);
}

// Limits for clampRate when a rate parameter cannot be found; minimum must not exceed maximum.
void TempoSyncControl::setFallbackRange (float minimum, float maximum)
{
    fallbackMinimum = minimum;
    fallbackMaximum = maximum;
}

float TempoSyncControl::scale() const
{
    return laf != nullptr ? laf->uiScale : 1.0f;
}

// Two knobs with a gap of 10 units between them: without a look and feel that is 2 * 60 + 10 = 130
// by 60 pixels. The sizes must agree with those in resized.
juce::Rectangle<int> TempoSyncControl::naturalSize() const
{
    const float s = scale();
    const int k = (int)(s * (laf != nullptr ? laf->knobSize : 60.0f));
    return {0, 0, 2 * k + (int)(10.0f * s), k};
}

void TempoSyncControl::resized()
{
    const float s = scale();
    const int k = (int)(s * (laf != nullptr ? laf->knobSize : 60.0f));
    const int b = (int)(10.0f * s), c = (int)(20.0f * s);
    // Centres the buttons over the gap. At scale 1 with 60 pixel knobs, d is 60 + (10 - 20) / 2 =
    // 55, so the 20 pixel buttons reach 5 pixels into the bounds of the knob on either side.
    const int d = k + (b - c) / 2;
    leftSlider.setBounds (0, 0, k, k);
    leftNoteSlider.setBounds (0, 0, k, k);
    linkButton.setBounds (d, 0, c, c);
    syncButton.setBounds (d, c + (int)(2.0f * s), c, c);
    rightSlider.setBounds (k + b, 0, k, k);
    rightNoteSlider.setBounds (k + b, 0, k, k);
}

void TempoSyncControl::freeKnobChanged (qsRandomizableSlider& source, qsRandomizableSlider& other)
{
    // With sync on, the free knobs move as a result of applyNoteValue, which writes each side
    // itself, so they must not mirror.
    if (!linked || updating || tempoSync || attaching || !isTouched (source))
        return;
    // Setting the other knob runs this function again with the roles swapped; the flag ends that
    // nested call at the check above.
    const juce::ScopedValueSetter<bool> copying (updating, true);
    other.setValue (source.getValue(), juce::sendNotificationSync);
}

void TempoSyncControl::noteKnobChanged (qsRandomizableSlider& source, qsRandomizableSlider& other,
                                        const juce::String& parameterId)
{
    // Runs before the link checks and without a touch test, so a note changed by the host or by
    // mirroring also updates its own parameter. The nested call from the setValue below relies on
    // this: it writes the other side's value and then stops at updating.
    if (tempoSync && tempoProvider && state != nullptr && !attaching)
        applyNoteValue (source, parameterId);
    if (!linked || updating || !tempoSync || attaching || !isTouched (source))
        return;
    const juce::ScopedValueSetter<bool> copying (updating, true);
    other.setValue (source.getValue(), juce::sendNotificationSync);
}

// Looks up the tempo on each call and writes the result into the free parameter: index 13 (1/16)
// at 120 bpm gives 125 ms or 8 Hz. Callers must have checked tempoProvider and state.
void TempoSyncControl::applyNoteValue (qsRandomizableSlider& knob, const juce::String& parameterId)
{
    const double bpm = tempoProvider();
    const int index = (int)knob.getValue();
    auto* parameter = state->getParameter (parameterId);
    if (parameter == nullptr)
        return;
    const float target = mode == 1 ? timeForNote (index, bpm) : rateForNote (index, bpm);
    const auto& range = parameter->getNormalisableRange();
    // Limited to the parameter's range first, then snapped to a legal step, and normalised last,
    // as the host expects 0 to 1.
    parameter->setValueNotifyingHost (
        range.convertTo0to1 (range.snapToLegalValue (juce::jlimit (range.start, range.end, target))));
}

void TempoSyncControl::linkClicked()
{
    linked = linkButton.getToggleState();
    // Copies left to right just when link is switched on with the pointer over the button. A
    // change that comes from the parameter while the pointer is elsewhere updates the flag and
    // leaves the right value alone.
    if (!linked || attaching || !linkButton.isMouseOver (true))
        return;
    if (tempoSync)
        rightNoteSlider.setValue (leftNoteSlider.getValue(), juce::sendNotificationSync);
    else
        rightSlider.setValue (leftSlider.getValue(), juce::sendNotificationSync);
}

// Keeps a converted rate inside the parameter's own range. Needs a state, which syncClicked checks
// before it calls.
float TempoSyncControl::clampRate (const juce::String& parameterId, float rate) const
{
    if (auto* parameter = state->getParameter (parameterId))
    {
        const auto& range = parameter->getNormalisableRange();
        return juce::jlimit (range.start, range.end, rate);
    }
    return juce::jlimit (fallbackMinimum, fallbackMaximum, rate);
}

void TempoSyncControl::writeTime (const juce::String& parameterId, float timeMs)
{
    if (auto* parameter = state->getParameter (parameterId))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (timeMs));
}

void TempoSyncControl::syncClicked()
{
    // The former state is kept so that a real change can be told from a repeated notification.
    const bool was = tempoSync;
    tempoSync = syncButton.getToggleState();
    // Values are converted for a user's click alone. When a host or preset switches sync, the
    // parameters bring their own values, and converting would overwrite them.
    if (tempoProvider && state != nullptr && syncButton.userAction)
    {
        const double bpm = tempoProvider();
        const int noteLeft = (int)leftNoteSlider.getValue(), noteRight = (int)rightNoteSlider.getValue();
        // Switching off hands the note values to the free knobs, so the sound stays at the synced
        // value within the limits. A 4/1 at 120 bpm would be 8000 ms and is cut to 5000.
        if (was && !tempoSync)
        {
            float left = 0.0f, right = 0.0f;
            if (mode == 1)
            {
                left = juce::jlimit (minimumTimeMs, maximumTimeMs, timeForNote (noteLeft, bpm));
                right = juce::jlimit (minimumTimeMs, maximumTimeMs, timeForNote (noteRight, bpm));
            }
            else
            {
                left = clampRate (leftParameterId, rateForNote (noteLeft, bpm));
                right = clampRate (rightParameterId, rateForNote (noteRight, bpm));
            }
            leftSlider.setValue (left, juce::sendNotificationSync);
            rightSlider.setValue (right, juce::sendNotificationSync);
        }
        else if (!was && tempoSync)
        {
            const auto indexOf = [this, bpm] (double value)
            { return mode == 1 ? noteIndexForTime (value, bpm) : noteIndexForRate (value, bpm); };
            // Both indices are taken before either note knob moves, because moving one writes its
            // free parameter.
            const int iL = indexOf (leftSlider.getValue()), iR = indexOf (rightSlider.getValue());
            leftNoteSlider.setValue (iL, juce::sendNotificationSync);
            rightNoteSlider.setValue (iR, juce::sendNotificationSync);
            // A note knob that already stands at its index sends no change, so the exact note time
            // is written here as well: 380 ms becomes 375 ms at 120 bpm.
            if (mode == 1)
            {
                writeTime (leftParameterId,
                           juce::jlimit (minimumTimeMs, maximumTimeMs, timeForNote (iL, bpm)));
                writeTime (rightParameterId,
                           juce::jlimit (minimumTimeMs, maximumTimeMs, timeForNote (iR, bpm)));
            }
        }
    }
    // Needed for toggles from the host too, which skip the conversion above.
    updateVisibility();
}
} // namespace qs
