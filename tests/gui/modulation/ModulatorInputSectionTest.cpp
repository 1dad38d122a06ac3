// The modulator window's input section, worked as a user would: each control stores its field, the
// note switch is offered only where notes mean something, the section follows the key-triggered
// sections, sits where the layout puts it, and what it sets is what the processor plays.
#include <gtest/gtest.h>

#include "gui/modulation/KeySectionWindowRig.h"
#include "modulation/ModulationSupport.h"
#include "support/ImageTools.h"

namespace
{
using qs::modulation::ModulationSettings;
using qs::test::KeySectionWindow;
using qs::test::pick;
using qs::test::press;
using qs::test::turn;

// The first parameter of the tree whose unit text is the label.
juce::String parameterWithLabel (qs::test::ProcessorRig& rig, const juce::String& label)
{
    // getParameters() hands out the base type, which has no paramID, so the cast picks the
    // parameters that carry one and skips the others.
    for (auto* p : rig->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ranged != nullptr && ranged->getLabel() == label)
            return ranged->paramID;
    // No match gives an empty id. Callers check for it before a window is opened on the result, or
    // use a label already checked.
    return {};
}

// The rig lives only for the lookup. The id is a plain string, so it stays usable with the rig the
// test's window brings along.
juce::String frequencyParameter()
{
    qs::test::ProcessorRig rig;
    return parameterWithLabel (rig, "Hz");
}
} // namespace

TEST (ModulatorInputSection, EachControlStoresItsFieldAndAStoredSetupIsShown)
{
    const auto id = frequencyParameter(); // the note switch is offered there
    ASSERT_TRUE (id.isNotEmpty());
    KeySectionWindow w (id);
    auto& in = w->inputSection;
    // A gesture and the check that its field arrived. The cases share one window and run in order,
    // so each starts from what the earlier ones left.
    struct Case
    {
        const char* gesture;
        std::function<void()> act;
        std::function<bool (const ModulationSettings&)> stored;
    };
    // Item ids count from 1 and the stored scope from 0, so picking item 2 stores 1. "Per voice"
    // comes before "per note" so that the second pick is a real change back to 0. Shares such as
    // 0.4 have no exact float and get a tolerance, while whole numbers such as 250 are compared
    // exactly.
    const Case cases[] = {
        {"switch on", [&] { press (in.inputEnableButton); },
         [] (const ModulationSettings& s) { return s.inputEnabled; }},
        {"Note to 0.4", [&] { turn (in.inputNoteSlider, 0.4); },
         [] (const ModulationSettings& s) { return std::abs (s.inputNoteAmount - 0.4f) < 1e-6f; }},
        {"Vel to -0.3", [&] { turn (in.inputVelocitySlider, -0.3); },
         [] (const ModulationSettings& s) { return std::abs (s.inputVelocityAmount + 0.3f) < 1e-6f; }},
        {"Rnd to 0.7", [&] { turn (in.inputRandomSlider, 0.7); },
         [] (const ModulationSettings& s) { return std::abs (s.inputRandomAmount - 0.7f) < 1e-6f; }},
        {"Smooth to 250 ms", [&] { turn (in.inputSmoothSlider, 250.0); },
         [] (const ModulationSettings& s) { return s.inputSmoothMs == 250.0f; }},
        {"per voice", [&] { pick (in.inputScopeBox, 2); },
         [] (const ModulationSettings& s) { return s.inputRandomScope == 1; }},
        {"per note", [&] { pick (in.inputScopeBox, 1); },
         [] (const ModulationSettings& s) { return s.inputRandomScope == 0; }},
        {"note on", [&] { press (in.inputNoteButton); },
         [] (const ModulationSettings& s) { return s.inputQuantize; }},
        {"range to 24", [&] { turn (w->rangeSlider, 24.0); },
         [] (const ModulationSettings& s) { return s.modSemitoneRange == 24; }},
    };
    // The settings are fetched anew after each gesture and the check does not stop the test, so
    // one broken control is reported by its gesture and the rest are still tried.
    for (const auto& c : cases)
    {
        c.act();
        EXPECT_TRUE (c.stored (w.stored())) << c.gesture;
    }
    // The test itself has run no tick, and the gestures are still an open edit group.
    EXPECT_TRUE (w->isEditGroupPending());

    // A setup changed elsewhere (an undo, a paste) is what the open window shows, and showing it
    // stores nothing.
    ModulationSettings s;
    // The amounts, the time, the scope and the range all differ from what the gestures left, for
    // example 0.4 against -0.25 for Note, so a control that failed to follow would show its old
    // value. The two switches were already on.
    s.inputEnabled = true;
    s.inputNoteAmount = -0.25f;
    s.inputVelocityAmount = 0.5f;
    s.inputRandomAmount = -1.0f;
    s.inputSmoothMs = 1200.0f;
    s.inputRandomScope = 1;
    s.inputQuantize = true;
    s.modSemitoneRange = 7;
    // Goes to the manager and not through a control. The checks follow without a tick, so the
    // window has to update within this call.
    w.manager().setSettings (id, s);
    EXPECT_TRUE (in.inputEnableButton.getToggleState());
    // The fractions chosen, 0.25, 0.5 and 1, are exact in float and in double, so the float
    // setting and the slider's double can be compared without a tolerance.
    EXPECT_DOUBLE_EQ (in.inputNoteSlider.getValue(), -0.25);
    EXPECT_DOUBLE_EQ (in.inputVelocitySlider.getValue(), 0.5);
    EXPECT_DOUBLE_EQ (in.inputRandomSlider.getValue(), -1.0);
    EXPECT_DOUBLE_EQ (in.inputSmoothSlider.getValue(), 1200.0);
    EXPECT_EQ (in.inputScopeBox.getSelectedId(), 2);
    EXPECT_TRUE (in.inputNoteButton.getToggleState());
    EXPECT_DOUBLE_EQ (w->rangeSlider.getValue(), 7.0);
    // Catches a control that writes back while it is being updated, for instance a value changed
    // by its own rounding.
    EXPECT_TRUE (w.stored().isEquivalentTo (s));
}

