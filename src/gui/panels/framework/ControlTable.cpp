/*
 * Turns a table of ControlRow entries into working controls: it sets them up, binds them to
 * parameters, hands them to the randomisation controller, resets them and sizes their text boxes.
 * A panel builds rows with the factory functions, then calls setRows, setUp and bind in that
 * order; attachRandomisation and resetToDefaults do nothing until bind has supplied a tree. Each
 * step switches on the row's kind and gets its parameter names from idsOf, so the order of the
 * names there is shared by all of them. The attachments are held in a list parallel to the rows.
 */
#include "gui/panels/framework/ControlTable.h"

#include "gui/foundation/HpLpControl.h"
#include "gui/foundation/TempoSyncControl.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "modulation/qsRandomizationController.h"

#include <atomic>

namespace qs::gui
{
namespace
{
// Counts the Attachment objects alive across all bindings. Sections that attach themselves have no
// such object and are not counted.
std::atomic<int> liveAttachments{0};

// JUCE stores a default in normalised form, 0 to 1, while the controls work in the parameter's own
// units. Example: a linear range of -30 to 0 with a normalised default of 0.5 gives -15, which is
// then snapped to the range's step.
double defaultOf (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (
        range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue())));
}

bool defaultToggleOf (const juce::RangedAudioParameter& parameter)
{
    // A default of exactly 0.5 counts as off.
    return parameter.getDefaultValue() > 0.5f;
}

// Converts a parameter value to the item id that setUpRow gave the matching entry. For value 2
// that is id 2 when the items carry their own values, and id 3 otherwise, since those ids count
// from 1. Both functions must keep the same numbering.
int comboIdFor (const ControlRow& row, double value)
{
    return row.comboItems == ComboItems::itemValue ? juce::roundToInt (value) : juce::roundToInt (value) + 1;
}

void styleTextBox (juce::Slider& slider, TextBox box, float uiScale)
{
    // The size is cut to whole pixels: a width of 70 at scale 1.25 is 87.5 and becomes 87.
    const auto width = (int)((float)box.width * uiScale);
    const auto height = (int)((float)box.height * uiScale);
    // The style is set only when something differs, because setting it makes JUCE rebuild the text
    // box. The third argument of setTextBoxStyle means read-only, hence the inverted flag.
    if (slider.getTextBoxPosition() != juce::Slider::TextBoxBelow ||
        slider.isTextBoxEditable() != box.editable || slider.getTextBoxWidth() != width ||
        slider.getTextBoxHeight() != height)
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, !box.editable, width, height);
}

void giveSlider (qsRandomizableSlider& slider, const juce::RangedAudioParameter& parameter,
                 const juce::String& id, qsRandomizationManager& manager,
                 qsRandomizationController& controller, const juce::StringArray& groups, bool registered)
{
    // The slider gets its manager, identifier and default even when it is not registered;
    // registered decides only whether the controller learns of it.
    slider.randomizationManager = &manager;
    slider.updateProperties();
    slider.setParameterId (id);
    slider.defaultValue = defaultOf (parameter);
    slider.groups = groups;
    if (registered)
        controller.registerSlider (&slider);
}

void giveRangeKnob (TwoValueRotarySlider& knob, const juce::RangedAudioParameter& low,
                    const juce::RangedAudioParameter& high, const juce::String& lowId,
                    qsRandomizationManager& manager, qsRandomizationController& controller,
                    const juce::StringArray& groups, bool registered)
{
    // One knob stands for two parameters but carries only the low one's identifier. Both defaults
    // are set before the knob is registered.
    knob.randomizationManager = &manager;
    knob.setParameterId (lowId);
    knob.defaultLow = defaultOf (low);
    knob.defaultHigh = defaultOf (high);
    knob.groups = groups;
    if (registered)
        controller.registerTwoValueSlider (&knob);
}

