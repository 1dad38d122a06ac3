/*
 * Builds effect panels on a live processor and checks them by driving parameters and controls,
 * returning what it finds as lines of text; an empty list means no fault. Most checks read the
 * panel's control table, turn its rows into probes that read and move one value each, let the
 * message loop run and compare in the parameter's own units. The processor, its parameters and the
 * two look-and-feels belong to the rig and are shared by the checks, so a check that moves
 * parameters puts them back to their defaults before it ends. Panels come from build and go back
 * through destroy, while the rig is still alive.
 */
#include "PanelCheckRig.h"

#include "dsp/core/EffectBase.h"
#include "gui/foundation/HpLpControl.h"
#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/TempoSyncControl.h"
#include "gui/foundation/TextFitting.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/panels/framework/StandInPanel.h"
#include "processor/EffectContextFromProcessor.h"
#include "state/SettingsManager.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"

#include <algorithm>
#include <atomic>
#include <cxxabi.h>
#include <sstream>
#include <thread>

namespace qs::test
{
namespace
{
using qs::gui::ControlBinding;
using qs::gui::ControlKind;
using qs::gui::ControlRow;

std::string text (const juce::String& s)
{
    return s.toStdString();
}

// A parameter stores a proportion from 0 to 1; this gives the same value in the parameter's units,
// which is what the probes read and the faults print.
double realValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

// The default is kept as a proportion, and converting it can land between two legal steps.
// Snapping gives the value the parameter can really take: over 0..10 in steps of 1, a default
// proportion of 0.33 converts to 3.3 and snaps to 3.
double defaultValue (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (parameter.getDefaultValue()));
}

// A thousandth of the range's width, plus a small constant that keeps the result above zero for a
// range of no width. It is linear even for a skewed range: 20..20000 allows a difference of about
// 20 anywhere, 0..1 about 0.001.
double tolerance (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return 1.0e-3 * (range.end - range.start) + 1.0e-6;
}

// Compares two values in the parameter's units. The parameter lends just its range here; its
// current value plays no part.
bool near (const juce::RangedAudioParameter& parameter, double a, double b)
{
    return std::abs (a - b) <= tolerance (parameter);
}

// Listeners are called on the thread that calls this, a fact checkBinding uses when it sets a
// parameter from a second thread.
void setReal (juce::RangedAudioParameter& parameter, double value)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float)value));
}

// One value a row's control shows: the identifier, how to read it in the parameter's units and,
// where a user can move it directly, how to move it.
struct ValueProbe
{
    // The full parameter identifier, prefix included, as the binding's idsOf gives it.
    juce::String id;
    juce::Component* control = nullptr;
    // Both functions hold a bare pointer or reference to the control, so a probe must not be used
    // after its panel is destroyed.
    std::function<double()> read;
    // Empty for a value that is read but not moved directly. Callers must test it before calling,
    // since calling an empty std::function throws.
    std::function<void (double)> move;
    // The values the control can take, for combo boxes (in the parameter's units).
    std::vector<double> choices;
    // The other end of a range, which this end may not pass.
    juce::String pairedId;
};

// The synchronous notification runs the slider's listeners inside the call, so a caller can read
// the parameter right after a move without pumping messages.
ValueProbe sliderProbe (juce::Slider& slider, const juce::String& id)
{
    return {id,
            &slider,
            [&slider] { return slider.getValue(); },
            [&slider] (double v) { slider.setValue (v, juce::sendNotificationSync); },
            {},
            {}};
}

// On reads as 1.0 and off as 0.0; a move turns anything above 0.5 into on. With movable false the
// probe reports the state but leaves move empty.
ValueProbe toggleProbe (juce::Button& button, const juce::String& id, bool movable)
{
    ValueProbe probe{id, &button, [&button] { return button.getToggleState() ? 1.0 : 0.0; }, {}, {}, {}};
    if (movable)
        probe.move = [&button] (double v) { button.setToggleState (v > 0.5, juce::sendNotificationSync); };
    return probe;
}

// Turns one table row into a probe per value, matching identifiers to values by their position in
// idsOf, so the order of the pushes below must follow that order. A control that is missing or of
// another class than its kind expects gives no probes instead of an error.
std::vector<ValueProbe> probesOf (const ControlRow& row, const ControlBinding& binding)
{
    const auto ids = binding.idsOf (row);
    std::vector<ValueProbe> probes;
    switch (row.kind)
    {
    case ControlKind::rotary:
    case ControlKind::bar:
        if (auto* slider = dynamic_cast<juce::Slider*> (row.control))
            probes.push_back (sliderProbe (*slider, ids[0]));
        break;
    case ControlKind::toggle:
        if (auto* button = dynamic_cast<juce::Button*> (row.control))
            probes.push_back (toggleProbe (*button, ids[0], true));
        break;
    case ControlKind::combo:
        if (auto* box = dynamic_cast<juce::ComboBox*> (row.control))
        {
            // Item ids either are the parameter's values or count from 1. In the first case id 5
            // reads as 5; in the second id 1 reads as 0 and id 5 as 4. JUCE keeps id 0 for
            // "nothing selected", which then reads as -1.
            const bool byValue = row.comboItems == qs::gui::ComboItems::itemValue;
            const auto offset = byValue ? 0 : 1;
            ValueProbe probe{
                ids[0],
                box,
                [box, offset] { return (double)(box->getSelectedId() - offset); },
                [box, offset] (double v)
                { box->setSelectedId (juce::roundToInt (v) + offset, juce::sendNotificationSync); },
                {},
                {}};
            // Kept in item order, because offDefault looks at the first and the last entry to find
            // a value far from the default.
            for (int i = 0; i < box->getNumItems(); ++i)
                probe.choices.push_back ((double)(box->getItemId (i) - offset));
            probes.push_back (probe);
        }
        break;
    case ControlKind::rangeKnob:
        if (auto* knob = dynamic_cast<qs::gui::TwoValueRotarySlider*> (row.control))
        {
            // The two ends name each other as their pair, so offDefault can choose a target for
            // one end that does not pass the other.
            probes.push_back ({ids[0],
                               knob,
                               [knob] { return knob->getLowValue(); },
                               [knob] (double v) { knob->setLowValue (v, 3); },
                               {},
                               ids[1]});
            probes.push_back ({ids[1],
                               knob,
                               [knob] { return knob->getHighValue(); },
                               [knob] (double v) { knob->setHighValue (v, 3); },
                               {},
                               ids[0]});
            // The middle value is optional: a row with two identifiers has none. It names no pair,
            // so its target is chosen like that of a plain slider.
            if (ids.size() > 2)
                probes.push_back ({ids[2],
                                   knob,
                                   [knob] { return knob->midValue; },
                                   [knob] (double v) { knob->setMidValue (v, 3); },
                                   {},
                                   {}});
        }
        break;
    case ControlKind::rateSection:
        if (auto* section = dynamic_cast<qs::TempoSyncControl*> (row.control))
        {
            // Identifier order in this section: left, right, left note, right note, sync, and link
            // where the row has a sixth one.
            probes.push_back (sliderProbe (section->leftSlider, ids[0]));
            probes.push_back (sliderProbe (section->rightSlider, ids[1]));
            probes.push_back (sliderProbe (section->leftNoteSlider, ids[2]));
            probes.push_back (sliderProbe (section->rightNoteSlider, ids[3]));
            // The sync and link buttons are readable but not movable, so checks that need a move
            // pass over them and checkBinding tests them in one direction only.
            probes.push_back (toggleProbe (section->syncButton, ids[4], false));
            if (ids.size() > 5)
                probes.push_back (toggleProbe (section->linkButton, ids[5], false));
        }
        break;
    case ControlKind::filterSection:
        if (auto* section = dynamic_cast<qs::HpLpControl*> (row.control))
        {
            auto* knob = &section->filterDial;
            // The dial's two ends are paired like those of a range knob; the section's separate
            // slider takes the third identifier and stands alone.
            probes.push_back ({ids[0],
                               knob,
                               [knob] { return knob->getLowValue(); },
                               [knob] (double v) { knob->setLowValue (v, 3); },
                               {},
                               ids[1]});
            probes.push_back ({ids[1],
                               knob,
                               [knob] { return knob->getHighValue(); },
                               [knob] (double v) { knob->setHighValue (v, 3); },
                               {},
                               ids[0]});
            probes.push_back (sliderProbe (section->getQSlider(), ids[2]));
        }
        break;
    }
    return probes;
}

