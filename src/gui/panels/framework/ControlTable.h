#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class qsRandomizationController;
class qsRandomizationManager;

namespace qs
{
class TempoSyncControl;
}

namespace qs::gui
{
// What a row's control is, which decides how it binds, registers for randomisation and resets.
enum class ControlKind
{
    rotary,        // qsRandomizableSlider as a knob (rotary, horizontal and vertical drag)
    bar,           // qs::gui::VerticalBar or another qsRandomizableSlider kept in its own style
    toggle,        // qsRandomizableButton
    combo,         // qsRandomizableComboBox
    rangeKnob,     // qs::gui::TwoValueRotarySlider on a low and a high parameter
    rateSection,   // qs::TempoSyncControl: two rates (or times), two note values, sync and link
    filterSection, // qs::HpLpControl: "HPFFreq", "LPFFreq", "FilterQ" (and its mid when enabled)
};

// The randomisation groups a row's control joins.
enum class RowGroups
{
    main,       // {"global", key} and the page group: the panel's own strip reaches it
    switchOnly, // {"global"} and the page group: the enable switch, which the panel's strip leaves alone
    none,       // never randomised nor initialised, even globally
};

// How a combo box's items stand for its parameter's value.
enum class ComboItems
{
    choiceIndex, // item id = choice index + 1, in the parameter's order
    itemValue,   // item id = the whole-number value the item's text names ("2", "4", ...)
};

// The value box under a knob, in design units (times the UI scale); a width of 0 sets none.
struct TextBox
{
    int width = 0, height = 0;
    bool editable = true;

    bool shown() const noexcept { return width > 0 && height > 0; }
};

// One control of a panel and what it stands for. The identifier of a parameter is the panel's
// prefix followed by the suffix.
struct ControlRow
{
    juce::Component* control = nullptr;
    ControlKind kind = ControlKind::rotary;
    juce::String suffix;                // rate section: its sync switch
    juce::String lowSuffix, highSuffix; // range knob; rate section: the left and right prefixes
    juce::String midSuffix;             // range knob: its middle value, when it has one
    bool linked = false;                // range knob: ends spread around a fixed centre
    juce::String name;                  // knob, bar and range-knob name; a toggle's text
    juce::String tooltip;
    TextBox textBox;
    RowGroups groups = RowGroups::main;
    ComboItems comboItems = ComboItems::choiceIndex;
    juce::StringArray items;       // combo boxes: filled by setUp
    juce::String linkSuffix;       // rate section's link switch
    std::function<double()> tempo; // rate section: beats per minute for the note values

    static ControlRow rotary (juce::Component& knob, const juce::String& suffix, const juce::String& name,
                              const juce::String& tooltip, TextBox textBox = {});
    static ControlRow bar (juce::Component& bar, const juce::String& suffix, const juce::String& name,
                           const juce::String& tooltip);
    static ControlRow toggle (juce::Component& button, const juce::String& suffix, const juce::String& text,
                              const juce::String& tooltip, RowGroups groups = RowGroups::main);
    // The switch on prefix + "Enabled".
    static ControlRow enableSwitch (juce::Component& button, const juce::String& tooltip);
    static ControlRow combo (juce::Component& box, const juce::String& suffix, const juce::StringArray& items,
                             const juce::String& tooltip, ComboItems comboItems = ComboItems::choiceIndex);
    static ControlRow rangeKnob (juce::Component& knob, const juce::String& lowSuffix,
                                 const juce::String& highSuffix, const juce::String& name,
                                 const juce::String& tooltip);
    // A range knob whose ends lie below and above a fixed centre, the middle value a spread.
    static ControlRow spreadKnob (juce::Component& knob, const juce::String& lowSuffix,
                                  const juce::String& highSuffix, const juce::String& midSuffix,
                                  const juce::String& name, const juce::String& tooltip);
    // Left prefix + "Rate" (or "Time"), + "NoteValue", right likewise, sync and link switches.
    static ControlRow rateSection (juce::Component& section, std::function<double()> tempo,
                                   TextBox textBox = {}, const juce::String& left = "Left",
                                   const juce::String& right = "Right",
                                   const juce::String& sync = "TempoSync",
                                   const juce::String& link = "RateLinked");
    static ControlRow filterSection (juce::Component& section, TextBox qTextBox = {});
};

// A panel's control table and its binding to one prefix of a parameter tree: the one way panels
// bind their controls, register them for randomisation, reset them and style their value boxes.
// Attachments refer to the controls, so a panel declares its binding after its controls (or
// releases it first in its destructor).
class ControlBinding
{
public:
    ControlBinding();
    explicit ControlBinding (std::vector<ControlRow> rows);
    ~ControlBinding();