// The rate section's knobs with their identifiers, in the order of idsOf.
std::vector<std::pair<qsRandomizableSlider*, juce::String>> rateKnobs (qs::TempoSyncControl& section,
                                                                       const juce::StringArray& ids)
{
    // Positions 0 to 3 are the left and right rate followed by the left and right note value. The
    // sync and link names behind them belong to buttons and are left out.
    return {{&section.leftSlider, ids[0]},
            {&section.rightSlider, ids[1]},
            {&section.leftNoteSlider, ids[2]},
            {&section.rightNoteSlider, ids[3]}};
}
} // namespace

// A common base for attachments of unrelated types, so that one list can own them. The virtual
// destructor lets clearing the list end each connection, and the constructor and destructor keep
// the live count.
class ControlBinding::Attachment
{
public:
    Attachment() { ++liveAttachments; }
    virtual ~Attachment() { --liveAttachments; }

    JUCE_DECLARE_NON_COPYABLE (Attachment)
};

namespace
{
// Wraps one attachment by value: it connects when the wrapper is built and disconnects when the
// wrapper is destroyed.
template <typename Inner> class Held : public ControlBinding::Attachment
{
public:
    template <typename... Args> explicit Held (Args&&... args) : inner (std::forward<Args> (args)...) {}
    Inner inner;
};

template <typename Inner, typename... Args>
std::unique_ptr<ControlBinding::Attachment> makeHeld (Args&&... args)
{
    auto held = std::make_unique<Held<Inner>> (std::forward<Args> (args)...);
    // ItemValueComboAttachment does not send the parameter's value from its constructor, so
    // without this call its box would keep its old choice until the parameter next changed. The
    // test is made at compile time, and a type without the method is just constructed.
    if constexpr (requires { held->inner.sendInitialUpdate(); })
        held->inner.sendInitialUpdate();
    return held;
}
} // namespace

//==============================================================================
ControlRow ControlRow::rotary (juce::Component& knob, const juce::String& suffix, const juce::String& name,
                               const juce::String& tooltip, TextBox textBox)
{
    ControlRow row;
    // The row keeps a plain pointer and owns nothing, so the control must outlive the binding that
    // holds the row.
    row.control = &knob;
    row.kind = ControlKind::rotary;
    row.suffix = suffix;
    row.name = name;
    row.tooltip = tooltip;
    row.textBox = textBox;
    return row;
}

ControlRow ControlRow::bar (juce::Component& bar, const juce::String& suffix, const juce::String& name,
                            const juce::String& tooltip)
{
    // A bar is bound, reset and styled like a rotary; the kind matters only in setUpRow, which
    // leaves a bar's slider style alone.
    auto row = rotary (bar, suffix, name, tooltip);
    row.kind = ControlKind::bar;
    return row;
}

ControlRow ControlRow::toggle (juce::Component& button, const juce::String& suffix, const juce::String& text,
                               const juce::String& tooltip, RowGroups groups)
{
    ControlRow row;
    row.control = &button;
    row.kind = ControlKind::toggle;
    row.suffix = suffix;
    row.name = text;
    row.tooltip = tooltip;
    row.groups = groups;
    return row;
}

ControlRow ControlRow::enableSwitch (juce::Component& button, const juce::String& tooltip)
{
    // The empty text makes setUpRow keep the button's own caption. With prefix "limiter" the
    // identifier is "limiterEnabled". The switchOnly group lets attachRandomisation give the
    // switch other groups than the panel's main controls.
    return toggle (button, "Enabled", {}, tooltip, RowGroups::switchOnly);
}

ControlRow ControlRow::combo (juce::Component& box, const juce::String& suffix,
                              const juce::StringArray& items, const juce::String& tooltip,
                              ComboItems comboItems)
{
    ControlRow row;
    row.control = &box;
    row.kind = ControlKind::combo;
    row.suffix = suffix;
    row.items = items;
    row.tooltip = tooltip;
    row.comboItems = comboItems;
    return row;
}

ControlRow ControlRow::rangeKnob (juce::Component& knob, const juce::String& lowSuffix,
                                  const juce::String& highSuffix, const juce::String& name,
                                  const juce::String& tooltip)
{
    ControlRow row;
    row.control = &knob;
    row.kind = ControlKind::rangeKnob;
    row.lowSuffix = lowSuffix;
    row.highSuffix = highSuffix;
    row.name = name;
    row.tooltip = tooltip;
    return row;
}