// A value of the probe's parameter away from its default that its control can show; an end of a
// range goes halfway to the other end's default.
double offDefault (const ValueProbe& probe, const juce::RangedAudioParameter& parameter,
                   const juce::RangedAudioParameter* paired = nullptr)
{
    const auto def = defaultValue (parameter);
    // With defaults of 20 and 20000 the target is 10010 for either end. When both defaults are
    // equal the target is the default itself, and checkBinding then leaves the probe out.
    if (paired != nullptr)
        return parameter.getNormalisableRange().snapToLegalValue (
            (float)(0.5 * (def + defaultValue (*paired))));
    // Takes whichever of the first and last items lies farther from the default, the last one on a
    // tie. Items 0..3 give 3 for a default of 0, and 0 for a default of 3. A box with a single
    // item can only give that item.
    if (!probe.choices.empty())
    {
        const auto& first = probe.choices.front();
        const auto& last = probe.choices.back();
        return std::abs (last - def) >= std::abs (first - def) ? last : first;
    }
    // The target is picked as a proportion, so a skewed range is respected and the move is at
    // least a quarter of the travel before snapping. A default proportion of 0.2 goes to 0.75, one
    // of 0.5 goes to 0.25.
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (
        range.convertFrom0to1 (parameter.getDefaultValue() < 0.5f ? 0.75f : 0.25f));
}

// Drops values by identifier and not by row, so a section that lacks one parameter still has its
// other values checked. checkBinding reports the missing ones separately.
std::vector<ValueProbe> boundProbes (const ControlBinding& binding)
{
    std::vector<ValueProbe> probes;
    const auto missing = binding.getMissingIds();
    for (const auto& row : binding.getRows())
        for (auto& probe : probesOf (row, binding))
            if (!missing.contains (probe.id))
                probes.push_back (std::move (probe));
    return probes;
}

// The suffix must match exactly and the row must be a toggle. The result points into the binding's
// rows and is not owned by the caller; it is null when there is no such switch.
const ControlRow* enableRow (const ControlBinding& binding)
{
    for (const auto& row : binding.getRows())
        if (row.kind == ControlKind::toggle && row.suffix == "Enabled")
            return &row;
    return nullptr;
}

juce::String demangled (const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer must release it with free and
    // not delete. When demangling fails the raw type name is used.
    std::unique_ptr<char, void (*) (void*)> name (
        abi::__cxa_demangle (type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name != nullptr ? juce::String (name.get()) : juce::String (type.name());
}

// The order of the two names does not matter. They must be spelled as describe gives them, because
// checkGeometry looks pairs up by that text.
bool listedPair (const PanelCase& panelCase, const juce::String& a, const juce::String& b)
{
    for (const auto& [x, y] : panelCase.overlaps)
        if ((x == a && y == b) || (x == b && y == a))
            return true;
    return false;
}

// The direct children that are controls or control groups: everything visible but the frame.
std::vector<juce::Component*> visibleControls (juce::Component& panel)
{
    std::vector<juce::Component*> controls;
    for (auto* child : panel.getChildren())
        if (child->isVisible() && dynamic_cast<juce::GroupComponent*> (child) == nullptr)
            controls.push_back (child);
    return controls;
}

// Searches depth first in child order: a child is tested before its own children, and the whole
// subtree of one child before the next child. The first strip found wins.
qs::qsRandomizationControlStrip* findStrip (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* strip = dynamic_cast<qs::qsRandomizationControlStrip*> (child))
            return strip;
        if (auto* inner = findStrip (*child))
            return inner;
    }
    return nullptr;
}

// Climbs from the inner component towards the root. The panel counts as being within itself, so
// text drawn by the panel's own paint is covered too.
bool within (const juce::Component& panel, const juce::Component& inner)
{
    for (auto* p = inner.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (p == &panel)
            return true;
    return &inner == &panel;
}
} // namespace

//==============================================================================
PanelCheckRig::PanelCheckRig (Preparation preparation)
    : prepared (preparation == Preparation::prepared), rig (preparation)
{
    // The scale goes in before the fonts are invalidated, so fonts made afterwards are made for
    // that scale.
    atOne.uiScale = 1.0f;
    atTwo.uiScale = 2.0f;
    atOne.invalidateFonts();
    atTwo.invalidateFonts();
}

PanelCheckRig::~PanelCheckRig() = default;

// There are two look-and-feels and 1.5 divides them, with 1.5 itself going to the smaller. The
// reference points into the rig, so a panel that uses it must be gone before the rig is.
qsCustomLookAndFeel& PanelCheckRig::lookAndFeel (float scale)
{
    return scale > 1.5f ? atTwo : atOne;
}