    void setRows (std::vector<ControlRow> rows);
    const std::vector<ControlRow>& getRows() const noexcept { return rows; }
    const ControlRow* findRow (const juce::Component* control) const;

    // Construction: names, tooltips, knob style, combo items, toggles off; with a parent, each
    // control is also added to it, visible, in table order.
    void setUp (juce::Component* parent = nullptr);
    // Appends a row and sets up its control as setUp does; it binds with the next bind.
    void addRow (ControlRow row, juce::Component* parent = nullptr);

    // Releases the old attachments and binds every row to prefix + suffix. Returns the
    // identifiers it could not bind (the tree lacks them, or the control is not of the row's kind).
    juce::StringArray bind (juce::AudioProcessorValueTreeState& tree, const juce::String& prefix);
    // Binds the row of this control again, to prefix + the new suffix, leaving every other row's
    // attachment alone (a panel that shows one of several parameter sets on the same controls).
    // Returns the identifiers of that row it could not bind; nothing before bind.
    juce::StringArray rebindRow (const juce::Component& control, const juce::String& newSuffix);
    void release();
    bool hasAttachments() const noexcept { return !attachments.empty(); }

    // Gives every control the manager, its parameter id, its default and its groups (main rows
    // mainGroups, switch rows switchGroups) and registers it with the controller once. Rows the
    // tree lacks keep their constructor defaults and are not registered.
    void attachRandomisation (qsRandomizationManager& manager, qsRandomizationController& controller,
                              const juce::StringArray& mainGroups, const juce::StringArray& switchGroups);

    // Every control but those of rows of no group to its parameter's default (normalised default, converted
    // and snapped), with notification, so that the parameters follow; nothing before bind.
    void resetToDefaults() const;
    // Value boxes below the knobs with the rows' sizes times the UI scale, set only where they differ.
    void applyTextBoxStyle (float uiScale) const;

    // Every identifier a row stands for, bound or not, in table order.
    juce::StringArray idsOf (const ControlRow& row) const;
    juce::StringArray getBoundIds() const;
    const juce::StringArray& getMissingIds() const noexcept { return missing; }
    juce::AudioProcessorValueTreeState* getTree() const noexcept { return tree; }
    const juce::String& getPrefix() const noexcept { return prefix; }

    // Attachments made by every binding that are still alive (message thread).
    static int liveAttachmentCount();

    class Attachment;

private:
    std::unique_ptr<Attachment> bindRow (const ControlRow& row);
    static void setUpRow (const ControlRow& row, juce::Component* parent);
    void resetRateSection (qs::TempoSyncControl& section, const juce::StringArray& ids) const;

    std::vector<ControlRow> rows;
    std::vector<std::unique_ptr<Attachment>> attachments; // one slot per row once bound
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::String prefix;
    juce::StringArray missing;

    JUCE_DECLARE_NON_COPYABLE (ControlBinding)
};

// A combo box whose item ids are the whole-number values of its parameter: a pick writes the
// value the item names, a change of the parameter from any thread selects the item on the
// message thread.
class ItemValueComboAttachment : private juce::ComboBox::Listener
{
public:
    ItemValueComboAttachment (juce::RangedAudioParameter& parameter, juce::ComboBox& box,
                              juce::UndoManager* undoManager = nullptr);
    ~ItemValueComboAttachment() override;

    void sendInitialUpdate();

private:
    void setValue (float newValue);
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& comboBox;
    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;
};
} // namespace qs::gui