ControlRow ControlRow::spreadKnob (juce::Component& knob, const juce::String& lowSuffix,
                                   const juce::String& highSuffix, const juce::String& midSuffix,
                                   const juce::String& name, const juce::String& tooltip)
{
    auto row = rangeKnob (knob, lowSuffix, highSuffix, name, tooltip);
    // A mid suffix makes idsOf return a third identifier, and its presence is how the later steps
    // recognise a knob with a mid value.
    row.midSuffix = midSuffix;
    row.linked = true;
    return row;
}

ControlRow ControlRow::rateSection (juce::Component& section, std::function<double()> tempo, TextBox textBox,
                                    const juce::String& left, const juce::String& right,
                                    const juce::String& sync, const juce::String& link)
{
    ControlRow row;
    row.control = &section;
    row.kind = ControlKind::rateSection;
    // The sync switch takes the plain suffix field. The left and right suffixes are only stems:
    // idsOf adds "Rate" or "Time", and also "NoteValue", so left "Left" under prefix "fx" gives
    // "fxLeftRate" and "fxLeftNoteValue".
    row.suffix = sync;
    row.lowSuffix = left;
    row.highSuffix = right;
    row.linkSuffix = link;
    row.tempo = std::move (tempo);
    row.textBox = textBox;
    return row;
}

ControlRow ControlRow::filterSection (juce::Component& section, TextBox qTextBox)
{
    // No suffixes are stored, because idsOf uses fixed names under the prefix for this kind.
    ControlRow row;
    row.control = &section;
    row.kind = ControlKind::filterSection;
    row.textBox = qTextBox;
    return row;
}

//==============================================================================
ItemValueComboAttachment::ItemValueComboAttachment (juce::RangedAudioParameter& parameter,
                                                    juce::ComboBox& box, juce::UndoManager* undoManager)
    : comboBox (box), attachment (
                          parameter, [this] (float value) { setValue (value); }, undoManager)
{
    comboBox.addListener (this);
}

ItemValueComboAttachment::~ItemValueComboAttachment()
{
    // The box may outlive this object and must not go on calling it.
    comboBox.removeListener (this);
}

void ItemValueComboAttachment::sendInitialUpdate()
{
    attachment.sendInitialUpdate();
}

void ItemValueComboAttachment::setValue (float newValue)
{
    // Setting the id calls comboBoxChanged, which would write the value straight back as if the
    // user had chosen it. The notification has to be synchronous: a delayed one would arrive after
    // the guard had been lifted.
    const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);
    comboBox.setSelectedId (juce::roundToInt (newValue), juce::sendNotificationSync);
}

void ItemValueComboAttachment::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks)
        return;
    // Id 0 is JUCE's mark for no selection, for example after the box is cleared, and is not a
    // value to store. A complete gesture lets the host see the choice as one finished edit.
    if (const auto id = comboBox.getSelectedId(); id != 0)
        attachment.setValueAsCompleteGesture ((float)id);
}

//==============================================================================
ControlBinding::ControlBinding() = default;

ControlBinding::ControlBinding (std::vector<ControlRow> newRows) : rows (std::move (newRows)) {}

ControlBinding::~ControlBinding()
{
    release();
}

int ControlBinding::liveAttachmentCount()
{
    return liveAttachments.load();
}

void ControlBinding::setRows (std::vector<ControlRow> newRows)
{
    // The attachments belong to the old rows by position, so they go before the rows are replaced.
    // The new rows stay unbound until bind is called.
    release();
    rows = std::move (newRows);
}

const ControlRow* ControlBinding::findRow (const juce::Component* control) const
{
    // The result points into the rows, so it is valid only until setRows or addRow changes them.
    for (const auto& row : rows)
        if (row.control == control)
            return &row;
    return nullptr;
}

void ControlBinding::setUp (juce::Component* parent)
{
    for (const auto& row : rows)
        setUpRow (row, parent);
}