qs::gui::PanelContext PanelCheckRig::context (float scale)
{
    return {&lookAndFeel (scale), qs::core::makeEffectContext (*rig)};
}

// The factory receives the scale's look-and-feel through the context, and the finished panel gets
// the same one set on it so that children without their own inherit it. The managers are connected
// last. A factory that builds nothing makes this return null, which callers must test.
std::unique_ptr<qs::gui::RandomizableEffectComponent> PanelCheckRig::build (const qs::gui::PanelRow& row,
                                                                            float scale)
{
    auto panel = row.create (context (scale), row);
    if (panel == nullptr)
        return panel;
    panel->setLookAndFeel (&lookAndFeel (scale));
    panel->attach (&rig->randomizationManager, &rig->randomizationController);
    panel->setModulationManager (&rig->modulationManager);
    return panel;
}

// The look-and-feel is taken off the whole component tree while the tree still exists, and the
// panel is deleted after that. The pointer comes by reference, so the caller is left holding null
// and not a dead panel.
void PanelCheckRig::destroy (std::unique_ptr<qs::gui::RandomizableEffectComponent>& panel)
{
    qs::gui::clearLookAndFeelRecursively (panel.get());
    panel.reset();
}

// An unknown identifier gives null. The checks lean on this to pass over values the tree does not
// have and to learn that a probe has no paired end.
juce::RangedAudioParameter* PanelCheckRig::parameter (const juce::String& id)
{
    return rig->parameters.getParameter (id);
}

// Takes the value in the parameter's units and lets the message loop run, so that controls can
// catch up before the caller looks at them. The identifier must exist, since the pointer is used
// without a test.
void PanelCheckRig::set (const juce::String& id, float value)
{
    auto* p = parameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
    pumpMessagesFor (5);
}

// Reads in the parameter's units, the counterpart of set, and needs an existing identifier just
// the same.
float PanelCheckRig::value (const juce::String& id)
{
    auto* p = parameter (id);
    return p->convertFrom0to1 (p->getValue());
}

// Plays a mono signal through the processor in whole blocks and returns the first output channel.
// Samples that do not fill a last block are dropped: 1000 samples in give two blocks and 960 out,
// and fewer than 480 give an empty result. The optional callback runs between blocks on the
// calling thread, where it can look at the processor's state.
std::vector<float> PanelCheckRig::render (const std::vector<float>& signal,
                                          const std::function<void()>& afterBlock)
{
    constexpr int blockSize = 480;
    std::vector<float> out;
    out.reserve (signal.size());
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (size_t start = 0; start + blockSize <= signal.size(); start += blockSize)
    {
        // The processor overwrites the buffer with its output, so both channels must be filled
        // with fresh input for each block.
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, signal.data() + start, blockSize);
        rig->processBlock (block, midi);
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        if (afterBlock)
            afterBlock();
    }
    return out;
}

void PanelCheckRig::resetParameters()
{
    // Parameters already at their default are left alone, so listeners hear only of real changes.
    // The comparison is exact because both sides are stored proportions.
    for (auto* p : rig->getParameters())
        if (p->getValue() != p->getDefaultValue())
            p->setValueNotifyingHost (p->getDefaultValue());
    // Controls follow through the message loop; without this wait the next check could start with
    // controls still showing old values.
    pumpMessagesFor (20);
}

// Gives a component the name used in faults and in a case's lists of overlaps and text-sized
// children. The table row comes first (its name, then its suffix, then its low suffix), then the
// component's name, its ID and at last its class. Changing this order changes the names those
// lists must use.
juce::String describe (const juce::Component& component, const qs::gui::ControlBinding* binding)
{
    if (binding != nullptr)
        if (const auto* row = binding->findRow (&component))
        {
            if (row->name.isNotEmpty())
                return row->name;
            return row->suffix.isNotEmpty() ? row->suffix : row->lowSuffix;
        }
    if (component.getName().isNotEmpty())
        return component.getName();
    if (component.getComponentID().isNotEmpty())
        return component.getComponentID();
    return demangled (typeid (component));
}

PanelCase caseFor (const qs::gui::PanelRow& row, bool standIn)
{
    if (const auto* own = findPanelCase (row.name))
        return *own;
    PanelCase fallback;
    fallback.row = row.name;
    if (standIn)
    {
        fallback.width = qs::gui::StandInPanel::designWidth;
        fallback.height = qs::gui::StandInPanel::designHeight;
        fallback.hasEnableSwitch = false;
    }
    return fallback;
}

//==============================================================================
Faults checkBinding (PanelCheckRig& rig, qs::gui::RandomizableEffectComponent& panel)
{
    // Each value is tested in three steps: parameter to control, control to parameter, and a
    // change made on another thread. Every step starts from a known value, so the restoring calls
    // between them are part of the test.
    Faults faults;
    const auto* binding = panel.getControlBinding();
    if (binding == nullptr)
        return {"unbound panel: it keeps no control table"};
    // Without a tree no control can follow anything, so one fault is returned instead of one for
    // each control.
    if (binding->getTree() == nullptr)
        return {"unbound panel: attachToState bound no tree"};
    for (const auto& id : binding->getMissingIds())
        faults.push_back ("unbound control: the tree has no parameter " + text (id));

    for (const auto& probe : boundProbes (*binding))
    {
        auto* parameter = rig.parameter (probe.id);
        if (parameter == nullptr)
            continue;
        const auto target = offDefault (probe, *parameter, rig.parameter (probe.pairedId));
        const auto def = defaultValue (*parameter);
        // A target within tolerance of the default cannot show whether anything moved, as with a
        // one-item combo box or a range whose ends share a default.
        if (near (*parameter, target, def))
            continue;

        setReal (*parameter, target);
        // The control may follow later through the message loop, so the check waits for it and
        // reports a fault only when the wait gives up.
        if (!pumpMessagesUntil ([&] { return near (*parameter, probe.read(), target); }))
            faults.push_back ("control does not follow its parameter: " + text (probe.id) + " set to " +
                              std::to_string (target) + ", the control shows " +
                              std::to_string (probe.read()));
        if (probe.move)
        {
            // The control stands at the target now, so moving it to the default is a real change.
            // No messages are pumped before the comparison: the parameter has to follow within the
            // call itself.
            probe.move (def);
            if (!near (*parameter, realValue (*parameter), def))
                faults.push_back ("parameter does not follow its control: moving " + text (probe.id) +
                                  " to " + std::to_string (def) + " leaves it at " +
                                  std::to_string (realValue (*parameter)));
        }
        // Probes that cannot be moved are still at the target here, and so is a parameter that did
        // not follow. The thread test needs both parameter and control at the default.
        setReal (*parameter, def);
        pumpMessagesUntil ([&] { return near (*parameter, probe.read(), def); });

        std::thread other ([&] { setReal (*parameter, target); });
        // Joining at once keeps this thread from running any message while the parameter changes.
        // If the control already shows the target after the join, it was changed on the other
        // thread.
        other.join();
        if (near (*parameter, probe.read(), target))
            faults.push_back ("control changed off the message thread: " + text (probe.id) +
                              " reached its control before the message loop ran");
        // Now the queued update may run, and the control must arrive at the target.
        if (!pumpMessagesUntil ([&] { return near (*parameter, probe.read(), target); }))
            faults.push_back ("change from another thread never reaches the control: " + text (probe.id));
        setReal (*parameter, def);
        pumpMessagesUntil ([&] { return near (*parameter, probe.read(), def); });
    }
    rig.resetParameters();
    return faults;
}