TEST (ModulatorInputSection, SmoothHasFourHundredMsAtMidTravelAndTheKnobsShowTheirUnits)
{
    KeySectionWindow w;
    auto& smooth = w->inputSection.inputSmoothSlider;
    // Half of the slider's travel has to land on 400 ms, give or take 1 ms. This pins the skew of
    // the range and not just its ends.
    EXPECT_NEAR (smooth.proportionOfLengthToValue (0.5), 400.0, 1.0);
    EXPECT_EQ (smooth.getTextFromValue (400.0), "400 ms");
    EXPECT_EQ (w->rangeSlider.getTextFromValue (24.0), "24 st");
    // The three shares are bipolar: a negative amount turns the offset round, as the velocity
    // gesture of -0.3 and the note share of -0.1 elsewhere in these tests do.
    for (auto* knob : {&w->inputSection.inputNoteSlider, &w->inputSection.inputVelocitySlider,
                       &w->inputSection.inputRandomSlider})
    {
        EXPECT_EQ (knob->getMinimum(), -1.0) << knob->getName();
        EXPECT_EQ (knob->getMaximum(), 1.0) << knob->getName();
    }
}

// Only a parameter measured in Hz or semitones can snap to notes; elsewhere the switch is off
// limits, says why, and is veiled while the section runs.
TEST (ModulatorInputSection, NoteSwitchIsOfferedOnlyForFrequencyParameters)
{
    // Used only to look up ids; each window below runs on a rig of its own.
    qs::test::ProcessorRig probe;
    struct Case
    {
        juce::String label;
        bool offered;
    };
    const Case cases[] = {{"Hz", true}, {"semitones", true}, {"dB", false}};
    for (const auto& c : cases)
    {
        const auto id = parameterWithLabel (probe, c.label);
        ASSERT_TRUE (id.isNotEmpty()) << c.label;
        KeySectionWindow w (id);
        auto& note = w->inputSection.inputNoteButton;
        EXPECT_EQ (note.isEnabled(), c.offered) << c.label;
        // Comparing with c.offered checks both directions: the snap text has to be there when the
        // switch is offered and absent when it is not. The next check does the reverse for the
        // text with the reason.
        EXPECT_EQ (note.getTooltip().startsWith ("Snap the summed note / velocity / random offset"),
                   c.offered)
            << c.label;
        EXPECT_EQ (note.getTooltip().contains ("isn't frequency-based"), !c.offered) << c.label;
    }

    // The veil covers the switch and nothing else of a running section.
    const auto render = [] (const juce::String& label)
    {
        // This rig only finds the id, and the window has another. Both are gone when the lambda
        // returns, so the places of the two controls are handed back along with the picture.
        qs::test::ProcessorRig rig;
        KeySectionWindow w (parameterWithLabel (rig, label));
        // Both windows get the same single gesture, so the parameter they are attached to is the
        // only thing that differs between the pictures.
        press (w->inputSection.inputEnableButton);
        auto image = qs::test::renderComponent (*w);
        return std::make_pair (image, std::make_pair (w->inputSection.inputNoteButton.getBounds(),
                                                      w->inputSection.inputVelocitySlider.getBounds()));
    };
    const auto [hz, hzPlaces] = render ("Hz");
    const auto [db, dbPlaces] = render ("dB");
    // The crops below use each window's own places. If these differed, the comparison would set
    // unrelated pixels against each other, so the test stops here.
    ASSERT_EQ (hzPlaces, dbPlaces);
    const auto crop = [] (const juce::Image& image, juce::Rectangle<int> r)
    { return image.getClippedImage (r); };
    EXPECT_GT (qs::test::countDifferingPixels (crop (hz, hzPlaces.first), crop (db, dbPlaces.first)), 200);
    // The velocity knob is the control sample: not one pixel may change, which shows that the veil
    // does not spill over the section.
    EXPECT_EQ (qs::test::countDifferingPixels (crop (hz, hzPlaces.second), crop (db, dbPlaces.second)), 0);
}