void ControlBinding::addRow (ControlRow row, juce::Component* parent)
{
    // Set up first, because the next line moves the row away. No attachment is made here: the new
    // row stays unbound until the next bind.
    setUpRow (row, parent);
    rows.push_back (std::move (row));
}

void ControlBinding::setUpRow (const ControlRow& row, juce::Component* parent)
{
    auto* control = row.control;
    // A row without a control is skipped here, and the casts below likewise pass over a control
    // whose type does not fit its kind.
    if (control == nullptr)
        return;
    if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (control);
        tip != nullptr && row.tooltip.isNotEmpty())
        tip->setTooltip (row.tooltip);
    switch (row.kind)
    {
    case ControlKind::rotary:
        if (auto* slider = dynamic_cast<juce::Slider*> (control))
            slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        control->setName (row.name);
        break;
    case ControlKind::bar:
    case ControlKind::rangeKnob:
        control->setName (row.name);
        break;
    case ControlKind::toggle:
        if (auto* button = dynamic_cast<juce::Button*> (control))
        {
            if (row.name.isNotEmpty())
                button->setButtonText (row.name);
            // Starts off without telling listeners; binding brings in the real state afterwards.
            button->setToggleState (false, juce::dontSendNotification);
        }
        break;
    case ControlKind::combo:
        if (auto* box = dynamic_cast<juce::ComboBox*> (control))
        {
            box->clear (juce::dontSendNotification);
            // Ids run from 1 by position or, for itemValue, come from the number at the start of
            // the text: "4x" gets id 4. Such a text must begin with a number other than 0, since
            // JUCE reserves id 0 for no selection.
            for (int i = 0; i < row.items.size(); ++i)
                box->addItem (row.items[i],
                              row.comboItems == ComboItems::itemValue ? row.items[i].getIntValue() : i + 1);
        }
        break;
    case ControlKind::rateSection:
    case ControlKind::filterSection:
        break;
    }
    // With a null parent the controls are prepared but not added, which leaves that to the caller.
    if (parent != nullptr)
        parent->addAndMakeVisible (control);
}

juce::StringArray ControlBinding::idsOf (const ControlRow& row) const
{
    // Callers pick identifiers by position, so the order within each kind is fixed: a new name may
    // only go at the end, and an optional one must be tested for by its user.
    switch (row.kind)
    {
    case ControlKind::rotary:
    case ControlKind::bar:
    case ControlKind::toggle:
    case ControlKind::combo:
        return {prefix + row.suffix};
    case ControlKind::rangeKnob:
        if (row.midSuffix.isNotEmpty())
            return {prefix + row.lowSuffix, prefix + row.highSuffix, prefix + row.midSuffix};
        return {prefix + row.lowSuffix, prefix + row.highSuffix};
    case ControlKind::rateSection:
    {
        const auto* section = dynamic_cast<const qs::TempoSyncControl*> (row.control);
        // The mode is read on each call, so it has to be set before bind for the names used there
        // and later to agree. Mode 1 gives "Time"; any other mode, or a control of another type,
        // gives "Rate".
        const juce::String word = section != nullptr && section->getMode() == 1 ? "Time" : "Rate";
        juce::StringArray ids{prefix + row.lowSuffix + word, prefix + row.highSuffix + word,
                              prefix + row.lowSuffix + "NoteValue", prefix + row.highSuffix + "NoteValue",
                              prefix + row.suffix};
        // The link name comes last, at position 5, and is there only when the row has a link
        // suffix.
        if (row.linkSuffix.isNotEmpty())
            ids.add (prefix + row.linkSuffix);
        return ids;
    }
    case ControlKind::filterSection:
    {
        juce::StringArray ids{prefix + "HPFFreq", prefix + "LPFFreq", prefix + "FilterQ"};
        // The two mid names take positions 3 and 4 and exist only for a section that has a mid
        // part. Code that reads them must make the same test.
        if (const auto* section = dynamic_cast<const qs::HpLpControl*> (row.control);
            section != nullptr && section->hasMidSection())
            ids.addArray ({prefix + "MidFreq", prefix + "MidGain"});
        return ids;
    }
    }
    return {};
}