// True when the item's letters appear in the choice in the same order, ignoring case, and both
// begin with the same letter. "Bnd" fits "Band" through positions 0, 2 and 3. Equal texts fit as
// well; an empty one never does.
bool abbreviates (const juce::String& item, const juce::String& choice)
{
    if (item.isEmpty() || choice.isEmpty() ||
        juce::CharacterFunctions::toLowerCase (item[0]) != juce::CharacterFunctions::toLowerCase (choice[0]))
        return false;
    int at = 0;
    for (const auto c : item.toLowerCase())
    {
        at = choice.toLowerCase().indexOfChar (at, c);
        if (at < 0)
            return false;
        // The search resumes after the letter just matched, so a doubled letter needs two in the
        // choice: "Bnn" does not fit "Band".
        ++at;
    }
    return true;
}

// Compares what the controls were set up with against the parameters' own ranges and choices.
// Sliders and knobs are just read, while a combo box on a parameter that is not a choice is
// stepped through its items. The case may be null, and then no differing combo texts are excused.
Faults checkRanges (PanelCheckRig& rig, qs::gui::RandomizableEffectComponent& panel,
                    const PanelCase* panelCase)
{
    Faults faults;
    const auto* binding = panel.getControlBinding();
    if (binding == nullptr)
        return {"unbound panel: it keeps no control table"};
    const auto compare =
        [&] (const juce::String& id, double minimum, double maximum, double interval, double skew)
    {
        auto* parameter = rig.parameter (id);
        if (parameter == nullptr)
            return;
        const auto& range = parameter->getNormalisableRange();
        if (std::abs (minimum - range.start) > 1.0e-6 || std::abs (maximum - range.end) > 1.0e-6)
            faults.push_back ("slider range differs from its parameter: " + text (id) + " shows " +
                              std::to_string (minimum) + ".." + std::to_string (maximum) +
                              ", the parameter " + std::to_string (range.start) + ".." +
                              std::to_string (range.end));
        // The interval limit is tighter than the others. A slider given 0.1 as a double is about
        // 1.5e-9 away from a float range's 0.1 and is reported, so the interval should be taken
        // from the range itself.
        if (std::abs (interval - range.interval) > 1.0e-9)
            faults.push_back ("slider interval differs from its parameter: " + text (id) + " steps " +
                              std::to_string (interval) + " against " + std::to_string (range.interval));
        if (std::abs (skew - range.skew) > 1.0e-6)
            faults.push_back ("slider skew differs from its parameter: " + text (id) + " skews " +
                              std::to_string (skew) + " against " + std::to_string (range.skew));
    };
    const auto compareSlider = [&] (const juce::Slider& slider, const juce::String& id)
    { compare (id, slider.getMinimum(), slider.getMaximum(), slider.getInterval(), slider.getSkewFactor()); };

    const auto missing = binding->getMissingIds();
    for (const auto& row : binding->getRows())
    {
        const auto ids = binding->idsOf (row);
        // A row whose first parameter is missing is passed over whole, since checkBinding already
        // reports it. Later identifiers of a section are tested one by one inside compare.
        if (ids.isEmpty() || missing.contains (ids[0]))
            continue;
        switch (row.kind)
        {
        case ControlKind::rotary:
        case ControlKind::bar:
            if (auto* slider = dynamic_cast<juce::Slider*> (row.control))
                compareSlider (*slider, ids[0]);
            break;
        case ControlKind::rangeKnob:
            if (auto* knob = dynamic_cast<qs::gui::TwoValueRotarySlider*> (row.control))
            {
                // A spread knob keeps each value's own range.
                const juce::NormalisableRange<float>* own[] = {&knob->lowRange, &knob->highRange,
                                                               &knob->midRange};
                // Without value ranges of their own, all the knob's values are held against its
                // one shared range. The test on i keeps the index inside the three-entry array
                // above.
                for (int i = 0; i < ids.size(); ++i)
                    if (knob->useValueRanges && i < 3)
                        compare (ids[i], own[i]->start, own[i]->end, own[i]->interval, own[i]->skew);
                    else
                        compare (ids[i], knob->minimum, knob->maximum, knob->interval, knob->skew);
            }
            break;
        case ControlKind::rateSection:
            if (auto* section = dynamic_cast<qs::TempoSyncControl*> (row.control))
            {
                compareSlider (section->leftSlider, ids[0]);
                compareSlider (section->rightSlider, ids[1]);
                compareSlider (section->leftNoteSlider, ids[2]);
                compareSlider (section->rightNoteSlider, ids[3]);
            }
            break;
        case ControlKind::combo:
            if (auto* box = dynamic_cast<juce::ComboBox*> (row.control))
            {
                auto* parameter = rig.parameter (ids[0]);
                if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
                {
                    juce::StringArray items;
                    for (int i = 0; i < box->getNumItems(); ++i)
                    {
                        items.add (box->getItemText (i));
                        // A choice parameter's item ids must be the position plus 1, so the third
                        // item has id 3 and stands for choice 2. probesOf relies on the same
                        // offset when it reads a box by position.
                        if (box->getItemId (i) != i + 1)
                            faults.push_back ("combo item ids differ from the choice order: " +
                                              text (ids[0]) + " item " + text (box->getItemText (i)) +
                                              " has id " + std::to_string (box->getItemId (i)));
                    }
                    // Shortened texts are accepted when the case names this row's suffix, the
                    // counts agree and each item abbreviates the choice at its own position. The
                    // flag doubles as the loop condition, so the first misfit ends the comparison.
                    bool shortened = panelCase != nullptr &&
                                     panelCase->abbreviatedItems.contains (row.suffix) &&
                                     items.size() == choice->choices.size();
                    for (int i = 0; shortened && i < items.size(); ++i)
                        shortened = abbreviates (items[i], choice->choices[i]);
                    bool spelledOut = panelCase != nullptr &&
                                      panelCase->spelledOutItems.contains (row.suffix) &&
                                      items.size() == choice->choices.size();
                    // The same test with the arguments swapped: here the parameter's choice is the
                    // short form and the item the long one.
                    for (int i = 0; spelledOut && i < items.size(); ++i)
                        spelledOut = abbreviates (choice->choices[i], items[i]);
                    if (items != choice->choices && !shortened && !spelledOut)
                        faults.push_back ("combo items differ from the choices: " + text (ids[0]) +
                                          " lists \"" + text (items.joinIntoString ("|")) +
                                          "\", the parameter \"" +
                                          text (choice->choices.joinIntoString ("|")) + "\"");
                }
                else if (parameter != nullptr)
                {
                    // A whole-number parameter shown as items: each item writes the value it names,
                    // or, for named items, the value at its position from the lowest one.
                    const bool byValue = row.comboItems == qs::gui::ComboItems::itemValue;
                    const auto lowest = juce::roundToInt (parameter->getNormalisableRange().start);
                    for (int i = 0; i < box->getNumItems(); ++i)
                    {
                        // The notification is synchronous, so the parameter can be read on the
                        // next lines. JUCE sends nothing when the item is already selected; the
                        // value the parameter already holds is judged then.
                        box->setSelectedId (box->getItemId (i), juce::sendNotificationSync);
                        // With named items and a range starting at -2, the third item must write
                        // 0. With value items, one reading "16" must write 16, whatever its
                        // position.
                        const auto named = byValue ? box->getItemText (i).getIntValue() : lowest + i;
                        if (juce::roundToInt (realValue (*parameter)) != named)
                            faults.push_back ("combo item writes another value: " + text (ids[0]) +
                                              " item \"" + text (box->getItemText (i)) + "\" writes " +
                                              std::to_string (realValue (*parameter)));
                    }
                }
            }
            break;
        case ControlKind::toggle:
        case ControlKind::filterSection:
            break;
        }
    }
    // Stepping through the items leaves parameters on the last item of each box, so they are put
    // back for the next check.
    rig.resetParameters();
    return faults;
}