TEST (ModulatorInputSection, InitializeAndRandomizeFromItsStripTouchOnlyTheInputSource)
{
    KeySectionWindow w;
    auto& in = w->inputSection;
    press (in.inputEnableButton);
    turn (in.inputNoteSlider, 0.5);
    turn (in.inputSmoothSlider, 900.0);
    pick (in.inputScopeBox, 2);
    // The range belongs to the panel and the depth to the LFO. Both are moved to odd values so
    // that a reset reaching beyond the input source would show up below.
    turn (w->rangeSlider, 30.0);
    turn (w->lfoDepthSlider, 0.9);

    // Calls the strip's callback directly, with no mouse event, so its effect is complete when the
    // next line reads the settings.
    in.inputStrip.initializeClicked();
    auto s = w.stored();
    EXPECT_EQ (s.inputNoteAmount, 0.0f);
    EXPECT_EQ (s.inputSmoothMs, 0.0f);
    EXPECT_EQ (s.inputRandomScope, 0);
    EXPECT_TRUE (s.inputEnabled) << "the switch stays";
    EXPECT_EQ (s.modSemitoneRange, 30) << "the panel's range stays";
    EXPECT_FLOAT_EQ (s.lfoDepth, 0.9f);
    EXPECT_DOUBLE_EQ (in.inputNoteSlider.getValue(), 0.0) << "the knobs show it";
    EXPECT_EQ (in.inputScopeBox.getSelectedId(), 1);

    in.inputStrip.randomizeClicked (1.0f);
    s = w.stored();
    // The result of a random draw cannot be predicted, so it is only compared with 0. The note
    // amount was exactly 0 just before, as checked above, so a different value proves that a draw
    // took place.
    EXPECT_NE (s.inputNoteAmount, 0.0f);
    EXPECT_NE (s.inputVelocityAmount, 0.0f);
    EXPECT_FLOAT_EQ (s.lfoDepth, 0.9f) << "another source";
    // The tolerance leaves room for a knob that shows hundredths: rounding to 0.01 moves a value
    // by at most 0.005.
    EXPECT_NEAR (in.inputVelocitySlider.getValue(), s.inputVelocityAmount, 0.006) << "shown";
}