juce::StringArray ControlBinding::getBoundIds() const
{
    juce::StringArray ids;
    if (tree == nullptr)
        return ids;
    // Asks idsOf again instead of keeping a list, then drops the names recorded as missing. A name
    // shared by two rows is returned once.
    for (const auto& row : rows)
        for (const auto& id : idsOf (row))
            if (!missing.contains (id))
                ids.addIfNotAlreadyThere (id);
    return ids;
}

void ControlBinding::release()
{
    // Only the attachments go. The rows, tree, prefix and missing names stay, so resetToDefaults
    // still finds its parameters after a release.
    attachments.clear();
}

juce::StringArray ControlBinding::bind (juce::AudioProcessorValueTreeState& treeToUse,
                                        const juce::String& prefixToUse)
{
    // The old attachments must go before new ones are made. Otherwise the first update from the
    // new tree would move the controls, and the old attachments would write those values into the
    // previous parameters.
    release();
    tree = &treeToUse;
    prefix = prefixToUse;
    missing.clear();
    // Each row adds one entry, even a null one, so that attachments[i] keeps belonging to rows[i];
    // rebindRow relies on this.
    for (const auto& row : rows)
        attachments.push_back (bindRow (row));
    return missing;
}

juce::StringArray ControlBinding::rebindRow (const juce::Component& control, const juce::String& newSuffix)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].control == &control)
        {
            // The old attachment is dropped first, so that the value of the new parameter, once
            // shown on the control, is not written into the old one.
            if (i < attachments.size())
                attachments[i].reset();
            // This must run before the suffix changes, because idsOf builds the old names from it.
            // Otherwise a name that the row no longer uses would stay in the missing list.
            for (const auto& id : idsOf (rows[i]))
                missing.removeString (id);
            rows[i].suffix = newSuffix;
            // Before the first bind, or for a row added since, only the suffix is remembered and
            // the next bind uses it.
            if (tree == nullptr || i >= attachments.size())
                return {};
            // Comparing the list before and after yields only what this row added. If "A" was
            // missing and binding adds "B", the result is just "B".
            const auto before = missing;
            attachments[i] = bindRow (rows[i]);
            juce::StringArray added;
            for (const auto& id : missing)
                if (!before.contains (id))
                    added.add (id);
            return added;
        }
    // A control with no row gives the same empty answer as a successful rebind.
    return {};
}