Faults checkPresetCoverage (PanelCheckRig& rig, qs::gui::RandomizableEffectComponent& panel,
                            const qs::gui::PanelRow& row, const PanelCase& panelCase)
{
    // A row that names no ingredients has nothing to compare, which is not a fault.
    if (row.ingredients == nullptr)
        return {};
    const auto* binding = panel.getControlBinding();
    if (binding == nullptr)
        return {"unbound panel: it keeps no control table"};
    const auto table = qs::core::buildEffectIngredientTable (rig.processor());
    const auto ingredients = qs::core::findEffectIngredients (table, row.ingredients);
    // An empty identifier list is treated as a missing table row, so a mistyped row name cannot
    // pass as "nothing to show".
    if (ingredients.parameterIds.isEmpty())
        return {"no preset row: the ingredient table has no row " + std::string (row.ingredients)};
    const auto bound = binding->getBoundIds();
    Faults faults;
    // The comparison goes one way: a saved parameter must be bound or listed, while a bound
    // parameter that is not saved is not reported. The case's list holds full identifiers here,
    // not suffixes.
    for (const auto& id : ingredients.parameterIds)
        if (!bound.contains (id) && !panelCase.notShown.contains (id))
            faults.push_back ("saved but not shown: the preset saves " + text (id) +
                              ", which no control binds and the case does not list");
    return faults;
}

Faults checkReset (PanelCheckRig& rig, qs::gui::RandomizableEffectComponent& panel,
                   const PanelCase* panelCase)
{
    const auto* binding = panel.getControlBinding();
    if (binding == nullptr)
        return {"unbound panel: it keeps no control table"};
    // The fixed seed gives the same values on every run, so a fault can be reproduced.
    juce::Random random (36);
    // Rows of no group are kept through resets on purpose.
    juce::StringArray ids;
    for (const auto& row : binding->getRows())
        if (row.groups != qs::gui::RowGroups::none)
            for (const auto& id : binding->idsOf (row))
                if (binding->getBoundIds().contains (id))
                    ids.add (id);
    for (const auto& id : ids)
        if (auto* parameter = rig.parameter (id))
            parameter->setValueNotifyingHost (random.nextFloat());
    pumpMessagesFor (30);
    panel.refreshFromParameters();
    pumpMessagesFor (30);
    Faults faults;
    // The case lists suffixes, while the loop below works with full identifiers, so the binding's
    // prefix is put in front before they are compared.
    const auto kept = [&] (const juce::String& id)
    {
        if (panelCase != nullptr)
            for (const auto& suffix : panelCase->keptOnReset)
                if (id == binding->getPrefix() + suffix)
                    return true;
        return false;
    };
    for (const auto& id : ids)
        if (auto* parameter = rig.parameter (id);
            parameter != nullptr && !kept (id) &&
            !near (*parameter, realValue (*parameter), defaultValue (*parameter)))
            faults.push_back ("reset misses a control: " + text (id) + " stays at " +
                              std::to_string (realValue (*parameter)) + " (default " +
                              std::to_string (defaultValue (*parameter)) + ")");
    rig.resetParameters();
    return faults;
}