TEST (ModulatorInputSection, FollowsTheKeySectionsButTheRangeKnobStays)
{
    KeySectionWindow w;
    auto& in = w->inputSection;
    // Everything that belongs to the section, its frame included. The range knob is left out on
    // purpose, since it is shared by the panel and is checked separately in the loop.
    const juce::Component* controls[] = {
        &in.inputStrip,        &in.inputEnableButton, &in.inputNoteSlider, &in.inputVelocitySlider,
        &in.inputRandomSlider, &in.inputSmoothSlider, &in.inputScopeBox,   &in.inputScopeLabel,
        &in.inputNoteButton,   &w->frames[4]};
    // Hidden comes first and shown second, so the second pass also proves that hiding can be
    // undone.
    for (const bool shown : {false, true})
    {
        w->setKeySectionsShown (shown);
        for (const auto* c : controls)
            EXPECT_EQ (c->isVisible(), shown) << c->getName() << (shown ? " shown" : " hidden");
        EXPECT_TRUE (w->rangeSlider.isVisible());
    }
}

TEST (ModulatorInputSection, ControlsSitInTheFrameAtScaleOneAndTwo)
{
    // A control and its expected place at both scales, relative to the section's frame, so moving
    // the whole section does not disturb the table. The control is reached through a function
    // because each scale builds a new window, and a stored pointer would belong to the old one.
    struct Place
    {
        const char* control;
        juce::Component* (*of) (qs::gui::qsModulatorModal&);
        juce::Rectangle<int> one, two;
    };
// Writes a lambda without captures, which converts to the plain function pointer in Place, and
// brings the different control types down to juce::Component*.
#define INPUT(member)                                                                                        \
    [] (qs::gui::qsModulatorModal& m) -> juce::Component* { return &m.inputSection.member; }
    // The places at scale 2 are written out because they are not always twice those at scale 1:
    // the enable button's y is 5 and then 11. Deriving one column from the other would hide such
    // rounding.
    const Place places[] = {
        {"enable", INPUT (inputEnableButton), {4, 5, 22, 22}, {8, 11, 44, 44}},
        {"rnd:", INPUT (inputScopeLabel), {8, 32, 30, 22}, {16, 64, 60, 44}},
        {"scope", INPUT (inputScopeBox), {43, 32, 84, 22}, {86, 64, 168, 44}},
        {"note", INPUT (inputNoteButton), {362, 32, 64, 22}, {724, 64, 128, 44}},
        {"Note", INPUT (inputNoteSlider), {8, 62, 60, 60}, {16, 124, 120, 120}},
        {"Vel", INPUT (inputVelocitySlider), {73, 62, 60, 60}, {146, 124, 120, 120}},
        {"Rnd", INPUT (inputRandomSlider), {138, 62, 60, 60}, {276, 124, 120, 120}},
        {"Smooth", INPUT (inputSmoothSlider), {203, 62, 60, 60}, {406, 124, 120, 120}},
    };
#undef INPUT
    for (const float scale : {1.0f, 2.0f})
    {
        KeySectionWindow w ("outputGain", scale);
        const auto& frame = w->frames[4];
        // The width agrees with the table: the note button ends at 362 + 64 = 426, which leaves 8
        // pixels to the right edge at 434. At scale 2 it ends at 852, with 16 left of 868.
        EXPECT_EQ (frame.getWidth(), scale == 1.0f ? 434 : 868);
        for (const auto& p : places)
            EXPECT_EQ (KeySectionWindow::inFrame (*p.of (*w), frame), scale == 1.0f ? p.one : p.two)
                << p.control << " at scale " << scale;
        // Only the strip's left edge is fixed, 5 pixels after the enable button, which ends at 4 +
        // 22 = 26. Its width is left open as long as it stays inside the frame.
        const auto& strip = w->inputSection.inputStrip;
        EXPECT_EQ (strip.getX() - frame.getX(), scale == 1.0f ? 31 : 62);
        EXPECT_TRUE (frame.getLocalBounds().contains (KeySectionWindow::inFrame (strip, frame)));
    }
}