std::unique_ptr<ControlBinding::Attachment> ControlBinding::bindRow (const ControlRow& row)
{
    // Needs a tree: bind sets it beforehand and rebindRow returns early without one.
    auto* undoManager = tree->undoManager;
    const auto ids = idsOf (row);
    const auto parameterAt = [this, &ids] (int index) { return tree->getParameter (ids[index]); };
    // Reports every identifier of the row, for a control of the wrong type or a row whose single
    // parameter is absent.
    const auto unbound = [this, &ids]
    {
        for (const auto& id : ids)
            missing.addIfNotAlreadyThere (id);
    };
    // A section binds what the tree has; the identifiers it lacks are reported.
    const auto noteAbsent = [this, &ids]
    {
        for (const auto& id : ids)
            if (tree->getParameter (id) == nullptr)
                missing.addIfNotAlreadyThere (id);
    };
    auto* control = row.control;

    switch (row.kind)
    {
    case ControlKind::rotary:
    case ControlKind::bar:
    {
        auto* slider = dynamic_cast<juce::Slider*> (control);
        auto* parameter = parameterAt (0);
        if (slider == nullptr || parameter == nullptr)
            unbound();
        else
            return makeHeld<juce::SliderParameterAttachment> (*parameter, *slider, undoManager);
        break;
    }
    case ControlKind::toggle:
    {
        auto* button = dynamic_cast<juce::Button*> (control);
        auto* parameter = parameterAt (0);
        if (button == nullptr || parameter == nullptr)
            unbound();
        else
            return makeHeld<juce::ButtonParameterAttachment> (*parameter, *button, undoManager);
        break;
    }
    case ControlKind::combo:
    {
        // JUCE's own attachment spreads the normalised value over the item positions: with three
        // items, 0.5 selects the middle one. It needs the box filled already, so setUp comes
        // before bind. Items that carry their own values use the other attachment, which matches
        // by id.
        auto* box = dynamic_cast<juce::ComboBox*> (control);
        auto* parameter = parameterAt (0);
        if (box == nullptr || parameter == nullptr)
            unbound();
        else if (row.comboItems == ComboItems::itemValue)
            return makeHeld<ItemValueComboAttachment> (*parameter, *box, undoManager);
        else
            return makeHeld<juce::ComboBoxParameterAttachment> (*parameter, *box, undoManager);
        break;
    }
    case ControlKind::rangeKnob:
    {
        auto* knob = dynamic_cast<TwoValueRotarySlider*> (control);
        if (knob == nullptr)
        {
            unbound();
            break;
        }
        noteAbsent();
        // The low and high parameters are both required. A missing mid parameter is reported above
        // but does not keep the pair from being bound.
        if (parameterAt (0) != nullptr && parameterAt (1) != nullptr)
            return makeHeld<TwoValueRotarySliderAttachment> (
                *tree, ids[0], ids[1], ids.size() > 2 ? ids[2] : juce::String(), *knob, row.linked);
        break;
    }
    case ControlKind::rateSection:
    {
        auto* section = dynamic_cast<qs::TempoSyncControl*> (control);
        if (section == nullptr)
        {
            unbound();
            break;
        }
        noteAbsent();
        // A copy of the row's tempo function is handed over, so the row still has it for a later
        // bind. A row without one gets a constant 120.
        auto tempo = row.tempo ? row.tempo : [] { return 120.0; };
        // The section receives the stems without "Rate", "Time" or "NoteValue", and an empty link
        // name when the row has none.
        section->attach (*tree, prefix + row.lowSuffix, prefix + row.highSuffix, prefix + row.suffix,
                         std::move (tempo),
                         row.linkSuffix.isNotEmpty() ? prefix + row.linkSuffix : juce::String());
        break;
    }
    case ControlKind::filterSection:
    {
        auto* section = dynamic_cast<qs::HpLpControl*> (control);
        if (section == nullptr)
        {
            unbound();
            break;
        }
        noteAbsent();
        section->attach (*tree, prefix);
        break;
    }
    }
    // Null does not always mean failure: the two section kinds attach themselves and also end
    // here. The missing list is what tells whether something could not be bound.
    return nullptr;
}