// Runs the panel's own Randomize many times and asks whether each eligible control ever left its
// default, then moves the controls off their defaults and asks whether Initialize brings them
// back. It also watches that Randomize leaves the effect's enable switch alone.
Faults checkRandomisationReach (PanelCheckRig& rig, qs::gui::RandomizableEffectComponent& panel)
{
    const auto* binding = panel.getControlBinding();
    if (binding == nullptr)
        return {"unbound panel: it keeps no control table"};
    Faults faults;
    auto keys = panel.getRandomisationGroups();
    // What remains are the keys that belong to this panel alone. With no strip present the same
    // keys are handed to Initialize later, so that call does not reach other panels through the
    // shared ones.
    keys.removeString ("global");
    keys.removeString (panel.getGroupName());
    if (keys.isEmpty())
        return {"no own randomisation key: the panel's groups are only the global and page ones"};

    auto& manager = rig.processor().randomizationManager;
    auto& controller = rig.processor().randomizationController;
    const auto* enable = enableRow (*binding);
    auto* enableParameter = enable != nullptr ? rig.parameter (binding->idsOf (*enable)[0]) : nullptr;
    // The stored proportion is remembered and later compared exactly, because any change of the
    // switch at all is a fault.
    const auto enableBefore = enableParameter != nullptr ? enableParameter->getValue() : 0.0f;

    // Each probe is paired with a flag that tells whether it has left its default so far. Controls
    // that are hidden, not directly movable, flagged as not randomizable or missing from the tree
    // are not expected to change and stay out.
    std::vector<std::pair<ValueProbe, bool>> reached;
    for (const auto& row : binding->getRows())
        if (row.groups == qs::gui::RowGroups::main)
            for (auto& probe : probesOf (row, *binding))
                if (probe.move && probe.control->isVisible() && manager.getFlags (probe.id).randomizable &&
                    !binding->getMissingIds().contains (probe.id))
                    reached.emplace_back (std::move (probe), false);

    // The panel's strip when it has one (values only), else the panel's own Randomize.
    auto* strip = findStrip (panel);
    // The strip's scope is remembered so that it can be put back by hand once both halves of the
    // check are done.
    const auto scope = strip != nullptr ? strip->getScope() : 0;
    if (strip != nullptr)
        strip->setScope (0);
    const auto randomise = [&]
    {
        if (strip != nullptr)
            strip->randomizeClicked (1.0f);
        else
            panel.randomise();
    };
    // Passes draw from fixed seeds, so a run repeats exactly. A control may sit out a pass for a
    // reason of the panel's own (a mode drawn first hides it), so the passes go on until every
    // control has left its default, up to a ceiling that only a control no Randomize reaches meets.
    // The enable switch is watched over sixteen passes at least. The seeds come from a generator of
    // their own: neighbouring seeds start alike.
    const auto seedBefore = controller.fixedSeed;
    juce::Random seeds (0x5eed);
    constexpr int leastPasses = 16, mostPasses = 200;
    const auto allChanged = [&reached]
    { return std::all_of (reached.begin(), reached.end(), [] (const auto& entry) { return entry.second; }); };
    // If all controls have changed by pass 3, the loop still runs to 16. If the last one changes
    // in pass 40, it stops after 40. With no eligible controls allChanged is true at once, and the
    // sixteen passes serve the enable switch.
    for (int i = 0; i < mostPasses && (i < leastPasses || !allChanged()); ++i)
    {
        controller.fixedSeed = seeds.nextInt64();
        randomise();
        pumpMessagesFor (5);
        if (enableParameter != nullptr && enableParameter->getValue() != enableBefore)
        {
            faults.push_back ("own Randomize switches the effect: the panel's key reached its enable switch");
            break;
        }
        // The flag stays set once a control has left its default, so a later pass that happens to
        // land near the default again does not count as a miss.
        for (auto& [probe, changed] : reached)
            if (auto* parameter = rig.parameter (probe.id))
                changed = changed || !near (*parameter, realValue (*parameter), defaultValue (*parameter));
    }
    // The controller belongs to the rig and lives on after this check, so it must not go on
    // drawing from the last seed.
    controller.fixedSeed = seedBefore;
    for (const auto& [probe, changed] : reached)
        if (!changed)
            faults.push_back ("Randomize misses a control: " + text (probe.id) + " never left its default");

    // Initialize: every control of the panel's groups from off its default back to it.
    for (const auto& row : binding->getRows())
        if (row.groups == qs::gui::RowGroups::main)
            for (const auto& probe : probesOf (row, *binding))
                if (auto* parameter = rig.parameter (probe.id); parameter != nullptr && probe.move)
                    setReal (*parameter, offDefault (probe, *parameter, rig.parameter (probe.pairedId)));
    pumpMessagesFor (30);
    if (strip != nullptr)
        strip->initializeClicked();
    else
        controller.initialize (keys);
    pumpMessagesFor (30);
    // The filter matches the one used to move the values off their defaults, so exactly those are
    // judged. Unlike the Randomize half, it includes controls that are hidden or flagged as not
    // randomizable.
    for (const auto& row : binding->getRows())
        if (row.groups == qs::gui::RowGroups::main)
            for (const auto& probe : probesOf (row, *binding))
                if (auto* parameter = rig.parameter (probe.id);
                    parameter != nullptr && probe.move &&
                    !near (*parameter, realValue (*parameter), defaultValue (*parameter)))
                    faults.push_back ("Initialize misses a control: " + text (probe.id) + " stays at " +
                                      std::to_string (realValue (*parameter)));
    if (strip != nullptr)
        strip->setScope (scope);
    rig.resetParameters();
    return faults;
}

// Checks that one tick of the panel's clocked job turns the effect's metering off when signal
// levels are hidden. A row without an effect at its name has nothing to meter and gives no fault.
Faults checkMeteringOff (PanelCheckRig& rig, qs::gui::RandomizableEffectComponent& panel,
                         const qs::gui::PanelRow& row)
{
    auto* effect = qs::core::makeEffectContext (rig.processor()).effectAt (row.name);
    if (effect == nullptr)
        return {};
    auto* clocked = dynamic_cast<qs::core::ClockedTimer*> (&panel);
    if (clocked == nullptr)
        return {"no meter tick: the panel of an effect runs no clocked job"};
    auto& settings = qs::SettingsManager::getInstance();
    // The settings object is one instance for the whole process, so the user-facing choice is
    // remembered and put back at the end. The early returns above come before it is touched.
    const auto shown = settings.getDisplaySignalLevels();
    settings.setDisplaySignalLevels (false);
    // Metering is switched on by hand first, so finding it off afterwards proves that the tick did
    // it. The tick is called directly, with no waiting for a timer.
    effect->meteringEnabled.store (true);
    clocked->timerCallback();
    Faults faults;
    if (effect->meteringEnabled.load())
        faults.push_back (
            "metering stays on: with signal levels hidden the effect still measures after a tick");
    settings.setDisplaySignalLevels (shown);
    return faults;
}