// The note and velocity shares hold the level where the section sets them, the section's own
// smoothing ramps a change, and the random share draws a new offset at each key press.
TEST (ModulatorInputSection, WhatTheSectionSetsIsWhatTheProcessorPlays)
{
    constexpr double dbPerUnit = 96.0; // the input gain's range, in dB per unit of offset
    const double key = 60.0 / 127.0;   // the engine reads every key as middle C at full velocity
    KeySectionWindow w ("inputGain");
    w.rig.set ("inputGain_modRate", 1.0f);
    // With the depth at 1 the expected levels below are simply offset times 96 dB, with no further
    // factor.
    w.rig.set ("inputGain_modDepth", 1.0f);
    auto& in = w->inputSection;
    press (in.inputEnableButton);
    turn (in.inputVelocitySlider, 0.2);
    turn (in.inputNoteSlider, -0.1);

    const auto seconds = [] (double t) { return (int)(t * qs::test::toneRate); };
    // Rounded down to a whole number of blocks. The callback compares its start with this position
    // for equality, so a position inside a block would never be met and the knobs would never
    // turn.
    const int change = seconds (1.0) / qs::test::toneBlock * qs::test::toneBlock;
    auto out = qs::test::renderTone (w.rig, seconds (2.0),
                                     [&] (int start, juce::MidiBuffer&)
                                     {
                                         if (start == change)
                                         {
                                             // The smoothing goes up first, so the velocity change
                                             // on the next line is the one it ramps.
                                             turn (in.inputSmoothSlider, 200.0);
                                             turn (in.inputVelocitySlider, 0.1);
                                         }
                                     });
    // Before the change the offset is 0.2 - 0.1 * 0.472 = 0.153, about 14.7 dB; after it 0.053,
    // about 5.1 dB. The distance is 9.6 dB. With a time constant of 200 ms the share left after
    // 100 ms is exp(-0.5) = 0.61, so the middle check expects about 10.9 dB. After 950 ms less
    // than 0.1 dB remains, well within the last tolerance.
    const double before = dbPerUnit * (0.2 - 0.1 * key), after = dbPerUnit * (0.1 - 0.1 * key);
    const double t0 = (double)change / qs::test::toneRate;
    EXPECT_NEAR (qs::test::gainDbAt (out, 0.5), before, 0.2);
    EXPECT_NEAR (qs::test::gainDbAt (out, t0 + 0.1), after + (before - after) * std::exp (-0.5), 0.4)
        << "half-way through the 200 ms ramp";
    EXPECT_NEAR (qs::test::gainDbAt (out, t0 + 0.95), after, 0.2);

    // Only the random share: nothing before a key, then a fresh offset held until the next key.
    turn (in.inputSmoothSlider, 0.0);
    // The other shares go back to 0, so whatever level is measured in the second render comes from
    // the random share alone.
    turn (in.inputVelocitySlider, 0.0);
    turn (in.inputNoteSlider, 0.0);
    turn (in.inputRandomSlider, 0.2);
    // On block boundaries for the same reason as the knob change above: the callback looks for an
    // exact start.
    const int keys[] = {seconds (0.3) / qs::test::toneBlock * qs::test::toneBlock,
                        seconds (0.8) / qs::test::toneBlock * qs::test::toneBlock};
    out = qs::test::renderTone (w.rig, seconds (1.3),
                                [&] (int start, juce::MidiBuffer& midi)
                                {
                                    // Neither key is released, so the new value at the second one
                                    // comes from the press itself. The velocity of 100 plays no
                                    // part, as that share is 0.
                                    for (const int k : keys)
                                        if (start == k)
                                            midi.addEvent (
                                                juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
                                });
    // Each level is read about 0.25 s after its key. The reading at 0.75 s falls just before the
    // second key at 0.8 s, so it shows the first value at the end of its hold.
    const double first = qs::test::gainDbAt (out, 0.55), second = qs::test::gainDbAt (out, 1.05);
    EXPECT_NEAR (qs::test::gainDbAt (out, 0.15), 0.0, 0.1) << "no key yet";
    EXPECT_NEAR (qs::test::gainDbAt (out, 0.75), first, 0.1) << "held between keys";
    EXPECT_GT (std::abs (first - second), 0.01) << "a new value at the next key";
    // A share of 0.2 can move the level by at most 96 * 0.2 = 19.2 dB either way, plus 0.1 dB for
    // measuring.
    for (const double level : {first, second})
        EXPECT_LE (std::abs (level), dbPerUnit * 0.2 + 0.1);
}