void ControlBinding::attachRandomisation (qsRandomizationManager& manager,
                                          qsRandomizationController& controller,
                                          const juce::StringArray& mainGroups,
                                          const juce::StringArray& switchGroups)
{
    // The defaults and identifiers come from the bound tree, so bind has to come first.
    if (tree == nullptr)
        return;
    for (const auto& row : rows)
    {
        const auto groups = row.groups == RowGroups::main         ? mainGroups
                            : row.groups == RowGroups::switchOnly ? switchGroups
                                                                  : juce::StringArray();
        // A row of no group still gets its manager, identifier and default below, but its group
        // list is empty and the controller is not told about it.
        const bool registered = row.groups != RowGroups::none;
        const auto ids = idsOf (row);
        const auto parameterFor = [this] (const juce::String& id) { return tree->getParameter (id); };

        switch (row.kind)
        {
        case ControlKind::rotary:
        case ControlKind::bar:
            if (auto* slider = dynamic_cast<qsRandomizableSlider*> (row.control))
                if (auto* parameter = parameterFor (ids[0]))
                    giveSlider (*slider, *parameter, ids[0], manager, controller, groups, registered);
            break;
        case ControlKind::toggle:
            if (auto* button = dynamic_cast<qsRandomizableButton*> (row.control))
                if (auto* parameter = parameterFor (ids[0]))
                {
                    button->randomizationManager = &manager;
                    button->setParameterId (ids[0]);
                    button->updateRandomizableProperty();
                    button->defaultValue = defaultToggleOf (*parameter);
                    button->groups = groups;
                    if (registered)
                        controller.registerButton (button);
                }
            break;
        case ControlKind::combo:
            if (auto* box = dynamic_cast<qsRandomizableComboBox*> (row.control))
                if (auto* parameter = parameterFor (ids[0]))
                {
                    box->randomizationManager = &manager;
                    box->setParameterId (ids[0]);
                    box->updateRandomizableProperty();
                    // The default is stored as an item id, not as a parameter value, so that it
                    // can be compared with what the box selects.
                    box->defaultValue = comboIdFor (row, defaultOf (*parameter));
                    box->groups = groups;
                    if (registered)
                        controller.registerComboBox (box);
                }
            break;
        case ControlKind::rangeKnob:
            if (auto* knob = dynamic_cast<TwoValueRotarySlider*> (row.control))
            {
                auto* low = parameterFor (ids[0]);
                auto* high = parameterFor (ids[1]);
                // The knob is handed over only when both ends have parameters. The mid default is
                // optional and is set before the knob is registered.
                if (low != nullptr && high != nullptr)
                {
                    if (auto* mid = ids.size() > 2 ? parameterFor (ids[2]) : nullptr)
                        knob->defaultMid = defaultOf (*mid);
                    giveRangeKnob (*knob, *low, *high, ids[0], manager, controller, groups, registered);
                }
            }
            break;
        case ControlKind::rateSection:
            // The four knobs are handed over whichever of them is in use; the sync and link
            // switches are not passed on here.
            if (auto* section = dynamic_cast<qs::TempoSyncControl*> (row.control))
                for (auto& [knob, id] : rateKnobs (*section, ids))
                    if (auto* parameter = parameterFor (id))
                        giveSlider (*knob, *parameter, id, manager, controller, groups, registered);
            break;
        case ControlKind::filterSection:
            if (auto* section = dynamic_cast<qs::HpLpControl*> (row.control))
            {
                auto* low = parameterFor (ids[0]);
                auto* high = parameterFor (ids[1]);
                // The dial covers the high-pass and low-pass pair as one range knob and is
                // registered under the high-pass name.
                if (low != nullptr && high != nullptr)
                    giveRangeKnob (section->filterDial, *low, *high, ids[0], manager, controller, groups,
                                   registered);
                if (auto* q = dynamic_cast<qsRandomizableSlider*> (&section->getQSlider()))
                    if (auto* parameter = parameterFor (ids[2]))
                        giveSlider (*q, *parameter, ids[2], manager, controller, groups, registered);
                // Position 4 is the mid gain and exists only under this same condition in idsOf.
                // The mid frequency at position 3 gets no control here.
                if (section->hasMidSection())
                    if (auto* gain = dynamic_cast<qsRandomizableSlider*> (&section->getGainSlider()))
                        if (auto* parameter = parameterFor (ids[4]))
                            giveSlider (*gain, *parameter, ids[4], manager, controller, groups, registered);
            }
            break;
        }
    }
}

void ControlBinding::resetToDefaults() const
{
    if (tree == nullptr)
        return;
    for (const auto& row : rows)
    {
        // Rows of no group keep their values through every reset.
        if (row.groups == RowGroups::none)
            continue;
        const auto ids = idsOf (row);
        // This is the parameter of the row's first identifier. The single-value kinds need no
        // more, the range knob fetches the others itself, and the sections ignore it. If it is
        // absent, the control keeps its value.
        auto* parameter = ids.isEmpty() ? nullptr : tree->getParameter (ids[0]);
        // The values go through the controls with a synchronous notification, so the attachments
        // carry them to the parameters. After a release only the controls would change.
        switch (row.kind)
        {
        case ControlKind::rotary:
        case ControlKind::bar:
            if (auto* slider = dynamic_cast<juce::Slider*> (row.control);
                slider != nullptr && parameter != nullptr)
                slider->setValue (defaultOf (*parameter), juce::sendNotificationSync);
            break;
        case ControlKind::toggle:
            if (auto* button = dynamic_cast<juce::Button*> (row.control);
                button != nullptr && parameter != nullptr)
                button->setToggleState (defaultToggleOf (*parameter), juce::sendNotificationSync);
            break;
        case ControlKind::combo:
            if (auto* box = dynamic_cast<juce::ComboBox*> (row.control);
                box != nullptr && parameter != nullptr)
                box->setSelectedId (comboIdFor (row, defaultOf (*parameter)), juce::sendNotificationSync);
            break;
        case ControlKind::rangeKnob:
            // Nothing is reset unless both ends have parameters; the mid value, where there is
            // one, follows once the range is in place.
            if (auto* knob = dynamic_cast<TwoValueRotarySlider*> (row.control);
                knob != nullptr && parameter != nullptr)
                if (auto* high = tree->getParameter (ids[1]))
                {
                    knob->setLowAndHighValues (defaultOf (*parameter), defaultOf (*high), 3);
                    if (auto* mid = ids.size() > 2 ? tree->getParameter (ids[2]) : nullptr)
                        knob->setMidValue (defaultOf (*mid), 3);
                }
            break;
        case ControlKind::rateSection:
            if (auto* section = dynamic_cast<qs::TempoSyncControl*> (row.control))
                resetRateSection (*section, ids);
            break;
        case ControlKind::filterSection:
            if (auto* section = dynamic_cast<qs::HpLpControl*> (row.control))
                section->resetToDefaults();
            break;
        }
    }
}