namespace
{
// Group titles that a randomisation strip beside them covers, anywhere under the component.
void findCoveredTitles (juce::Component& component, qsCustomLookAndFeel& laf, const std::string& at,
                        Faults& faults)
{
    // Frames and strips are gathered before they are compared, because a strip may come before or
    // after its frame in child order.
    std::vector<juce::GroupComponent*> frames;
    std::vector<qs::qsRandomizationControlStrip*> strips;
    for (auto* child : component.getChildren())
    {
        // A hidden child is left out together with everything beneath it.
        if (!child->isVisible())
            continue;
        if (auto* frame = dynamic_cast<juce::GroupComponent*> (child);
            frame != nullptr && frame->getText().isNotEmpty())
            frames.push_back (frame);
        if (auto* strip = dynamic_cast<qs::qsRandomizationControlStrip*> (child))
            strips.push_back (strip);
        // Each level compares its own frames and strips only; the recursion carries the check down
        // to nested groups.
        findCoveredTitles (*child, laf, at, faults);
    }
    for (auto* frame : frames)
    {
        // The title rectangle is moved by the frame's position, which puts it in the parent's
        // coordinates, the same ones the strip's bounds use.
        const auto title = laf.getTitleBounds (*frame).translated (frame->getX(), frame->getY());
        for (auto* strip : strips)
            if (title.intersects (strip->getBounds()))
                faults.push_back (
                    "title under its strip" + at + ": \"" + text (frame->getText()) + "\" " +
                    text (title.toString()) + " and the strip " + text (strip->getBounds().toString()) +
                    " in " +
                    text (component.getName().isNotEmpty() ? component.getName() : frame->getText()));
    }
}
} // namespace

Faults checkGeometry (PanelCheckRig& rig, const qs::gui::PanelRow& row, const PanelCase& panelCase)
{
    Faults faults;
    // Both panels stay alive until the end, because the last step compares the children of one
    // scale with those of the other.
    std::unique_ptr<qs::gui::RandomizableEffectComponent> panels[2];
    const float scales[] = {1.0f, 2.0f};
    for (int k = 0; k < 2; ++k)
    {
        const auto s = scales[k];
        auto& panel = panels[k];
        panel = rig.build (row, s);
        if (panel == nullptr)
            return {"no panel: the row's factory built nothing"};
        const auto* binding = panel->getControlBinding();
        const auto at = " at scale " + std::to_string ((int)s);

        // A case states its size for scale 1: a panel of 300 x 200 must measure 600 x 400 at scale
        // 2.
        const auto width = (int)((float)panelCase.width * s), height = (int)((float)panelCase.height * s);
        if (panel->getWidth() != width || panel->getHeight() != height)
            faults.push_back ("wrong size" + at + ": " + std::to_string (panel->getWidth()) + " x " +
                              std::to_string (panel->getHeight()) + " instead of " + std::to_string (width) +
                              " x " + std::to_string (height));

        // In the panel's first state and in each state its case names (which may show other
        // controls in the same places).
        const auto placementFaults = [&] (const std::string& where)
        {
            const auto controls = visibleControls (*panel);
            // Group frames are included in this test but not in the overlap test below, since a
            // frame surrounds the controls inside it.
            for (auto* child : panel->getChildren())
                if (child->isVisible() && !panel->getLocalBounds().contains (child->getBounds()))
                    faults.push_back ("child outside the panel" + where + ": " +
                                      text (describe (*child, binding)) + " at " +
                                      text (child->getBounds().toString()));
            for (size_t i = 0; i < controls.size(); ++i)
                for (size_t j = i + 1; j < controls.size(); ++j)
                {
                    const auto a = describe (*controls[i], binding), b = describe (*controls[j], binding);
                    // Rectangles that merely share an edge do not intersect: one ending at x = 10
                    // and one starting there pass. The inner loop starts after i, so a pair is
                    // reported once.
                    if (controls[i]->getBounds().intersects (controls[j]->getBounds()) &&
                        !listedPair (panelCase, a, b))
                        faults.push_back ("controls overlap" + where + ": " + text (a) + " " +
                                          text (controls[i]->getBounds().toString()) + " and " + text (b) +
                                          " " + text (controls[j]->getBounds().toString()));
                }
        };
        findCoveredTitles (*panel, rig.lookAndFeel (s), at, faults);

        // Draws the panel and collects the texts that report not fitting their area. The observer
        // sees drawn text in general, so it keeps what belongs to this panel and drops texts the
        // case lists as narrowed.
        const auto textFaults = [&] (const std::string& where)
        {
            std::vector<qs::gui::DrawnText> cut;
            {
                // The observer lives just for this inner block, so texts drawn outside this one
                // rendering are not collected.
                const qs::gui::ScopedDrawnTextObserver observer (
                    [&] (const qs::gui::DrawnText& drawn)
                    {
                        if (drawn.component != nullptr && within (*panel, *drawn.component) &&
                            !drawn.fits() && !panelCase.narrowedTexts.contains (drawn.text))
                            cut.push_back (drawn);
                    });
                renderComponent (*panel);
            }
            for (const auto& drawn : cut)
                faults.push_back (
                    "text wider than its area" + where + ": \"" + text (drawn.text) + "\" of " +
                    text (describe (*drawn.component, binding)) + " needs " +
                    std::to_string ((int)std::ceil (drawn.width)) + " px in " +
                    std::to_string (drawn.area.getWidth()) + " px" +
                    (drawn.maxLines > 1 ? " x " + std::to_string (drawn.maxLines) + " lines" : ""));
        };
        textFaults (at);
        placementFaults (at);
        for (const auto& state : panelCase.states)
        {
            for (const auto& [suffix, value] : state.settings)
            {
                // A state's setting is tried first with the row's prefix in front and then as a
                // full identifier, so a case can also set a parameter from outside the panel.
                // Values are in the parameter's units.
                auto* parameter = rig.parameter (juce::String (row.prefix) + suffix);
                if (parameter == nullptr)
                    parameter = rig.parameter (suffix);
                if (parameter != nullptr)
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            }
            pumpMessagesFor (20);
            // The layout is run by hand so that the bounds measured next belong to this state.
            // After the reset it runs once more, so the next state starts from the first layout.
            panel->resized();
            placementFaults (at + " in the state " + state.name);
            textFaults (at + " in the state " + state.name);
            rig.resetParameters();
            panel->resized();
        }
    }

    // Children are compared by index, so a panel must add them in the same order at both scales.
    // When the counts differ the pairs would not match, and just the counts are reported.
    const auto& one = panels[0]->getChildren();
    const auto& two = panels[1]->getChildren();
    if (one.size() != two.size())
        faults.push_back ("children differ between scales: " + std::to_string (one.size()) + " against " +
                          std::to_string (two.size()));
    else
        for (int i = 0; i < one.size(); ++i)
        {
            const auto name = describe (*one[i], panels[0]->getControlBinding());
            if (panelCase.textSized.contains (name))
                continue;
            const auto a = one[i]->getBounds(), b = two[i]->getBounds();
            // One pixel of rounding is allowed. A position of 13 at scale 1 may be 25, 26 or 27 at
            // scale 2, while 28 is a fault.
            const auto off = [] (int doubled, int actual) { return std::abs (2 * doubled - actual) > 1; };
            if (off (a.getX(), b.getX()) || off (a.getY(), b.getY()) || off (a.getWidth(), b.getWidth()) ||
                off (a.getHeight(), b.getHeight()))
                faults.push_back ("child does not scale: " + text (name) + " is " + text (a.toString()) +
                                  " at scale 1 and " + text (b.toString()) + " at scale 2");
        }
    for (auto& panel : panels)
        PanelCheckRig::destroy (panel);
    return faults;
}