// The switches first (switching sync converts between the knobs), then the note values, then the
// rates through the section itself.
void ControlBinding::resetRateSection (qs::TempoSyncControl& section, const juce::StringArray& ids) const
{
    // Position 5 exists only with a link. For an index past the end StringArray returns an empty
    // string, and the null test below then skips the link button.
    const std::pair<juce::Button*, juce::String> switches[] = {{&section.syncButton, ids[4]},
                                                               {&section.linkButton, ids[5]}};
    // A switch that already stands at its default is left alone, so it sets off no conversion
    // between the knobs.
    for (const auto& [button, id] : switches)
        if (auto* parameter = tree->getParameter (id);
            parameter != nullptr && button->getToggleState() != defaultToggleOf (*parameter))
            button->setToggleState (defaultToggleOf (*parameter), juce::sendNotificationSync);
    // Only the note knobs are taken from the list. The rates wait for the section's own reset at
    // the end, which replaces whatever the switches converted into them.
    for (const auto& [knob, id] : rateKnobs (section, ids))
        if (knob == &section.leftNoteSlider || knob == &section.rightNoteSlider)
            if (auto* parameter = tree->getParameter (id))
                knob->setValue (defaultOf (*parameter), juce::sendNotificationSync);
    section.resetToDefaults();
}

void ControlBinding::applyTextBoxStyle (float uiScale) const
{
    // Box sizes are stored unscaled and multiplied here, so this has to be called again whenever
    // the scale changes. Repeated calls at one scale cost little, because styleTextBox skips boxes
    // that already match.
    for (const auto& row : rows)
    {
        if (!row.textBox.shown())
            continue;
        switch (row.kind)
        {
        case ControlKind::rotary:
        case ControlKind::bar:
            if (auto* slider = dynamic_cast<juce::Slider*> (row.control))
                styleTextBox (*slider, row.textBox, uiScale);
            break;
        case ControlKind::rateSection:
            // The rate and note knobs share one box size, so exchanging one pair for the other
            // does not change the layout.
            if (auto* section = dynamic_cast<qs::TempoSyncControl*> (row.control))
                for (auto* knob : {&section->leftSlider, &section->rightSlider, &section->leftNoteSlider,
                                   &section->rightNoteSlider})
                    styleTextBox (*knob, row.textBox, uiScale);
            break;
        case ControlKind::filterSection:
            // The row's text box applies to the Q slider alone; the section's other controls are
            // not styled here.
            if (auto* section = dynamic_cast<qs::HpLpControl*> (row.control))
                styleTextBox (section->getQSlider(), row.textBox, uiScale);
            break;
        // These kinds have no text box to style. They are listed instead of using a default, so
        // that a compiler can warn when a new kind is not handled.
        case ControlKind::toggle:
        case ControlKind::combo:
        case ControlKind::rangeKnob:
            break;
        }
    }
}
} // namespace qs::gui