// Destroys a panel while a second thread processes audio and keeps changing the panel's
// parameters, then compares the number of live attachments with the number before the panel was
// built. The count covers all panels, so no other panel may come or go during the check.
Faults checkNoListenerLeft (PanelCheckRig& rig, const qs::gui::PanelRow& row)
{
    const auto before = qs::gui::ControlBinding::liveAttachmentCount();
    auto panel = rig.build (row);
    if (panel == nullptr)
        return {"no panel: the row's factory built nothing"};
    // The parameters are collected now, because the binding that lists them goes away with the
    // panel while the thread still needs them.
    std::vector<juce::RangedAudioParameter*> touched;
    if (const auto* binding = panel->getControlBinding())
        for (const auto& id : binding->getBoundIds())
            if (auto* parameter = rig.parameter (id))
                touched.push_back (parameter);

    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            juce::Random random (8);
            while (running.load())
            {
                buffer.clear();
                rig.processor().processBlock (buffer, midi);
                for (auto* parameter : touched)
                    parameter->setValueNotifyingHost (random.nextFloat());
                ++blocks;
            }
        });
    // Four finished blocks show that the thread is running and parameters are changing before the
    // panel is destroyed.
    while (blocks.load() < 4)
        juce::Thread::sleep (1);
    PanelCheckRig::destroy (panel);
    // Four more blocks follow the destruction, so an attachment left behind would be notified
    // while the thread runs. If 9 blocks were done, this waits for 13.
    const auto at = blocks.load();
    while (blocks.load() < at + 4)
        juce::Thread::sleep (1);
    running = false;
    // The thread uses local variables by reference, so it must have ended before the function
    // returns.
    audio.join();
    // Messages posted during the run are handled before the attachments are counted.
    pumpMessagesFor (20);

    Faults faults;
    const auto after = qs::gui::ControlBinding::liveAttachmentCount();
    if (after != before)
        faults.push_back ("listener left behind: " + std::to_string (after - before) +
                          " attachments outlive the destroyed panel");
    rig.resetParameters();
    return faults;
}

Faults checkOffImage (PanelCheckRig& rig, qs::gui::RandomizableEffectComponent& panel)
{
    const auto* binding = panel.getControlBinding();
    const auto* enable = binding != nullptr ? enableRow (*binding) : nullptr;
    if (enable == nullptr)
        return {"no enable switch: the panel binds no \"Enabled\" switch"};
    auto* parameter = rig.parameter (binding->idsOf (*enable)[0]);
    auto* button = dynamic_cast<juce::Button*> (enable->control);
    if (parameter == nullptr || button == nullptr)
        return {"no enable switch: its parameter or button is missing"};
    // The picture is taken once the button shows the requested state, or after the wait gives up,
    // so a slow control does not leave both shots in the same state.
    const auto shot = [&] (bool on)
    {
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
        pumpMessagesUntil ([&] { return button->getToggleState() == on; });
        return renderComponent (panel);
    };
    const auto on = shot (true), off = shot (false);
    rig.resetParameters();
    // A single differing pixel is enough to pass; how strongly the panel dims is not judged.
    if (countDifferingPixels (on, off) == 0)
        return {"off looks on: the panel's image is the same with its effect switched off"};
    return {};
}
} // namespace qs::test

namespace qs::test
{
Faults checkEffectFollowsParameters (PanelCheckRig& rig, const qs::gui::PanelRow& row)
{
    // The lookup can be an empty function, in which case there is no effect to ask and no fault to
    // report.
    const auto effectAt = rig.context (1.0f).services.effectAt;
    if (!effectAt)
        return {};
    // One panel can edit several places, so the effects at those places are checked along with the
    // row's own.
    std::vector<const char*> places{row.name};
    for (const auto& [place, editingRow] : qs::gui::placesSharingAPanel())
        if (juce::String (editingRow) == row.name)
            places.push_back (place);

    Faults faults;
    auto& tree = rig.processor().parameters;
    for (const auto* place : places)
    {
        auto* effect = effectAt (place);
        if (effect == nullptr)
            continue;
        // The address is compared: the effect must be bound to this very processor's tree. If it
        // is not, testing its values would add nothing, and the next place is tried.
        if (effect->getTree() != &tree)
        {
            faults.push_back (std::string ("effect not following: ") + place +
                              " is bound to no tree, so its panel shows defaults");
            continue;
        }
        // The first continuous parameter moved off its default reaches the effect at once.
        for (int i = 0; i < effect->getNumParameters(); ++i)
        {
            const auto* reader = effect->getReader (i);
            // Parameters without a reader are passed over until one has both a reader and a tree
            // parameter. An effect with no such parameter gives no fault.
            auto* parameter = reader != nullptr ? rig.parameter (effect->getParameterId (i)) : nullptr;
            if (parameter == nullptr)
                continue;
            const float proportion = parameter->getDefaultValue() < 0.5f ? 0.75f : 0.25f;
            // The move goes to the far side of the default, as in offDefault. For an unskewed
            // 0..10 with a default proportion of 0.2, the proportion 0.75 makes the expected value
            // 7.5.
            const float moved = parameter->convertFrom0to1 (proportion);
            parameter->setValueNotifyingHost (proportion);
            // No messages are pumped between the change and this read, so the effect must receive
            // the value within the notification itself.
            if (std::abs (reader->target.load() - moved) > (float)tolerance (*parameter))
                faults.push_back ("effect not following: " + text (effect->getParameterId (i)) + " is " +
                                  std::to_string (moved) + " but " + place + " reads " +
                                  std::to_string (reader->target.load()));
            break;
        }
    }
    // One parameter per effect has been moved and left there, so all go back to their defaults
    // together here.
    rig.resetParameters();
    return faults;
}
} // namespace qs::test
