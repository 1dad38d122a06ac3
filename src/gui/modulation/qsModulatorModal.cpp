/*
 * Builds and runs the modulator window around one working copy of a parameter's modulation
 * settings, the member called editing. A control's callback writes its field there and calls
 * commitEdit, which hands the copy to the modulation manager; a change made elsewhere arrives
 * through modulationSettingsChanged, which reloads the copy and redraws the controls silently. The
 * timer updates readouts and plot, and turns a burst of edits into one undo step once it pauses.
 * The constructor makes the controls without a parameter, attachToParameter then gives them one,
 * and releaseForClosing drops the borrowed pointers before a later deletion.
 */
#include "gui/modulation/qsModulatorModal.h"

#include "BinaryData.h"
#include "core/SafeFileWriter.h"
#include "core/SettingsFolders.h"
#include "dsp/voice/ScaleTables.h"
#include "formula/FormulaLibrary.h"
#include "gui/foundation/ConfirmReplaceFiles.h"
#include "gui/foundation/DialogSeam.h"
#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/TempoSyncControl.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/modulation/BroadcastModSettingsAction.h"
#include "gui/modulation/PatternSectionRules.h"
#include "modulation/ModulationRandomizer.h"
#include "modulation/ModulationSupport.h"
#include "modulation/ModulationUndoActions.h"
#include "modulation/qsRandomizationManager.h"
#include "state/SettingsManager.h"

#include <cmath>

namespace qs::gui
{
namespace mod = qs::modulation;
namespace mf = qs::dsp::mathformula;
using modulator::Section;

// Takes each target's present settings at once, in the order of targetIds, because undo later
// pairs the two lists by index. The action must therefore be built before the push changes
// anything.
BroadcastModSettingsAction::BroadcastModSettingsAction (mod::qsModulationManager* m,
                                                        const juce::StringArray& targets,
                                                        const mod::ModulationSettings& settings)
    : manager (m), targetIds (targets), source (settings)
{
    oldSettings.reserve ((size_t)targetIds.size());
    for (const auto& id : targetIds)
        oldSettings.push_back (manager->getSettings (id));
}

// Writes the same source to each target. It also serves as redo, and the old settings are not
// taken again then, so undo after a redo still goes back to what was there when the action was
// built.
bool BroadcastModSettingsAction::perform()
{
    for (const auto& id : targetIds)
        manager->setSettings (id, source);
    // JUCE's undo manager keeps an action only when perform returns true; false would drop it from
    // the history.
    return true;
}

// Puts entry i of the old settings back on target i. With targets A and B, oldSettings[0] goes to
// A and oldSettings[1] to B; the double bound keeps the loop inside the shorter list.
bool BroadcastModSettingsAction::undo()
{
    for (size_t i = 0; i < oldSettings.size() && (int)i < targetIds.size(); ++i)
        manager->setSettings (targetIds[(int)i], oldSettings[i]);
    return true;
}

namespace
{
// Timer ticks without a new commit before the open edits become one undo step. commitEdit sets the
// countdown to 12 and each tick lowers it: the first tick sees 12, the twelfth sees 1 and closes
// the group. A further commit on the way starts again from 12.
constexpr int undoGroupTicks = 12;
// Begins with its own full stop because showFormulaError joins it straight onto a message.
const char* const formulaKeepsRunning = ". The previous formula keeps running until this one is fixed.";

// Text of the formula box's tooltip. The variables, functions and limits are written out by hand
// here and not read from the formula compiler, so a change to the formula language needs the same
// change in this text.
juce::String formulaHelpText()
{
    juce::String text = "A formula giving -1..1, worked out about 3000 times a second.\n\nReads: ";
    text << "t, beat, bar, lfo, step, key, env, x, y, note, vel, age, a, b, c, d, pi, e";
    text << "\n  t = seconds, beat = quarter notes, bar = bars (from the host's time signature),\n  lfo / "
            "step / "
            "key / env = this panel's modules (one the formula reads is taken over),\n  x = the position (= "
            "beat "
            "here), y = the formula's own last value,\n  note / vel = the last note, age = seconds since "
            "it,\n  "
            "a / b / c / d = the four knobs below the box, each 0..1.\n\nFunctions: ";
    text << "sin, cos, tri, saw, sqr, abs, floor, ceil, round, frac, sign, exp, log, sqrt, tanh, asin, acos, "
            "atan, log2, tan, rint, sgn, sum, avg, min, max, pow, mod, clamp, if, rand, noise, xor, rem";
    text
        << "\n  tri / saw / sqr have period 1; noise(v) is the same for the same v -- and\n  each panel "
           "draws "
           "its own (a link group shares one).\n\nOperators: + - * / % ^ (power; ** and pow(p, q) too), < <= "
           "> >= == !=, && || !, c ? p : q.\nBitwise, on whole numbers: & | ~ << >> >>>, and xor(p, "
           "q).\nLists: "
           "[p, q, r][i] picks one; i wraps, so [..][floor(beat)] cycles.\nPiecewise:  x%4 < 1 ? p : x%4 < 3 "
           "? "
           "q : r   (mod(x,4) works too).\n// starts a comment that runs to the end of its line.\nA '// "
           "span: 4' "
           "line makes the formula a SHAPE: x wraps (one cycle every 4 beats) and\nthe cycle is scaled to "
           "-1..1 "
           "-- add '// scale: off' to keep its own size.\nA '// seed: 9546' line gives noise() that seed "
           "instead "
           "of the panel's own: panels\nwith the same seed move together, and a new number draws a new "
           "curve.\n\n"
           "Enter applies, Shift+Enter starts a new line. A formula with a mistake is not applied: the last "
           "good "
           "one keeps running.";
    return text;
}

// Selects an entry without firing onChange. An id the menu lacks selects 0, which JUCE shows as an
// empty box: the user sees that the stored value has no entry, while the setting itself stays as
// it is.
void setChoice (juce::ComboBox& box, int id)
{
    if (box.indexOfItemId (id) >= 0)
        box.setSelectedId (id, juce::dontSendNotification);
    else
        box.setSelectedId (0, juce::dontSendNotification);
}
} // namespace

// ---- construction

qsModulatorModal::qsModulatorModal (qsCustomLookAndFeel* lookAndFeelToUse) : laf (lookAndFeelToUse)
{
    // Set before any child is added, so that controls pick up the window's look and feel while
    // they are being built. A null look and feel is allowed, which is why colours and fonts
    // further down are guarded or have a fallback.
    if (laf != nullptr)
        setLookAndFeel (laf);
    getProperties().set ("useBackgroundColour", true);

    // The order fixes the meaning of each frame index: 0 LFO, 1 signal envelope, 2 steps, 3 key
    // envelope, 4 input, 5 formula. resized, setKeySectionsShown and paintOverChildren use these
    // numbers directly, so a reordering has to reach them too.
    static const char* const frameTitles[] = {"       LFO",     "       Signal Env", "       Step Seq",
                                              "       Key Env", "       Input",      "       Formula"};
    // The frames are added first and so lie behind the controls. With mouse clicks turned off, a
    // press on an empty part of a frame reaches the window itself, whose mouseDown may start a
    // drag.
    for (size_t i = 0; i < frames.size(); ++i)
    {
        frames[i].setText (frameTitles[i]);
        frames[i].setTextLabelPosition (juce::Justification::centredLeft);
        frames[i].setInterceptsMouseClicks (false, false);
        addAndMakeVisible (frames[i]);
    }

    buildHeader();
    buildPatternEditors();
    buildLfoSection();
    buildEnvelopeFollowerSection();
    stepSection.build (laf,
                       [this]
                       {
                           // Looks the manager up on every call, so the section can be built
                           // before a parameter is attached and still works after the manager has
                           // been let go, when the factor is 1. Relaxed order is enough because
                           // the value is a lone number that guards no other data.
                           return manager != nullptr
                                      ? manager->getEngine().globalSmoothing.load (std::memory_order_relaxed)
                                      : 1.0f;
                       });
    keyEnvelopeSection.buildKeyedEnvelopeSection();
    inputSection.buildInputSection();
    buildFormulaSection();

    for (auto* note : {&lfoNoteButton, &envNoteButton, &keyEnvNoteButton, &formulaNoteButton})
        note->getProperties().set ("labelOnLeft", true);
    // Has to run after all the build steps, as it finds just the children already added. The knobs
    // here edit a modulation setup and are not modulation targets themselves; centreSlider is left
    // out because it stands for the modulated parameter.
    for (auto* child : getChildren())
    {
        if (auto* knob = dynamic_cast<qsRandomizableSlider*> (child);
            knob != nullptr && knob != &centreSlider)
        {
            knob->modulationSupported = false;
            knob->updateProperties();
        }
        else if (auto* range = dynamic_cast<TwoValueRotarySlider*> (child))
        {
            range->modulationSupported = false;
            range->repaint();
        }
    }
    setSize (getPreferredWidth(), getPreferredHeight());
}

// The open edit group goes first, while manager and tree can still take it. The attachments are
// dropped while the knobs they refer to exist. After releaseForClosing the manager is null, so the
// push returns early and the listener is not removed a second time.
qsModulatorModal::~qsModulatorModal()
{
    pushEditGroup();
    if (manager != nullptr && listening)
        manager->removeListener (this);
    stopTimer();
    centreAttachment.reset();
    rateAttachment.reset();
    depthAttachment.reset();
    // The strips keep a look and feel pointer of their own besides the one every component has, so
    // both are cleared, here and in the loop below.
    for (auto* strip : sectionStrips())
    {
        strip->setCustomLookAndFeel (nullptr);
        strip->repaint();
    }
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

// Makes the window inert while it waits to be deleted. The edit group is pushed and the listener
// removed first, because both need the manager; only then are the pointers nulled. Callbacks that
// still arrive find a null manager or tree and skip the work that needs them.
void qsModulatorModal::releaseForClosing()
{
    // The editor and perhaps the processor go before the modal manager deletes this window.
    pushEditGroup();
    if (manager != nullptr && listening)
        manager->removeListener (this);
    listening = false;
    centreAttachment.reset();
    rateAttachment.reset();
    depthAttachment.reset();
    manager = nullptr;
    tree = nullptr;
    randomization = nullptr;
    stepEditor.setRandomization (nullptr, {});
    envelopeEditor.setRandomization (nullptr);
    stepEditor.setCustomLookAndFeel (nullptr);
    envelopeEditor.setCustomLookAndFeel (nullptr);
    // The controls hold their own copies of the randomisation manager pointer, so clearing the
    // window's member alone would leave them pointing at an object that may go before they do. A
    // new control type that keeps such a pointer needs a branch here and in attachToParameter.
    for (auto* child : getChildren())
    {
        if (auto* knob = dynamic_cast<qsRandomizableSlider*> (child))
            knob->randomizationManager = nullptr;
        else if (auto* box = dynamic_cast<qsRandomizableComboBox*> (child))
            box->randomizationManager = nullptr;
        else if (auto* button = dynamic_cast<qsRandomizableButton*> (child))
            button->randomizationManager = nullptr;
        else if (auto* range = dynamic_cast<TwoValueRotarySlider*> (child))
            range->randomizationManager = nullptr;
    }
    stopTimer();
    for (auto* strip : sectionStrips())
    {
        strip->setScopeStore (nullptr);
        strip->setCustomLookAndFeel (nullptr);
    }
    clearLookAndFeelRecursively (this);
    laf = nullptr;
}

// A strip counts from the moment it is added as a child, so a new section's strip gets its scope
// store on attaching and loses its look and feel on closing without being registered anywhere. The
// pointers are not owned.
std::vector<qs::qsRandomizationControlStrip*> qsModulatorModal::sectionStrips()
{
    // Every strip is a child of the window: the header's and each section's.
    std::vector<qs::qsRandomizationControlStrip*> strips;
    for (auto* child : getChildren())
        if (auto* strip = dynamic_cast<qs::qsRandomizationControlStrip*> (child))
            strips.push_back (strip);
    return strips;
}

// Copies the sizes from the look and feel, or keeps the defaults of Metrics when there is none.
// Going through this one function keeps preferred size, layout and painting on the same numbers.
modulator::Metrics qsModulatorModal::metrics() const
{
    modulator::Metrics m;
    if (laf != nullptr)
    {
        m.scale = laf->uiScale;
        m.rowHeight = laf->rowHeight;
        m.knobSize = laf->knobSize;
        // The two names hide which is which: wide90 carries a cell height and wide100 a cell
        // width. They are multiplied by the scale where they are used, as for the filter knob in
        // layoutSections.
        m.wide90 = laf->knobCellHeight;
        m.wide100 = laf->knobCellWidth;
    }
    return m;
}

// Depends on whether the key sections are shown, as the height does, so setKeySectionsShown has to
// set the bounds again after it changes that flag.
int qsModulatorModal::getPreferredWidth() const
{
    return modulator::preferredWidth (metrics(), keySectionsShown);
}

int qsModulatorModal::getPreferredHeight() const
{
    return modulator::preferredHeight (metrics(), keySectionsShown);
}

// The key names the randomisation group the strip works on, such as "modulation-lfo". The strip
// gets its scope store later, in attachToParameter, and is found there because this function adds
// it as a child.
void qsModulatorModal::setUpStrip (qs::qsRandomizationControlStrip& strip, const juce::String& key,
                                   std::function<void()> onInitialise,
                                   std::function<void (float)> onRandomise)
{
    strip.setCustomLookAndFeel (laf);
    strip.groupKeys = juce::StringArray (key);
    strip.setOnInitialised (std::move (onInitialise));
    strip.setOnRandomised (std::move (onRandomise));
    addAndMakeVisible (strip);
}

// Range and default value are set before onValueChange is installed, and the value without
// notification, so building the window commits nothing. The callback keeps a reference to the
// knob, so the knob must live as long as the window, as its members do.
void qsModulatorModal::setUpKnob (qsRandomizableSlider& knob, const juce::String& id,
                                  const juce::String& name, const juce::String& tooltip, double minimum,
                                  double maximum, double step, double defaultValue,
                                  std::function<void (double)> write, double skew)
{
    const float s = metrics().scale;
    // Added first, so that its value box comes from the window's look and feel.
    addAndMakeVisible (knob);
    knob.setParameterId (id);
    knob.updateProperties();
    knob.defaultValue = defaultValue;
    knob.setName (name);
    knob.setTooltip (tooltip);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, (int)(50 * s), (int)(16 * s));
    knob.setRange (minimum, maximum, step);
    // A factor below 1 gives the low values more of the knob's travel. With 0.5 on a range of 0 to
    // 1 the middle position gives 0.5 squared, which is 0.25.
    if (skew != 1.0)
        knob.setSkewFactor (skew);
    knob.setValue (defaultValue, juce::dontSendNotification);
    // The field is written before commitEdit runs, because commitEdit sends the whole working copy
    // and takes no value from the knob.
    knob.onValueChange = [this, &knob, write = std::move (write)]
    {
        write (knob.getValue());
        commitEdit();
    };
}

// Two knobs share one place: a free rate and a note value. The flag behind the field pointer
// decides which of them shows, here on a click and in refreshAllControls when settings are loaded;
// both places must agree.
void qsModulatorModal::setUpTempoSync (SvgIconButton& button, const juce::String& tooltip,
                                       qsRandomizableSlider& rateKnob, qsRandomizableSlider& noteKnob,
                                       bool mod::ModulationSettings::*field)
{
    // The knob holds an index and shows a name: value 7 gives the eighth entry of the list. The
    // clamp to 0..15 keeps a stray value from reading outside the names, and updateText is needed
    // because the knob already had its text before the function was set.
    noteKnob.textFromValueFunction = [] (double v)
    { return qs::TempoSyncControl::noteValueNames()[juce::jlimit (0, 15, (int)v)]; };
    noteKnob.updateText();
    noteKnob.setVisible (false);

    button.setSvg (juce::String::fromUTF8 (BinaryData::TempoSyncIcon_svg, BinaryData::TempoSyncIcon_svgSize));
    // The button flips its own state before onClick runs, so the callback reads the new state and
    // does not toggle it again.
    button.setClickingTogglesState (true);
    button.setTooltip (tooltip);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    if (laf != nullptr)
    {
        button.normalColour = laf->textColour;
        button.highlightColour = laf->randomizableColour;
        button.onColour = laf->fillColour;
    }
    button.onClick = [this, &button, &rateKnob, &noteKnob, field]
    {
        editing.*field = button.getToggleState();
        rateKnob.setVisible (!(editing.*field));
        noteKnob.setVisible (editing.*field);
        commitEdit();
        resized();
    };
    addAndMakeVisible (button);
}

// Menu ids start at 1, because JUCE keeps 0 for "nothing selected", while the settings count from
// 0. Choosing "Log", the second mapping, gives id 2 and writes 1; setChoice is called with the
// value plus one on the way back.
void qsModulatorModal::setUpChoice (qsRandomizableComboBox& box, const juce::String& id,
                                    const juce::String& tooltip, const juce::StringArray& items,
                                    std::function<void (int)> write)
{
    box.setParameterId (id);
    box.defaultValue = 1;
    box.setTooltip (tooltip);
    box.addItemList (items, 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.onChange = [this, &box, write = std::move (write)]
    {
        // An empty selection would otherwise be written as -1.
        if (box.getSelectedId() <= 0)
            return;
        write (box.getSelectedId() - 1);
        commitEdit();
    };
    addAndMakeVisible (box);
}

// The repaint is needed because paintOverChildren greys out a whole section by its enable flag;
// the button's own redraw would not reach the rest of the frame.
void qsModulatorModal::setUpEnable (RandomizableToggleButton& button, const juce::String& id,
                                    const juce::String& tooltip, bool mod::ModulationSettings::*field)
{
    button.setParameterId (id);
    button.defaultValue = false;
    button.setTooltip (tooltip);
    button.onClick = [this, &button, field]
    {
        editing.*field = button.getToggleState();
        commitEdit();
        repaint();
    };
    addAndMakeVisible (button);
}

// The tooltip set here is the one for a frequency parameter; attachToParameter finds out the real
// case, and updateNoteSnapAvailability then corrects it. The click calls that function too,
// because the scale and range controls depend on whether any source snaps.
void qsModulatorModal::addNoteSwitch (RandomizableToggleButton& button, const juce::String& id,
                                      bool mod::ModulationSettings::*field, const juce::String& word)
{
    button.setParameterId (id);
    button.setComponentID (id);
    button.updateRandomizableProperty();
    button.updateTickColour();
    button.setButtonText ("note");
    button.defaultValue = false;
    button.setTooltip (modulator::noteSnap (true, word).tooltip);
    button.onClick = [this, &button, field]
    {
        editing.*field = button.getToggleState();
        updateNoteSnapAvailability();
        commitEdit();
    };
    addAndMakeVisible (button);
}

// Sets no tooltip, since that depends on the other settings: updateRetriggerAvailability gives the
// button its text together with its enabled state.
void qsModulatorModal::addRetriggerSwitch (RandomizableToggleButton& button, const juce::String& id,
                                           bool mod::ModulationSettings::*field)
{
    button.setParameterId (id);
    button.setComponentID (id);
    button.updateRandomizableProperty();
    button.updateTickColour();
    button.setButtonText ("retrig");
    button.defaultValue = false;
    button.onClick = [this, &button, field]
    {
        editing.*field = button.getToggleState();
        updateRetriggerAvailability();
        commitEdit();
    };
    addAndMakeVisible (button);
}

void qsModulatorModal::buildHeader()
{
    const float s = metrics().scale;
    title.setFont (laf != nullptr ? laf->getScaledFont() : juce::Font (14.0f));
    title.setJustificationType (juce::Justification::centred);
    if (laf != nullptr)
        title.setColour (juce::Label::textColourId, laf->groupTitleBarTextColour);
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);

    setUpStrip (
        headerStrip, "modulation", [this] { initialiseWholeSetup(); },
        [this] (float amount) { randomiseWholeSetup (amount); });

    copyButton.setTooltip ("Copy this parameter's modulation setup (settings + randomize flags)");
    copyButton.onClick = [this] { copySetup(); };
    pasteButton.setTooltip ("Paste a modulation setup (settings + randomize flags) onto this parameter");
    pasteButton.onClick = [this] { pasteSetup(); };
    undoButton.setTooltip ("Undo the last modulation change");
    // Edits still waiting for the timer are recorded first, so that the click takes back the
    // latest change and not the one before it. A guard given by the host of the window takes
    // precedence over calling the tree's undo manager directly.
    undoButton.onClick = [this]
    {
        pushEditGroup();
        if (undoGuard != nullptr)
            undoGuard->undo();
        else if (tree != nullptr && tree->undoManager != nullptr && tree->undoManager->canUndo())
            tree->undoManager->undo();
        updateUndoButtons();
    };
    redoButton.setTooltip ("Redo the last undone modulation change");
    // Recording a waiting edit comes first here as well. With JUCE's undo manager a new action
    // discards what could be redone, so a redo right after a fresh edit has nothing left to do and
    // the edit stays.
    redoButton.onClick = [this]
    {
        pushEditGroup();
        if (undoGuard != nullptr)
            undoGuard->redo();
        else if (tree != nullptr && tree->undoManager != nullptr && tree->undoManager->canRedo())
            tree->undoManager->redo();
        updateUndoButtons();
    };
    saveButton.setTooltip ("Save this parameter's modulation to a file");
    saveButton.onClick = [this] { choosePresetToSave(); };
    loadButton.setTooltip ("Load a modulation preset from a file");
    loadButton.onClick = [this] { choosePresetToLoad(); };
    closeButton.setTooltip ("Close modulation editor");
    // The window does not close itself; it asks whoever set onCloseRequested, and without one the
    // click does nothing.
    closeButton.onClick = [this]
    {
        if (onCloseRequested)
            onCloseRequested();
    };
    pushButton.setTooltip (
        "Push this parameter's modulation setup (settings + randomize flags) to every other "
        "slider that has randomize enabled");
    pushButton.onClick = [this] { pushToAll(); };
    resetFlagsButton.setTooltip ("Put every randomize \"L\" in this modulation window back to its default");
    resetFlagsButton.onClick = [this] { resetRandomizeFlags(); };
    for (auto* button : {&copyButton, &pasteButton, &undoButton, &redoButton, &saveButton, &loadButton,
                         &closeButton, &pushButton, &resetFlagsButton})
        addAndMakeVisible (button);

    // These knobs drive plugin parameters and not fields of the working copy, so they get no
    // commit callback. Their range, default and attachment come from bindKnob once a parameter is
    // known.
    const auto headerKnob = [this, s] (qsRandomizableSlider& knob, const juce::String& name)
    {
        addAndMakeVisible (knob);
        knob.setName (name);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, (int)(60 * s), (int)(16 * s));
    };
    headerKnob (centreSlider, {});
    centreSlider.setTooltip ("Center value: the base parameter value around which modulation oscillates");
    headerKnob (panelRateSlider, "rate");
    panelRateSlider.setTooltip (
        "Panel rate: one multiplier over every FREE-RUNNING source in this panel (1 = as "
        "set, 0 freezes them). Tempo-synced sources follow the global ratio instead.");
    headerKnob (panelDepthSlider, "depth");
    panelDepthSlider.setTooltip (
        "Panel depth: one multiplier over this panel's whole modulation (1 = as set, 0 = "
        "none). Attenuates only -- each source's own depth is what raises it.");
    // Hidden until attachToParameter has found both the rate and the depth parameter of the
    // control.
    for (auto* knob : {&panelRateSlider, &panelDepthSlider})
    {
        knob->modulationSupported = false;
        knob->setVisible (false);
    }

    setUpKnob (rangeSlider, "MOD_RANGE", "range",
               "Semitone span the snapping sources cover at full value, panel-wide. Each source still scales "
               "its own share with its own amount first, so a source at half amount reaches half this span.",
               1.0, 48.0, 1.0, 12.0, [this] (double v) { editing.modSemitoneRange = (int)v; });
    rangeSlider.setTextValueSuffix (" st");
    // The last argument puts 400 ms at the middle of the travel: log(0.5) / log(400 / 4000) is
    // about 0.301, and 4000 times 0.5 to the power 1 / 0.301 gives 400. Without it the middle
    // would be 2000 ms and short times would crowd into the first few degrees.
    setUpKnob (
        smoothSlider, "MOD_SMOOTH", "smooth",
        "Smoothing over the whole panel's FINISHED modulation -- every source together, after they combine "
        "and "
        "after any snap. It is the only pole that can catch a jump made by a combine mode, or by Input "
        "landing on "
        "a new note; and when a source snaps, the value slides between the notes instead of stepping to "
        "them. In "
        "milliseconds, because a summed total has no period of its own to be relative to, unlike each "
        "module's own "
        "Smooth. 0 = off.",
        0.0, 4000.0, 1.0, 0.0, [this] (double v) { editing.modSmoothMs = (float)v; },
        std::log (0.5) / std::log (400.0 / 4000.0));
    smoothSlider.setTextValueSuffix (" ms");
    for (auto* knob : {&rangeSlider, &smoothSlider})
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, (int)(60 * s), (int)(16 * s));

    // A minimum horizontal scale of 1 stops JUCE from squeezing long text to fit. The room must
    // therefore really be there, which is why resized measures the texts and the timer widens the
    // readouts.
    for (auto* label : {&baseLabel, &modLabel, &reachLabel})
    {
        label->setFont (laf != nullptr ? laf->getScaledFont() : juce::Font (14.0f));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setMinimumHorizontalScale (1.0f);
        if (laf != nullptr)
            label->setColour (juce::Label::textColourId, laf->textColour.withMultipliedAlpha (0.7f));
        addAndMakeVisible (label);
    }
    baseLabel.setText ("Base: --", juce::dontSendNotification);
    modLabel.setText ("Mod: --", juce::dontSendNotification);
    reachLabel.setText ("reach: --", juce::dontSendNotification);
    reachLabel.setTooltip (
        "Modulation reach: the lowest and highest values the modulation can take this control "
        "to, with every source's depth, the panel depth and the global depth applied. The faint "
        "band on the knob shows the same span.");

    setUpChoice (mappingBox, "MOD_MAPPING", "Mapping: how modulation offset is applied to the base value",
                 {"Linear", "Log", "Prop"}, [this] (int v) { editing.mappingMode = v; });
    setUpChoice (scaleBox, "MOD_SCALE", "Scale: the notes a snapping source lands on",
                 qs::dsp::getScaleNames(), [this] (int v) { editing.modScale = v; });

    linkGroupBox.setTooltip ("Link this modulation to a group.\nLinked parameters share the same modulation "
                             "settings.");
    linkGroupBox.onChange = [this] { linkGroupChosen (linkGroupBox.getSelectedId()); };
    addAndMakeVisible (linkGroupBox);
    refreshLinkGroupMenu();

    addNoteSwitch (lfoNoteButton, "MOD_LFO_QUANTIZE", &mod::ModulationSettings::lfoQuantize, "LFO");
    addNoteSwitch (envNoteButton, "MOD_ENV_QUANTIZE", &mod::ModulationSettings::envQuantize, "follower");
    addNoteSwitch (keyEnvNoteButton, "MOD_KEYENV_QUANTIZE", &mod::ModulationSettings::keyEnvQuantize,
                   "envelope");
    addRetriggerSwitch (lfoRetriggerButton, "MOD_LFO_RETRIGGER", &mod::ModulationSettings::lfoRetrigger);
    addRetriggerSwitch (stepRetriggerButton, "MOD_STEP_RETRIGGER", &mod::ModulationSettings::stepRetrigger);
}

void qsModulatorModal::buildLfoSection()
{
    using S = mod::ModulationSettings;
    setUpStrip (
        lfoStrip, "modulation-lfo", [this] { initialiseSection (Section::lfo); },
        [this] (float amount) { randomiseSection (Section::lfo, amount); });
    setUpEnable (lfoEnableButton, "MOD_LFO_ENABLE", "Enable/disable LFO modulation", &S::lfoEnabled);
    setUpKnob (lfoRateSlider, "MOD_RATE", "Rate", "LFO speed: controls how fast the modulation oscillates",
               0.0, 1.0, 0.01, 0.5, [this] (double v) { editing.rate = (float)v; });
    // Shares its id with the rate knob above, so one randomise flag covers the rate whether it is
    // free or tied to the tempo.
    setUpKnob (lfoNoteSlider, "MOD_RATE", "Note", "Note value - syncs LFO rate to DAW tempo", 0.0, 15.0, 1.0,
               7.0, [this] (double v) { editing.noteValueIndex = (int)v; });
    setUpTempoSync (lfoSyncButton, "Sync LFO rate to DAW tempo", lfoRateSlider, lfoNoteSlider, &S::tempoSync);

    setUpKnob (lfoDepthSlider, "MOD_LFO_DEPTH", "Depth",
               "LFO depth: amount of modulation applied to the parameter", 0.0, 1.0, 0.01, 0.5,
               [this] (double v) { editing.lfoDepth = (float)v; });
    // The waveform is stored before updateLfoShapeControls runs, as that function reads it from
    // the working copy to decide which extra knobs show.
    setUpChoice (lfoWaveformBox, "MOD_WAVEFORM", "LFO waveform shape", mod::getLfoWaveformNames(),
                 [this] (int v)
                 {
                     editing.waveform = v;
                     updateLfoShapeControls();
                 });
    setUpKnob (
        lfoSmoothSlider, "MOD_SMOOTHING", "Smooth", "Smoothing: reduces abrupt changes in modulation output",
        0.0, 1.0, 0.01, 0.0, [this] (double v) { editing.smoothing = (float)v; }, 0.5);
    setUpKnob (lfoPhaseSlider, "MOD_PHASE", "Phase",
               "Phase offset: shifts the starting point of the LFO cycle", 0.0, 1.0, 0.01, 0.0,
               [this] (double v) { editing.phase = (float)v; });
    setUpKnob (lfoChaosSlider, "MOD_CHAOS_AMOUNT", "Chaos", "Chaos amount: 0=periodic, 1=fully chaotic", 0.0,
               1.0, 0.01, 0.5, [this] (double v) { editing.chaosAmount = (float)v; });
    setUpKnob (lfoDetailSlider, "MOD_PERLIN_OCTAVES", "Detail",
               "Perlin detail: 0=smooth, 1=detailed (more octaves)", 0.0, 1.0, 0.01, 0.5,
               [this] (double v) { editing.perlinOctaves = (float)v; });
    setUpKnob (lfoSeedSlider, "MOD_PERLIN_OFFSET", "Seed",
               "Perlin seed: generates unique noise patterns (0-99)", 0.0, 99.0, 1.0, 0.0,
               [this] (double v) { editing.perlinOffset = (float)v; });
    setUpChoice (lfoCombineBox, "MOD_LFO_COMBINE", "How LFO combines with other modulation sources",
                 modulator::combineOperatorSymbols(), [this] (int v) { editing.lfoCombineMode = v; });
}

void qsModulatorModal::buildEnvelopeFollowerSection()
{
    using S = mod::ModulationSettings;
    setUpStrip (
        envStrip, "modulation-env", [this] { initialiseSection (Section::envelope); },
        [this] (float amount) { randomiseSection (Section::envelope, amount); });
    setUpEnable (envEnableButton, "MOD_ENV_ENABLE", "Enable/disable envelope follower modulation",
                 &S::envEnabled);
    setUpKnob (envAttackSlider, "MOD_ENV_ATTACK", "Attack",
               "Attack: how quickly envelope responds to level increases (ms)", 1.0, 100.0, 0.1, 10.0,
               [this] (double v) { editing.envAttackMs = (float)v; });
    setUpKnob (
        envReleaseSlider, "MOD_ENV_RELEASE", "Release",
        "Release: how quickly envelope responds to level decreases (ms)", 10.0, 1000.0, 1.0, 100.0,
        [this] (double v) { editing.envReleaseMs = (float)v; }, 0.5);
    setUpKnob (envThresholdSlider, "MOD_ENV_THRESHOLD", "Thresh",
               "Threshold: minimum signal level required for envelope to activate", 0.0, 1.0, 0.01, 0.0,
               [this] (double v) { editing.envThreshold = (float)v; });
    setUpKnob (
        envAmountSlider, "MOD_ENV_AMOUNT", "Amount",
        "Amount: multiplier for envelope effect (higher = more dramatic)", 0.0, 9.0, 0.01, 1.0,
        [this] (double v) { editing.envAmount = (float)v; }, 0.5);

    // Set up by hand because this knob carries two values and setUpKnob handles one. It is added
    // before the rest for the same reason as there.
    addAndMakeVisible (envFilterSlider);
    envFilterSlider.setParameterId ("MOD_ENV_FILTER");
    envFilterSlider.setName ("HP/LP");
    envFilterSlider.setTooltip (
        "HP/LP filter applied to the tracked signal before the envelope follower - e.g. "
        "narrow to the bass so only low frequencies drive the modulation");
    envFilterSlider.setRange (20.0, 20000.0, 1.0, 0.3);
    envFilterSlider.defaultLow = 20.0;
    envFilterSlider.defaultHigh = 20000.0;
    envFilterSlider.setLowAndHighValues (20.0, 20000.0, juce::dontSendNotification);
    envFilterSlider.suffix = " Hz";
    envFilterSlider.decimals = 0;
    // Both ends are written on every change, the low one as the high-pass and the high one as the
    // low-pass frequency. A span of 20 to 200 Hz lets just the bass drive the follower.
    envFilterSlider.onValuesChange = [this]
    {
        editing.envHpFreq = (float)envFilterSlider.getLowValue();
        editing.envLpFreq = (float)envFilterSlider.getHighValue();
        commitEdit();
    };

    // The ids 1 and 3 leave a gap, so the stored source is 0 or 2. setUpChoice numbers its items
    // without gaps and would store 1 for the sidechain, which is why this box is filled by hand.
    envSourceBox.setParameterId ("MOD_ENV_SOURCE");
    envSourceBox.defaultValue = 1;
    envSourceBox.setTooltip ("Source: which audio signal to follow for envelope");
    envSourceBox.addItem ("Input", 1);
    envSourceBox.addItem ("Sidechain", 3);
    envSourceBox.setSelectedId (1, juce::dontSendNotification);
    envSourceBox.onChange = [this]
    {
        if (envSourceBox.getSelectedId() <= 0)
            return;
        editing.envSource = envSourceBox.getSelectedId() - 1;
        commitEdit();
    };
    addAndMakeVisible (envSourceBox);

    envInvertButton.setButtonText ("1-env");
    envInvertButton.setTooltip ("Invert envelope: loud = low, quiet = high");
    envInvertButton.onClick = [this]
    {
        editing.envInvert = envInvertButton.getToggleState();
        commitEdit();
    };
    addAndMakeVisible (envInvertButton);
    setUpChoice (envCombineBox, "MOD_ENV_COMBINE", "How envelope combines with other modulation sources",
                 modulator::combineOperatorSymbols(), [this] (int v) { editing.envCombineMode = v; });
}

void qsModulatorModal::buildFormulaSection()
{
    using S = mod::ModulationSettings;
    setUpStrip (
        formulaStrip, "modulation-expr", [this] { initialiseSection (Section::formula); },
        [this] (float amount) { randomiseSection (Section::formula, amount); });
    setUpEnable (
        formulaEnableButton, "MOD_EXPR_ENABLE",
        "Enable/disable the formula: typed, picked or loaded from a file, worked out about 3000 times a "
        "second",
        &S::exprEnabled);

    formulaEditor.setMultiLine (true, true);
    formulaEditor.setReturnKeyStartsNewLine (false);
    formulaEditor.setTextToShowWhenEmpty ("e.g.  sin(2*pi*beat) * step",
                                          laf != nullptr ? laf->fillColour.withAlpha (0.4f)
                                                         : juce::Colours::grey);
    formulaEditor.setTooltip (formulaHelpText());
    formulaEditor.getProperties().set ("plainOutline", true);
    if (laf != nullptr)
    {
        formulaEditor.setFont (laf->getScaledFont());
        formulaEditor.setColour (juce::TextEditor::textColourId, laf->fillColour);
        formulaEditor.setColour (juce::CaretComponent::caretColourId, laf->fillColour);
        formulaEditor.setColour (juce::TextEditor::backgroundColourId, laf->trackColour);
        formulaEditor.setColour (juce::TextEditor::highlightColourId, laf->fillColour.withAlpha (0.3f));
        formulaEditor.setColour (juce::TextEditor::outlineColourId, laf->outlineColour.withAlpha (0.4f));
        formulaEditor.setColour (juce::TextEditor::focusedOutlineColourId, laf->fillColour);
    }
    // Return and loss of focus both apply the text, so leaving the box after Return calls
    // applyFormulaText twice; the second call finds the text already running and commits nothing.
    // Escape goes the other way and puts the running formula back.
    formulaEditor.onReturnKey = [this] { applyFormulaText(); };
    formulaEditor.onFocusLost = [this] { applyFormulaText(); };
    formulaEditor.onEscapeKey = [this] { showRunningFormula(); };
    addAndMakeVisible (formulaEditor);

    for (auto* label : std::initializer_list<juce::Label*>{&formulaErrorLabel, &formulaStatusLabel})
    {
        label->setFont (laf != nullptr ? laf->getScaledFont() : juce::Font (14.0f));
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }
    formulaErrorLabel.setJustificationType (juce::Justification::centredLeft);
    formulaStatusLabel.setJustificationType (juce::Justification::bottomRight);
    formulaStatusLabel.setBorderSize ({});
    if (laf != nullptr)
        formulaStatusLabel.setColour (juce::Label::textColourId, laf->modulationColour);

    formulaSaveButton.setTooltip (
        "Save this formula as an .qsFormula text file, in its folder unless you choose "
        "another. The saved file becomes the formula's file.");
    formulaSaveButton.onClick = [this] { chooseFormulaFileToSave(); };
    addAndMakeVisible (formulaSaveButton);

    formulaFileButton.setButtonText ("load...");
    formulaFileButton.setTooltip (
        "Left-click: load a formula from a text file (.qsFormula, .txt) -- its folder "
        "becomes this formula's library: < and > step through it.  |  Right-click: "
        "toggle randomizable -- a randomize picks another formula from that folder.");
    if (laf != nullptr)
    {
        formulaFileButton.setColour (qsFileLabelButton::bodyColourId, laf->trackColour);
        formulaFileButton.setColour (qsFileLabelButton::textColourId, laf->buttonTextColour);
        formulaFileButton.setFont (laf->getScaledFont());
    }
    formulaFileButton.onClick = [this] { chooseFormulaFileToLoad(); };
    // The flag changes in the randomisation manager, not in the working copy.
    // captureRandomizeFlags takes it over on a timer tick, or earlier when an action needs the
    // flags.
    formulaFileButton.rightClickCallback = [this] (const juce::MouseEvent&)
    {
        if (randomization != nullptr)
            randomization->toggleRandomizable ("MOD_EXPR_FILE");
        refreshFormulaFileButton();
    };
    addAndMakeVisible (formulaFileButton);

    const juce::String stepTip = " formula in this formula's folder (the default one, with the ready-made "
                                 "formulas, for a typed formula)";
    formulaPreviousButton.setIcon (
        juce::String::fromUTF8 (BinaryData::IrPreviousIcon_svg, BinaryData::IrPreviousIcon_svgSize));
    formulaNextButton.setIcon (
        juce::String::fromUTF8 (BinaryData::IrNextIcon_svg, BinaryData::IrNextIcon_svgSize));
    formulaPreviousButton.setTooltip ("The previous" + stepTip);
    formulaPreviousButton.onClick = [this] { stepFormula (-1); };
    formulaNextButton.setTooltip ("The next" + stepTip);
    formulaNextButton.onClick = [this] { stepFormula (1); };
    addAndMakeVisible (formulaPreviousButton);
    addAndMakeVisible (formulaNextButton);

    setUpKnob (formulaDepthSlider, "MOD_EXPR_DEPTH", "Depth",
               "Formula depth: how much of the formula's -1..1 reaches the "
               "parameter",
               0.0, 1.0, 0.01, 0.5, [this] (double v) { editing.exprDepth = (float)v; });
    setUpChoice (formulaCombineBox, "MOD_EXPR_COMBINE",
                 "How the formula combines with the other modulation sources",
                 modulator::combineOperatorSymbols(), [this] (int v) { editing.exprCombineMode = v; });
    addNoteSwitch (formulaNoteButton, "MOD_EXPR_QUANTIZE", &S::exprQuantize, "formula");
    // The four knobs are named a to d by counting on from 'a', and share one id, hence one
    // randomise flag. updateFormulaAnnotations runs after the value is stored and before
    // setUpKnob's callback commits, so the manager receives both together.
    for (int i = 0; i < 4; ++i)
        setUpKnob (formulaKnobs[(size_t)i], "MOD_EXPR_KNOBS",
                   juce::String::charToString ((juce::juce_wchar) ('a' + i)), {}, 0.0, 1.0, 0.001, 0.5,
                   [this, i] (double v)
                   {
                       editing.exprKnobs[i] = (float)v;
                       mod::updateFormulaAnnotations (editing);
                   });
}

// ---- attach

void qsModulatorModal::attachToParameter (const juce::String& id, const juce::String& name,
                                          mod::qsModulationManager* modulationManager,
                                          qsRandomizationManager* randomizationManager,
                                          juce::AudioProcessorValueTreeState* parameterTree)
{
    // The pointers are taken first because everything after this leans on them. Then come the
    // controls' randomisation manager, the attachments, the settings, and last the refresh, which
    // needs the settings and the frequency test. Manager, randomisation manager and tree may each
    // be null; the parts that need them are then skipped.
    parameterId = id;
    parameterName = name;
    manager = modulationManager;
    randomization = randomizationManager;
    stepEditor.setRandomization (randomization, "MOD_STEP_VALUES");
    envelopeEditor.setRandomization (randomization);
    envelopeEditor.randomiseId = "MOD_KEYENV_SHAPE";
    stepEditor.onRandomisePattern = [this] { randomisePattern (mod::RandomizeKind::StepPattern); };
    envelopeEditor.onAltRightClick = [this] (const juce::MouseEvent&)
    { randomisePattern (mod::RandomizeKind::KeyEnvelopeShape); };
    tree = parameterTree;
    // Dropped before a new one is made. Assigning over it would build the new attachment while the
    // old one still listened to the same knob, tying the knob to two parameters for a moment.
    centreAttachment.reset();
    // Each strip shows the scope stored for its key and stores what the user picks.
    for (auto* strip : sectionStrips())
        strip->setScopeStore (randomization);

    for (auto* child : getChildren())
    {
        if (auto* knob = dynamic_cast<qsRandomizableSlider*> (child))
        {
            knob->randomizationManager = randomization;
            knob->updateProperties();
        }
        else if (auto* box = dynamic_cast<qsRandomizableComboBox*> (child))
        {
            box->randomizationManager = randomization;
            box->updateRandomizableProperty();
        }
        else if (auto* button = dynamic_cast<qsRandomizableButton*> (child))
        {
            button->randomizationManager = randomization;
            button->updateRandomizableProperty();
        }
        else if (auto* range = dynamic_cast<TwoValueRotarySlider*> (child))
            range->randomizationManager = randomization;
    }

    const auto bindKnob =
        [this] (qsRandomizableSlider& knob, juce::RangedAudioParameter& parameter,
                const juce::String& knobName,
                std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment)
    {
        // The parameter's range is in float and the slider's in double, so it is rebuilt field by
        // field, keeping interval and skew. The attachment comes last, when range and id are in
        // place.
        const auto range = parameter.getNormalisableRange();
        knob.setNormalisableRange ({range.start, range.end, range.interval, range.skew, range.symmetricSkew});
        knob.setParameterId (parameter.paramID);
        if (knobName.isNotEmpty())
            knob.setName (knobName);
        // JUCE reports a parameter's default on the 0..1 scale, while the knob wants real units:
        // on a linear range from 20 to 220 a default of 0.5 becomes 120.
        knob.defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());
        knob.updateProperties();
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            *tree, parameter.paramID, knob);
    };
    juce::RangedAudioParameter* parameter = tree != nullptr ? tree->getParameter (id) : nullptr;
    if (parameter != nullptr)
    {
        bindKnob (centreSlider, *parameter, name, centreAttachment);
        if (manager != nullptr)
            manager->registerSlider (&centreSlider);
    }

    rateAttachment.reset();
    depthAttachment.reset();
    auto* rateParameter = tree != nullptr ? tree->getParameter (mod::modRateParameterId (id)) : nullptr;
    auto* depthParameter = tree != nullptr ? tree->getParameter (mod::modDepthParameterId (id)) : nullptr;
    // Both or neither: if one of the two parameters is missing, neither knob is bound or shown,
    // and computeLayout is told so through this flag.
    panelKnobs = rateParameter != nullptr && depthParameter != nullptr;
    if (panelKnobs)
    {
        bindKnob (panelRateSlider, *rateParameter, {}, rateAttachment);
        bindKnob (panelDepthSlider, *depthParameter, {}, depthAttachment);
    }
    panelRateSlider.setVisible (panelKnobs);
    panelDepthSlider.setVisible (panelKnobs);

    // The flag keeps a second attach from adding the window twice, and tells the closing code
    // whether there is a listener to remove.
    if (manager != nullptr && !listening)
    {
        manager->addListener (this);
        listening = true;
    }
    editing = manager != nullptr ? manager->getSettings (id) : mod::ModulationSettings{};

    // Collects the parameter's own text at 21 points, 0, 0.05, 0.10 and so on to 1, so that
    // resized can reserve room for the widest and the labels do not shift while the value moves.
    // resized must follow for the new widths to count.
    readoutTexts.clear();
    if (parameter != nullptr)
        for (int i = 0; i <= 20; ++i)
            readoutTexts.add (parameter->getText ((float)i / 20.0f, 64));
    resized();

    // Snapping to notes makes sense just for a frequency, which is told from the parameter's unit
    // label. For other units the snap flags are cleared, and the settings go back to the manager
    // only when clearNoteSnapFlags returns true. This is written directly, without opening an undo
    // group.
    frequencyBased = parameter != nullptr && modulator::isFrequencyUnit (parameter->getLabel());
    if (!frequencyBased && modulator::clearNoteSnapFlags (editing) && manager != nullptr)
        manager->setSettings (id, editing);

    // Without a manager there is nobody to ask, and the key sections are shown.
    setKeySectionsShown (manager == nullptr || manager->getEngine().keySourcesEnabled);
    title.setText (name + " Mod", juce::dontSendNotification);
    refreshAllControls();
    refreshLinkGroupMenu();
    pasteButton.setEnabled (manager != nullptr && manager->isClipboardFilled());

    undoTracking = tree != nullptr && tree->undoManager != nullptr;
    undoButton.setVisible (true);
    redoButton.setVisible (true);
    groupPending = false;
    groupCountdown = 0;
    updateUndoButtons();
    applyRandomizeFlags();

    // Clears what the plot recorded, so that a newly attached parameter does not start with the
    // trace of the one before.
    outputHistory.fill (0.0f);
    historyIndex = 0;
    start (33, false);
    // JUCE calls resized from setBounds only when the size changes. The explicit call covers the
    // case where the size stays but the readout widths or the visible knobs have changed.
    setBounds (getX(), getY(), getPreferredWidth(), getPreferredHeight());
    resized();
}

void qsModulatorModal::setHostContextMenuCallback (
    std::function<void (juce::String, juce::Point<int>)> callback)
{
    // These three knobs stand for plugin parameters the host knows, so a host menu applies to
    // them. The other knobs edit the modulation settings, which are not parameters of their own.
    for (auto* knob : {&centreSlider, &panelRateSlider, &panelDepthSlider})
        knob->setHostContextMenuCallback (callback);
}

void qsModulatorModal::setKeySectionsShown (bool shown)
{
    // Leaving early avoids a needless resize. The size has to be set again afterwards because both
    // preferred width and height depend on this flag.
    if (shown == keySectionsShown)
        return;
    keySectionsShown = shown;
    // Besides the two section frames, the retrigger switches of the LFO and the step section go
    // too: they sit in sections that stay, but belong to the key sources.
    for (auto* c :
         std::initializer_list<juce::Component*>{&frames[3], &frames[4], &lfoRetriggerButton,
                                                 &stepRetriggerButton, &keyEnvNoteButton, &envelopeEditor})
        c->setVisible (shown);
    keyEnvelopeSection.setShown (shown);
    inputSection.setShown (shown);
    setBounds (getX(), getY(), getPreferredWidth(), getPreferredHeight());
    resized();
}

// ---- edit and commit

void qsModulatorModal::commitEdit()
{
    // The callbacks of the setting controls end up here. The working copy is sent whole, so a
    // callback must have finished writing its field first, and a field left stale in the copy
    // would overwrite the manager's.
    updateRetriggerAvailability();
    if (manager == nullptr)
        return;
    // The first commit of a group remembers where it started, and each later one just winds the
    // countdown up again. A knob drag with forty value changes thus becomes one undo step, from
    // the state before the first change to the state after the last.
    if (undoTracking)
    {
        if (!groupPending)
        {
            // Read before setSettings below; afterwards the manager would already hold the new
            // values, and undo would have nothing to go back to.
            before = manager->getSettings (parameterId);
            groupPending = true;
        }
        groupCountdown = undoGroupTicks;
    }
    // A notification that arrives while setSettings runs is this window's own change. The flag
    // makes modulationSettingsChanged ignore it; otherwise each knob movement would reload the
    // copy and refresh every control, the formula box included, in the middle of the edit.
    committing = true;
    manager->setSettings (parameterId, editing);
    committing = false;
}

// Turns the waiting edits into one transaction. Anything that starts a transaction of its own or
// walks the history, such as paste, flag reset, undo and redo, calls this first so that the steps
// stay in order. The pending flag is cleared at the start, so a call that comes back in here does
// nothing.
void qsModulatorModal::pushEditGroup()
{
    if (!groupPending)
        return;
    groupPending = false;
    if (tree == nullptr || tree->undoManager == nullptr || manager == nullptr)
        return;
    // The end state comes from the manager and not from the working copy. If it equals the start,
    // for example after a knob went from 0.5 to 0.7 and back, no empty undo step is made.
    const auto current = manager->getSettings (parameterId);
    if (current.isEquivalentTo (before))
        return;
    tree->undoManager->beginNewTransaction ("Modulation");
    tree->undoManager->perform (new mod::ModulationSettingsAction (manager, parameterId, before, current));
}

// Runs on every timer tick as well as after the window's own actions, because the history is
// shared and can change without this window taking part.
void qsModulatorModal::updateUndoButtons()
{
    auto* undo = tree != nullptr ? tree->undoManager : nullptr;
    undoButton.setEnabled (undoGuard != nullptr ? undoGuard->canUndo() : undo != nullptr && undo->canUndo());
    redoButton.setEnabled (undoGuard != nullptr ? undoGuard->canRedo() : undo != nullptr && undo->canRedo());
}

// Takes in changes made outside the controls, such as an undo, and ignores the window's own
// commits and other parameters. The working copy is replaced whole.
void qsModulatorModal::modulationSettingsChanged (const juce::String& id)
{
    if (committing || id != parameterId || manager == nullptr)
        return;
    editing = manager->getSettings (id);
    refreshAllControls();
    // The flags in the randomisation manager must follow the masks just loaded. Otherwise the next
    // captureRandomizeFlags would read the old flags there and write them back over the new masks.
    applyRandomizeFlags();
}

// Shows the working copy in the controls without notifying, so no callback fires and nothing is
// committed. A new setting needs a line here as well as its callback, or loading, undo and
// randomising would leave its control showing the old value.
void qsModulatorModal::refreshAllControls()
{
    refreshPatternEditors();
    const auto& s = editing;
    constexpr auto quiet = juce::dontSendNotification;
    lfoEnableButton.setToggleState (s.lfoEnabled, quiet);
    lfoRateSlider.setValue (s.rate, quiet);
    lfoNoteSlider.setValue (s.noteValueIndex, quiet);
    lfoSyncButton.setToggleState (s.tempoSync, quiet);
    lfoDepthSlider.setValue (s.lfoDepth, quiet);
    setChoice (lfoWaveformBox, s.waveform + 1);
    lfoSmoothSlider.setValue (s.smoothing, quiet);
    lfoPhaseSlider.setValue (s.phase, quiet);
    lfoChaosSlider.setValue (s.chaosAmount, quiet);
    lfoDetailSlider.setValue (s.perlinOctaves, quiet);
    lfoSeedSlider.setValue (s.perlinOffset, quiet);
    setChoice (lfoCombineBox, s.lfoCombineMode + 1);
    lfoRateSlider.setVisible (!s.tempoSync);
    lfoNoteSlider.setVisible (s.tempoSync);

    envEnableButton.setToggleState (s.envEnabled, quiet);
    envAttackSlider.setValue (s.envAttackMs, quiet);
    envReleaseSlider.setValue (s.envReleaseMs, quiet);
    envThresholdSlider.setValue (s.envThreshold, quiet);
    envAmountSlider.setValue (s.envAmount, quiet);
    envFilterSlider.setLowAndHighValues (s.envHpFreq, s.envLpFreq, juce::dontSendNotification);
    setChoice (envSourceBox, s.envSource + 1);
    envInvertButton.setToggleState (s.envInvert, quiet);
    setChoice (envCombineBox, s.envCombineMode + 1);

    formulaEnableButton.setToggleState (s.exprEnabled, quiet);
    formulaDepthSlider.setValue (s.exprDepth, quiet);
    setChoice (formulaCombineBox, s.exprCombineMode + 1);
    formulaNoteButton.setToggleState (s.exprQuantize, quiet);
    // Puts the running formula back in the box, over text that was typed and not applied.
    showRunningFormula();

    keyEnvelopeSection.refresh();
    inputSection.refresh();

    rangeSlider.setValue (s.modSemitoneRange, quiet);
    smoothSlider.setValue (s.modSmoothMs, quiet);
    setChoice (mappingBox, s.mappingMode + 1);
    setChoice (scaleBox, s.modScale + 1);
    lfoNoteButton.setToggleState (s.lfoQuantize, quiet);
    envNoteButton.setToggleState (s.envQuantize, quiet);
    keyEnvNoteButton.setToggleState (s.keyEnvQuantize, quiet);
    lfoRetriggerButton.setToggleState (s.lfoRetrigger, quiet);
    stepRetriggerButton.setToggleState (s.stepRetrigger, quiet);

    updateLfoShapeControls();
    updateNoteSnapAvailability();
    updateRetriggerAvailability();
    repaint();
}

// The numbers are positions in the list of waveform names, counted from 0: 7 is the one with a
// chaos amount, 8 the Perlin noise. layoutSections gives Chaos and Detail the same place, so the
// two must not show together.
void qsModulatorModal::updateLfoShapeControls()
{
    lfoChaosSlider.setVisible (editing.waveform == 7);
    lfoDetailSlider.setVisible (editing.waveform == 8);
    lfoSeedSlider.setVisible (editing.waveform == 8);
    resized();
}

// Runs on every commit, so during a drag many times a second. Each button's last shown state is
// kept, and the button is touched only when its availability changes; while the optional is still
// empty, the first call sets it in any case.
void qsModulatorModal::updateRetriggerAvailability()
{
    const auto apply = [] (juce::Button& button, const modulator::Availability& a, std::optional<bool>& shown)
    {
        if (shown.has_value() && *shown == a.available)
            return;
        shown = a.available;
        button.setEnabled (a.available);
        button.setTooltip (a.tooltip);
    };
    apply (lfoRetriggerButton, modulator::lfoRetrigger (editing), lfoRetriggerShown);
    apply (stepRetriggerButton, modulator::stepRetrigger (editing), stepRetriggerShown);
}

void qsModulatorModal::updateNoteSnapAvailability()
{
    lfoSmoothSlider.setEnabled (true);
    const std::pair<juce::Button*, const char*> notes[] = {{&formulaNoteButton, "formula"},
                                                           {&lfoNoteButton, "LFO"},
                                                           {&envNoteButton, "follower"},
                                                           {&keyEnvNoteButton, "envelope"}};
    // The word goes into the tooltip, so that each switch explains itself for its own source.
    // Whether it can be used depends on the parameter alone, not on its section being enabled.
    for (const auto& [button, word] : notes)
    {
        const auto a = modulator::noteSnap (frequencyBased, word);
        button->setEnabled (a.available);
        button->setTooltip (a.tooltip);
    }
    smoothSlider.setEnabled (true);
    // Scale and range depend on the settings too, not just on the parameter, so this function must
    // run again whenever a snap switch changes.
    const bool snapControls = modulator::scaleAndRangeEnabled (frequencyBased, editing);
    scaleBox.setEnabled (snapControls);
    rangeSlider.setEnabled (snapControls);
}

// ---- randomize flags

void qsModulatorModal::applyRandomizeFlags()
{
    // An id is matched to its mask bit by its position in randomizeIds. Moving or inserting an
    // entry in that list would give masks that are already stored another meaning. Flags that
    // agree are left alone, so the manager is not told of changes that are none.
    if (randomization != nullptr)
    {
        const modulator::Masks masks{editing.nonRandomizableMask, editing.nonRandomizableMask2};
        const auto& ids = modulator::randomizeIds();
        for (int i = 0; i < ids.size(); ++i)
        {
            const bool flag = modulator::isRandomizableIn (masks, i);
            if (randomization->isRandomizable (ids[i]) != flag)
                randomization->setRandomizable (ids[i], flag);
        }
    }
    refreshRandomizableProperties();
}

void qsModulatorModal::refreshRandomizableProperties()
{
    for (auto* child : getChildren())
    {
        if (auto* knob = dynamic_cast<qsRandomizableSlider*> (child))
        {
            // A knob without an id, or a window without a randomisation manager, counts as
            // randomizable as long as the knob supports it. The property is compared first, so
            // that a refresh repaints just the knobs whose mark changes.
            const auto& id = knob->getParameterId();
            const bool flag = knob->randomizationSupported && (randomization == nullptr || id.isEmpty() ||
                                                               randomization->isRandomizable (id));
            if (knob->getProperties()["randomizable"] != juce::var (flag))
            {
                knob->getProperties().set ("randomizable", flag);
                knob->repaint();
            }
        }
        else if (auto* box = dynamic_cast<qsRandomizableComboBox*> (child))
            box->updateRandomizableProperty();
        else if (auto* button = dynamic_cast<qsRandomizableButton*> (child))
            button->updateRandomizableProperty();
    }
    refreshFormulaFileButton();
}

// The reverse of applyRandomizeFlags: reads the flags the user toggled on the controls back into
// the masks. Each timer tick calls it, and it usually ends at the comparison. Actions that copy,
// push or randomise call it first, since a toggle may be newer than the last tick. It bypasses
// commitEdit, so a toggle opens no undo group.
void qsModulatorModal::captureRandomizeFlags()
{
    if (manager == nullptr || randomization == nullptr)
        return;
    const auto masks = modulator::masksFromFlags ([this] (const juce::String& id)
                                                  { return randomization->isRandomizable (id); });
    if (masks == modulator::Masks{editing.nonRandomizableMask, editing.nonRandomizableMask2})
        return;
    editing.nonRandomizableMask = masks.low;
    editing.nonRandomizableMask2 = masks.high;
    manager->setSettings (parameterId, editing);
}

// ---- header actions

void qsModulatorModal::performUndoable (const juce::String& name, juce::UndoableAction* action,
                                        const mod::ModulationSettings& after)
{
    // Owns the action from the first line. The undo manager takes it over through release; without
    // one it is deleted at the end and the result is written directly. The settings passed as
    // after must match what the action would set, and the manager must not be null, which the
    // callers check.
    std::unique_ptr<juce::UndoableAction> owned (action);
    if (tree != nullptr && tree->undoManager != nullptr)
    {
        tree->undoManager->beginNewTransaction (name);
        tree->undoManager->perform (owned.release());
    }
    else
        manager->setSettings (parameterId, after);
    updateUndoButtons();
}

void qsModulatorModal::copySetup()
{
    if (manager == nullptr)
        return;
    // The manager copies what it has stored, so a flag toggled a moment ago has to reach it first.
    captureRandomizeFlags();
    manager->copyToClipboard (parameterId);
    pasteButton.setEnabled (true);
}

void qsModulatorModal::pasteSetup()
{
    if (manager == nullptr || !manager->isClipboardFilled())
        return;
    // Earlier edits become a step of their own before the present settings are read, so undoing
    // the paste returns to the state just before it.
    pushEditGroup();
    const auto current = manager->getSettings (parameterId);
    const auto clip = manager->getClipboard();
    if (clip.isEquivalentTo (current))
    {
        updateUndoButtons();
        return;
    }
    performUndoable ("Paste modulation",
                     new mod::ModulationSettingsAction (manager, parameterId, current, clip), clip);
}

// Works in two halves: the first collects targets and settings and asks, the second runs when the
// user answers, by which time the window may be closing or gone.
void qsModulatorModal::pushToAll()
{
    if (manager == nullptr || !pushTargetProvider)
        return;
    captureRandomizeFlags();
    const auto ids = pushTargetProvider (parameterId);
    if (ids.isEmpty())
    {
        getDialogSeam().showAlert (
            {juce::MessageBoxIconType::InfoIcon,
             "Push to all",
             "No other sliders have randomize enabled, so there's nothing to push to.\n"
             "Enable randomize (the \"L\") on the sliders you want to receive this "
             "modulation.",
             {},
             this},
            nullptr);
        return;
    }
    // Settings and ids are held by value, so what gets pushed is what was there when the question
    // appeared, even if something changes while it is open.
    const auto snapshot = editing;
    juce::WeakReference<qsModulatorModal> weak (this);
    getDialogSeam().showAlert (
        {juce::MessageBoxIconType::QuestionIcon,
         "Push to all",
         modulator::pushQuestion (ids.size()),
         {"Push", "Cancel"},
         this},
        [weak, ids, snapshot] (int button)
        {
            // The weak reference gives null once the window is deleted. A window that went through
            // releaseForClosing still exists but has no manager, so both are checked. Button 0 is
            // "Push", the first in the list above; any other answer cancels.
            auto* window = weak.get();
            if (button != 0 || window == nullptr || window->manager == nullptr || ids.isEmpty())
                return;
            // Built after the answer, because its constructor records the targets' old settings.
            // Undo therefore returns them to their state at the push and not at the question.
            auto* action = new BroadcastModSettingsAction (window->manager, ids, snapshot);
            if (window->tree != nullptr && window->tree->undoManager != nullptr)
            {
                window->tree->undoManager->beginNewTransaction ("Push modulation to sliders");
                window->tree->undoManager->perform (action);
            }
            else
            {
                // With no undo manager to own the action, it is run once and deleted here.
                action->perform();
                delete action;
            }
            window->updateUndoButtons();
        });
}

// Takes over recent toggles first, so that the comparison with the defaults sees the flags as they
// are now; if they match already, no undo step is made. Just the two masks change, and the other
// settings stay.
void qsModulatorModal::resetRandomizeFlags()
{
    if (manager == nullptr)
        return;
    captureRandomizeFlags();
    const auto defaults = manager->getDefaultSettings();
    if (defaults.nonRandomizableMask == editing.nonRandomizableMask &&
        defaults.nonRandomizableMask2 == editing.nonRandomizableMask2)
        return;
    pushEditGroup();
    auto after = editing;
    after.nonRandomizableMask = defaults.nonRandomizableMask;
    after.nonRandomizableMask2 = defaults.nonRandomizableMask2;
    performUndoable ("Reset modulation randomize flags",
                     new mod::ModulationSettingsAction (manager, parameterId, editing, after), after);
}

void qsModulatorModal::initialiseWholeSetup()
{
    // The base value is part of the setup here. It goes through the knob with a synchronous
    // notification, so that the attachment passes it on to the parameter; a silent set would move
    // the knob alone.
    if (tree != nullptr)
        if (auto* parameter = tree->getParameter (parameterId))
            centreSlider.setValue (parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                   juce::sendNotificationSync);
    editing = manager != nullptr ? manager->getDefaultSettings() : mod::ModulationSettings{};
    refreshAllControls();
    commitEdit();
}

void qsModulatorModal::randomiseWholeSetup (float amount)
{
    // The clamp matters because the blend below uses 1 - amount as a weight, which would turn
    // negative for an amount above 1.
    amount = juce::jlimit (0.0f, 1.0f, amount);
    juce::Random random;
    random.setSeedRandomly();
    if (randomization != nullptr && randomization->isRandomizable (parameterId) && tree != nullptr &&
        tree->getParameter (parameterId) != nullptr)
    {
        // Mixes the old position with a random one, on the knob's travel and not on its value, so
        // a skewed range is covered as evenly as it looks. At position 0.8 with amount 0.25 and a
        // random 0.4 the result is 0.4 * 0.25 + 0.75 * 0.8 = 0.7. Amount 0 keeps the old position,
        // 1 ignores it.
        const double p = centreSlider.valueToProportionOfLength (centreSlider.getValue());
        const double moved = juce::jlimit (0.0, 1.0, random.nextDouble() * amount + (1.0 - amount) * p);
        centreSlider.setValue (centreSlider.proportionOfLengthToValue (moved), juce::sendNotificationSync);
    }
    // The randomiser is handed just the working copy, so the newest flags must be in its masks
    // before it decides what may change.
    captureRandomizeFlags();
    mod::randomizeModulationSettings (editing, random, amount, 0, true);
    refreshAllControls();
    resized();
    commitEdit();
}

// Rebuilds the menu without notifications; clearing or selecting would otherwise call
// linkGroupChosen as if the user had picked something. An item with id 0 stands for a separator,
// an id JUCE does not allow for a real entry.
void qsModulatorModal::refreshLinkGroupMenu()
{
    linkGroupBox.clear (juce::dontSendNotification);
    const auto menu =
        modulator::makeLinkMenu (manager != nullptr ? manager->getLinkGroupNames() : juce::StringArray{},
                                 manager != nullptr ? manager->getLinkGroup (parameterId) : "");
    for (const auto& item : menu.items)
    {
        if (item.id == 0)
            linkGroupBox.addSeparator();
        else
            linkGroupBox.addItem (item.text, item.id);
    }
    linkGroupBox.setSelectedId (menu.selectedId, juce::dontSendNotification);
}

void qsModulatorModal::linkGroupChosen (int itemId)
{
    // The ids come from makeLinkMenu: 1 leaves the group, 2 creates one and joins it, and 100
    // upwards are existing groups. Other ids, such as 0 for an empty box, do nothing.
    if (manager == nullptr)
        return;
    if (itemId == 1)
        manager->removeFromLinkGroup (parameterId);
    else if (itemId == 2)
    {
        // Created with an empty name, so the name comes from the manager; the menu is then rebuilt
        // to list the new group and show it selected.
        manager->setLinkGroup (parameterId, manager->createLinkGroup ({}));
        refreshLinkGroupMenu();
    }
    else if (itemId >= 100)
    {
        // The group is found by the text of its entry, so the menu must show the plain group name
        // with nothing added. Joining can change this parameter's settings, hence the reload and
        // refresh.
        manager->setLinkGroup (parameterId, linkGroupBox.getItemText (linkGroupBox.indexOfItemId (itemId)));
        editing = manager->getSettings (parameterId);
        refreshAllControls();
    }
}

// ---- sections

void qsModulatorModal::initialiseSection (Section section)
{
    modulator::initialiseSection (editing, section);
    refreshAllControls();
    commitEdit();
}

// Works like randomising the whole setup but limits the randomiser to one source and leaves the
// base value alone. The flags are taken over first, and the refresh comes before the commit so
// that the controls already show what is sent.
void qsModulatorModal::randomiseSection (Section section, float amount)
{
    juce::Random random;
    random.setSeedRandomly();
    captureRandomizeFlags();
    mod::randomizeModulationSettings (editing, random, juce::jlimit (0.0f, 1.0f, amount),
                                      modulator::randomiserSource (section), false);
    refreshAllControls();
    if (section == Section::keyEnvelope)
        resized();
    commitEdit();
}

// ---- formula

void qsModulatorModal::showFormulaError (const juce::String& message)
{
    // The ok mark and an error never stand side by side: this clears the mark, and showOk clears
    // the error. The label may be too short for the message, so the tooltip carries it in full.
    formulaStatusLabel.setText ({}, juce::dontSendNotification);
    if (laf != nullptr)
        formulaErrorLabel.setColour (juce::Label::textColourId, laf->fillColour);
    formulaErrorLabel.setText (message, juce::dontSendNotification);
    formulaErrorLabel.setTooltip (message + formulaKeepsRunning);
}

namespace
{
void showOk (juce::Label& status, juce::Label& error, bool programValid)
{
    status.setText (programValid ? juce::String::fromUTF8 ("\xe2\x9c\x93 ok") : juce::String(),
                    juce::dontSendNotification);
    error.setText ({}, juce::dontSendNotification);
    error.setTooltip ({});
}
} // namespace

void qsModulatorModal::applyFormulaText()
{
    // Three ways out: text that is already running commits nothing, text with a mistake shows its
    // error and commits nothing, and new or empty text is taken over and committed. The text is
    // trimmed first, so added blanks around it do not count as a change.
    const auto text = formulaEditor.getText().trim();
    const auto running = juce::String::fromUTF8 (editing.formulaText);
    if (text == running && editing.formulaProgram.valid)
    {
        showOk (formulaStatusLabel, formulaErrorLabel, true);
        return;
    }
    if (text.isNotEmpty())
    {
        // The field holds bytes: a longer text is refused whole rather than cut.
        if (!modulator::fitsFormulaField (text))
        {
            // The limit is one less than the field's size because the text is stored with a
            // terminating zero.
            showFormulaError ("the formula is longer than " + juce::String (mod::formulaTextBytes - 1) +
                              " bytes");
            return;
        }
        const auto result = mod::compileFormula (editing, text);
        if (!result.ok)
        {
            auto message = result.message;
            // Only a position above 0 is added to the message; 0 or less means the error has no
            // particular place in the text.
            if (result.errorPosition > 0)
                message << " (" << describeErrorPosition (text, result.errorPosition) << ")";
            showFormulaError (message);
            return;
        }
        showOk (formulaStatusLabel, formulaErrorLabel, editing.formulaProgram.valid);
        refreshFormulaKnobs();
        commitEdit();
        return;
    }
    // An empty box is not a mistake: it removes the formula, and the status then shows neither
    // mark nor error.
    mod::setFormulaText (editing, {});
    showOk (formulaStatusLabel, formulaErrorLabel, false);
    refreshFormulaKnobs();
    commitEdit();
}

void qsModulatorModal::showRunningFormula()
{
    const auto running = juce::String::fromUTF8 (editing.formulaText);
    formulaEditor.setText (running, false);
    // The caret goes to the start only while the box is not in use; moving it during typing would
    // send the next letter to the wrong place.
    if (!formulaEditor.hasKeyboardFocus (true))
        formulaEditor.setCaretPosition (0);
    if (running.isNotEmpty() && !editing.formulaProgram.valid)
    {
        // There is a text but no valid program, so it is checked once more to obtain the message.
        // The result goes into a scratch object, since showing the formula must not change the
        // settings.
        mf::CompiledFormula scratch;
        const auto result = mf::checkFormula (running, scratch);
        if (result.ok)
            showOk (formulaStatusLabel, formulaErrorLabel, false);
        else
        {
            auto message = result.message;
            if (result.errorPosition > 0)
                message << " (" << describeErrorPosition (running, result.errorPosition) << ")";
            showFormulaError (message);
        }
    }
    else
        showOk (formulaStatusLabel, formulaErrorLabel, editing.formulaProgram.valid);
    refreshFormulaKnobs();
    refreshFormulaFileButton();
}

// Takes the knobs' labels from the formula text and falls back to the letter where it gives none.
void qsModulatorModal::refreshFormulaKnobs()
{
    const auto names = mf::readKnobNames (juce::String::fromUTF8 (editing.formulaText));
    for (int i = 0; i < 4; ++i)
    {
        auto& knob = formulaKnobs[(size_t)i];
        const auto letter = juce::String::charToString ((juce::juce_wchar) ('a' + i));
        knob.setValue (editing.exprKnobs[i], juce::dontSendNotification);
        knob.setName (names.labels[(size_t)i].isNotEmpty() ? names.labels[(size_t)i] : letter);
        // Bits 12 to 15 of the variable mask stand for a, b, c and d; for c, i is 2 and bit 14 is
        // tested. A knob the formula does not read is dimmed but stays usable, so it can be set
        // before the formula is changed.
        const bool reads =
            editing.formulaProgram.valid && ((editing.formulaProgram.variableMask >> (12 + i)) & 1);
        knob.setAlpha (reads ? 1.0f : 0.35f);
        knob.setTooltip ("Knob " + letter + ": the formula reads it as `" + letter +
                         "`, 0..1. A ready-made formula sets it where its sound starts. All four share one "
                         "randomize L.");
        knob.repaint();
    }
}

void qsModulatorModal::refreshFormulaFileButton()
{
    const auto path = juce::String::fromUTF8 (editing.formulaFile);
    formulaFileButton.setButtonText (path.isEmpty() ? juce::String ("load...")
                                                    : juce::File (path).getFileNameWithoutExtension());
    if (randomization != nullptr)
        formulaFileButton.setRandomizable (randomization->isRandomizable ("MOD_EXPR_FILE"));
}

juce::File qsModulatorModal::getFormulaStartFolder() const
{
    // Prefers the folder of the formula's own file, as long as that folder still exists, and
    // otherwise uses the default one for modulation formulas. Thus both file dialogs open where
    // the current formula lives.
    const auto resolved =
        qs::dsp::mathformula::resolveFormulaFile (juce::String::fromUTF8 (editing.formulaFile));
    if (resolved.isNotEmpty())
        if (const auto folder = juce::File (resolved).getParentDirectory(); folder.isDirectory())
            return folder;
    return qs::dsp::mathformula::getFormulaFolder (qs::dsp::mathformula::FormulaKind::Modulation);
}

void qsModulatorModal::chooseFormulaFileToLoad()
{
    launchFileDialog ("Load Formula", getFormulaStartFolder(), "*.qsFormula;*.txt",
                      juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                      [this] (const juce::File& file)
                      {
                          if (file.existsAsFile())
                              loadFormulaFile (file);
                      });
}

void qsModulatorModal::loadFormulaFile (const juce::File& file)
{
    // A file that cannot be read leaves the running formula, its file and the knobs alone.
    const auto text = modulator::readFormulaFileText (file);
    if (!text.has_value())
    {
        showFormulaError ("could not read the formula file");
        return;
    }
    // The name and the knob values are stored before the text is applied, so that a formula that
    // compiles is committed together with its own file and starting values.
    mod::setFormulaFileName (editing, file.getFullPathName());
    for (int i = 0; i < 4; ++i)
        mf::readKnobDefault (*text, i, editing.exprKnobs[i]);
    mod::updateFormulaAnnotations (editing);
    // applyFormulaText reads from the box, so the text has to be put there first.
    formulaEditor.setText (*text, false);
    refreshFormulaFileButton();
    applyFormulaText();
    refreshFormulaKnobs();
    // Needed although applyFormulaText may have committed: it returns without a commit when the
    // text equals the running one or has a mistake, and the new file name and knob values would
    // then not reach the manager.
    commitEdit();
}

void qsModulatorModal::stepFormula (int direction)
{
    const auto stored = juce::String::fromUTF8 (editing.formulaFile);
    // A typed formula has no file to step from, so a made-up name in the start folder takes its
    // place; it tells stepFormulaFile which folder to search. If nothing comes back, the formula
    // stays.
    const juce::File current = stored.isNotEmpty() ? juce::File (mf::resolveFormulaFile (stored))
                                                   : getFormulaStartFolder().getChildFile (" none ");
    const auto next = mf::stepFormulaFile (current, direction);
    if (next.isNotEmpty())
        loadFormulaFile (juce::File (next));
}

void qsModulatorModal::chooseFormulaFileToSave()
{
    // Text still being typed is applied first, so that a formula that works is saved as it stands
    // in the box.
    applyFormulaText();
    if (!editing.formulaProgram.valid || juce::String::fromUTF8 (editing.formulaText).isEmpty())
    {
        showFormulaError ("nothing to save: write a formula that works first");
        return;
    }
    // The text is fixed here and travels with the callback, so edits made while the dialog is open
    // do not change what is written.
    const auto text = modulator::formulaFileText (editing);
    launchFileDialog ("Save Formula", getFormulaStartFolder(), "*.qsFormula;*.txt",
                      juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                          juce::FileBrowserComponent::warnAboutOverwriting,
                      [this, text] (const juce::File& file)
                      {
                          if (file.getFullPathName().isEmpty())
                              return;
                          // The dialog asked about the chosen name only; a corrected name asks again.
                          juce::Component::SafePointer<qsModulatorModal> safe (this);
                          qs::gui::confirmReplaceFiles ({modulator::formulaFileFor (file).getFullPathName()},
                                                        file.getFullPathName(), this,
                                                        [safe, text, file]
                                                        {
                                                            if (safe != nullptr)
                                                                safe->writeFormulaFile (text, file);
                                                        });
                      });
}

bool qsModulatorModal::writeFormulaFile (const juce::String& text, const juce::File& chosen)
{
    // The name is corrected again the same way as for the question, so the file written is the one
    // the user agreed to.
    const auto file = modulator::formulaFileFor (chosen);
    if (const auto written = qs::core::writeFileSafely (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
        written.failed())
    {
        alert ("Save Failed", "Could not write the formula file: " + written.getErrorMessage() + ".");
        return false;
    }
    // Reached only after a successful write; a failed save leaves the formula tied to its earlier
    // file.
    mod::setFormulaFileName (editing, file.getFullPathName());
    refreshFormulaFileButton();
    commitEdit();
    return true;
}

// ---- presets and dialogs

void qsModulatorModal::launchFileDialog (const juce::String& dialogTitle, const juce::File& startFolder,
                                         const juce::String& patterns, int browserFlags,
                                         std::function<void (const juce::File&)> done)
{
    // Marks the window as having a dialog open until the answer arrives.
    fileDialogOpen = true;
    juce::Component::SafePointer<qsModulatorModal> safe (this);
    getDialogSeam().chooseFile ({dialogTitle, startFolder, patterns, browserFlags},
                                [safe, done = std::move (done)] (const juce::File& file)
                                {
                                    // The window can be deleted while the dialog is open. The
                                    // callers' callbacks capture a plain this and rely on this
                                    // check, so done must not run without it. The flag is lowered
                                    // before done, as done may go on to ask another question.
                                    if (safe == nullptr)
                                        return;
                                    safe->fileDialogOpen = false;
                                    done (file);
                                });
}

void qsModulatorModal::alert (const juce::String& alertTitle, const juce::String& message)
{
    getDialogSeam().showAlert ({juce::MessageBoxIconType::WarningIcon, alertTitle, message, {}, this},
                               nullptr);
}

juce::File qsModulatorModal::getPresetFolder()
{
    const auto stored =
        qs::SettingsManager::getInstance().getLastDirectory (qs::SettingsManager::Folder::modulation);
    // A remembered folder counts only if it is an absolute path and still exists; the path is
    // tested first because JUCE's File expects an absolute one. Otherwise the default folder is
    // used, and created if needed.
    if (stored.isNotEmpty() && juce::File::isAbsolutePath (stored) && juce::File (stored).isDirectory())
        return juce::File (stored);
    auto folder = qs::getMakerDataFolder().getChildFile ("Modulation Presets");
    folder.createDirectory();
    return folder;
}

void qsModulatorModal::choosePresetToSave()
{
    if (manager == nullptr)
        return;
    // Taken before the dialog opens, so the file holds the setup as it was when saving was chosen.
    const auto settings = manager->getSettings (parameterId);
    launchFileDialog ("Save Modulation Preset", getPresetFolder(), "*.qsModulation",
                      juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                          juce::FileBrowserComponent::warnAboutOverwriting,
                      [this, settings] (const juce::File& file)
                      {
                          if (file.getFullPathName().isEmpty())
                              return;
                          juce::Component::SafePointer<qsModulatorModal> safe (this);
                          qs::gui::confirmReplaceFiles ({modulator::presetFileFor (file).getFullPathName()},
                                                        file.getFullPathName(), this,
                                                        [safe, settings, file]
                                                        {
                                                            if (safe != nullptr)
                                                                safe->writePresetFile (settings, file);
                                                        });
                      });
}

void qsModulatorModal::writePresetFile (const mod::ModulationSettings& settings, const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;
    const auto file = modulator::presetFileFor (chosen);
    // The folder is remembered before the write is tried, so the next dialog opens there even
    // after a failed save.
    qs::SettingsManager::getInstance().setLastDirectory (qs::SettingsManager::Folder::modulation,
                                                         file.getParentDirectory());
    const auto bytes = modulator::writePresetBytes (settings);
    if (const auto written = qs::core::writeFileSafely (file, bytes.getData(), bytes.getSize());
        written.failed())
        alert ("Save Failed",
               "Could not write the modulation preset file: " + written.getErrorMessage() + ".");
}

void qsModulatorModal::choosePresetToLoad()
{
    launchFileDialog ("Load Modulation Preset", getPresetFolder(), "*.qsModulation",
                      juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                      [this] (const juce::File& file) { loadPresetFile (file); });
}

void qsModulatorModal::loadPresetFile (const juce::File& chosen)
{
    if (manager == nullptr || chosen.getFullPathName().isEmpty())
        return;
    qs::SettingsManager::getInstance().setLastDirectory (qs::SettingsManager::Folder::modulation,
                                                         chosen.getParentDirectory());
    if (!chosen.existsAsFile())
    {
        alert ("Load Failed", "Could not read the modulation preset file.");
        return;
    }
    // The file is read completely before the working copy is touched, so an invalid preset leaves
    // the present setup running.
    const auto settings = modulator::readPresetFile (chosen);
    if (!settings.has_value())
    {
        alert ("Load Failed", "This file is not a valid modulation preset.");
        return;
    }
    // The undo group is closed at once and not left to the timer, so that a knob turned right
    // after loading gets a step of its own. The controls are refreshed last, from the new
    // settings.
    editing = *settings;
    commitEdit();
    pushEditGroup();
    refreshAllControls();
}

// ---- timer

void qsModulatorModal::timerCallback()
{
    if (tree != nullptr && manager != nullptr)
        if (auto* parameter = tree->getParameter (parameterId))
        {
            // Both readouts use the parameter's own text function, so units and rounding match
            // what the control shows elsewhere. The modulated value is on the 0..1 scale, as
            // getText expects.
            const auto base = parameter->getText (parameter->getValue(), 64);
            const auto modulated = parameter->getText (manager->getModulatedNormValue (parameterId), 64);
            baseLabel.setText ("Base: " + base, juce::dontSendNotification);
            modLabel.setText ("Mod: " + modulated, juce::dontSendNotification);
            // A text wider than those of the range seen so far widens its readout.
            const auto font = baseLabel.getFont();
            if (modulator::readoutWidth (font, {baseLabel.getText()}) > baseLabel.getWidth() ||
                modulator::readoutWidth (font, {modLabel.getText()}) > modLabel.getWidth())
            {
                readoutTexts.addIfNotAlreadyThere (base);
                readoutTexts.addIfNotAlreadyThere (modulated);
                resized();
            }
            const auto reach = manager->getRangeText (parameterId);
            reachLabel.setText (reach.isEmpty() ? juce::String ("reach: --") : "reach: " + reach,
                                juce::dontSendNotification);
        }
    // Without a manager the playhead is set to -1, a position outside the pattern.
    stepEditor.setPlayhead (manager != nullptr ? manager->getEngine().getStepPosition (parameterId) : -1.0f);
    stepSection.refreshSmoothingPreview();
    if (manager != nullptr)
    {
        // A ring buffer: the new value replaces the oldest, and after the step historyIndex points
        // at the oldest one left. paint relies on this to draw from old to new.
        outputHistory[(size_t)historyIndex] = manager->getEngine().getDisplayValue (parameterId);
        historyIndex = (historyIndex + 1) % (int)outputHistory.size();
        lowest = *std::min_element (outputHistory.begin(), outputHistory.end());
        highest = *std::max_element (outputHistory.begin(), outputHistory.end());
        plotActive = highest - lowest > 0.0005f;
        // A nearly flat trace gets a fixed span, so that tiny noise is not blown up to full height
        // and paint does not divide by almost nothing. With all values at 0 the scale runs from
        // -0.01 to 0.01.
        if (highest - lowest < 0.001f)
        {
            lowest = -0.01f;
            highest = 0.01f;
        }
        // One more repaint follows after the movement stops, so the final flat line gets drawn;
        // after that an idle plot costs no painting.
        if (plotActive || plotWasActive)
            repaint (plotArea);
        plotWasActive = plotActive;
    }
    if (groupPending)
        if (groupCountdown-- <= 1)
            pushEditGroup();
    updateUndoButtons();
    // Catches flags toggled by right-click, which change the randomisation manager without telling
    // this window.
    captureRandomizeFlags();
}

// ---- layout and painting

void qsModulatorModal::resized()
{
    // All positions come from computeLayout; nothing here depends on earlier bounds, so it can be
    // called at any time. Several methods do so without a change of size, after knobs were shown
    // or hidden or a readout grew.
    const auto m = metrics();
    const auto stripSize =
        juce::Point<int> (headerStrip.getPreferredWidth(), headerStrip.getPreferredHeight());
    const auto font = baseLabel.getFont();
    // The prefix is measured along with the value because label and value are drawn as one text.
    juce::StringArray baseTexts, modTexts;
    for (const auto& text : readoutTexts)
    {
        baseTexts.add ("Base: " + text);
        modTexts.add ("Mod: " + text);
    }
    const auto l = modulator::computeLayout (
        m, keySectionsShown, panelKnobs, getWidth(), stripSize,
        {modulator::readoutWidth (font, baseTexts), modulator::readoutWidth (font, modTexts)});
    headerStrip.setBounds (l.strip);
    closeButton.setBounds (l.close);
    title.setBounds (l.title);
    copyButton.setBounds (l.copy);
    pasteButton.setBounds (l.paste);
    undoButton.setBounds (l.undo);
    redoButton.setBounds (l.redo);
    saveButton.setBounds (l.save);
    loadButton.setBounds (l.load);
    linkGroupBox.setBounds (l.linkGroup);
    pushButton.setBounds (l.push);
    resetFlagsButton.setBounds (l.resetFlags);
    centreSlider.setBounds (l.centre);
    panelRateSlider.setBounds (l.panelRate);
    panelDepthSlider.setBounds (l.panelDepth);
    rangeSlider.setBounds (l.range);
    smoothSlider.setBounds (l.smooth);
    mappingBox.setBounds (l.mapping);
    scaleBox.setBounds (l.scaleChoice);
    baseLabel.setBounds (l.baseReadout);
    modLabel.setBounds (l.modReadout);
    reachLabel.setBounds (l.reachReadout);
    // The plot is no component but an area that paint fills and the timer repaints, so its
    // rectangle is kept.
    plotArea = l.plot;

    frames[0].setBounds (l.lfo);
    frames[1].setBounds (l.envelope);
    frames[2].setBounds (l.steps);
    frames[3].setBounds (l.keyEnvelope);
    frames[4].setBounds (l.input);
    frames[5].setBounds (l.formula);
    layoutSections (l);
}

void qsModulatorModal::buildPatternEditors()
{
    stepEditor.setCustomLookAndFeel (laf);
    envelopeEditor.setCustomLookAndFeel (laf);
    if (laf != nullptr)
    {
        stepEditor.setColours (laf->trackColour, laf->fillColour,
                               laf->fillColour.withAlpha ((juce::uint8)0x47), laf->modulationColour,
                               laf->textColour.withAlpha ((juce::uint8)0x59),
                               laf->randomizableColour.withAlpha ((juce::uint8)0xB2));
        envelopeEditor.setColours (laf->trackColour, laf->fillColour,
                                   laf->fillColour.withAlpha ((juce::uint8)0x47),
                                   laf->textColour.withAlpha ((juce::uint8)0xE6), laf->modulationColour);
    }
    // The step editor works on a pattern of its own, which has to be copied into the settings
    // before the commit.
    stepEditor.onChange = [this]
    {
        copyPatternFromEditor (stepEditor, editing);
        commitEdit();
    };
    stepEditor.onSplitStep = [this] (int step, int pieces)
    {
        // When the split is refused nothing has changed, so nothing is committed. After a split
        // the refresh is needed because the settings were changed here and the editor still shows
        // its old pattern.
        if (!splitStep (editing, step, pieces))
            return;
        refreshAllControls();
        commitEdit();
    };
    // The envelope editor, unlike the step editor, works directly on the working copy through this
    // pointer; its onChange just commits. New settings must be assigned into the same object,
    // which keeps the pointer valid.
    envelopeEditor.settings = &editing;
    envelopeEditor.onChange = [this] { commitEdit(); };
    addAndMakeVisible (stepEditor);
    addAndMakeVisible (envelopeEditor);
}

void qsModulatorModal::refreshPatternEditors()
{
    stepSection.refresh();
    // A repaint is enough, as the editor reads the shared settings when it draws.
    envelopeEditor.repaint();
}

// Randomises one pattern at full strength. The kind limits the randomiser, so the other settings
// of the section stay as they are.
void qsModulatorModal::randomisePattern (mod::RandomizeKind kind)
{
    juce::Random random;
    random.setSeedRandomly();
    captureRandomizeFlags();
    mod::randomizeModulationSettings (editing, random, 1.0f, (int)kind, false);
    refreshAllControls();
    commitEdit();
}

void qsModulatorModal::layoutSections (const modulator::Layout& l)
{
    const auto m = metrics();
    const auto g = modulator::sectionGrid (m);
    // Scales a design size and cuts it to whole pixels: 75 at scale 1.5 becomes 112. The values
    // from the grid were worked out from the same metrics and are used as they are.
    const auto n = [&m] (float v) { return (int)(v * m.scale); };
    const int d = g.switchSize, k = g.knob, t = g.gap, o = g.inner, c = g.choiceHeight;
    // Positions are given relative to a section's frame, but the controls are children of the
    // window, so the frame's corner is added.
    const auto place = [] (juce::Component& c2, juce::Rectangle<int> frame, int x, int y, int w, int h)
    { c2.setBounds (frame.getX() + x, frame.getY() + y, w, h); };
    const auto header =
        [&] (juce::Rectangle<int> frame, juce::Component& enable, qs::qsRandomizationControlStrip& strip)
    {
        place (enable, frame, g.enableX, g.enableY, d, d);
        const int sh = strip.getPreferredHeight();
        // Centres the strip on the enable switch: with a switch of 20 and a strip of 14 it starts
        // 3 pixels lower.
        place (strip, frame, g.stripX, g.enableY + (d - sh) / 2, strip.getPreferredWidth(), sh);
    };
    const auto combine = [&] (juce::Component& box, juce::Rectangle<int> frame)
    { place (box, frame, frame.getWidth() - o - n (48), frame.getHeight() - 2 * o - c, n (48), c); };
    const int noteX = [&] (juce::Rectangle<int> f) { return f.getWidth() - o - n (64); }(l.lfo);

    // LFO.
    const auto lfo = l.lfo;
    header (lfo, lfoEnableButton, lfoStrip);
    place (lfoWaveformBox, lfo, o, g.choiceY, n (75), c);
    place (lfoNoteButton, lfo, noteX, g.choiceY, n (64), c);
    place (lfoRetriggerButton, lfo, noteX - t - n (64), g.choiceY, n (64), c);
    place (lfoDepthSlider, lfo, g.knobX (0), g.knobY, k, k);
    // The rate and note knobs get the same bounds, since just one of them shows at a time; Chaos
    // and Detail share a cell further on for the same reason.
    place (lfoRateSlider, lfo, g.knobX (1), g.knobY, k, k);
    place (lfoNoteSlider, lfo, g.knobX (1), g.knobY, k, k);
    place (lfoSyncButton, lfo, g.knobX (1) + k - o, g.knobY + k / 2, n (20), n (20));
    const int afterSync = g.knobX (1) + k - o + n (20) + t;
    place (lfoPhaseSlider, lfo, afterSync, g.knobY, k, k);
    place (lfoChaosSlider, lfo, afterSync + (k + t), g.knobY, k, k);
    place (lfoDetailSlider, lfo, afterSync + (k + t), g.knobY, k, k);
    place (lfoSeedSlider, lfo, afterSync + 2 * (k + t), g.knobY, k, k);
    place (lfoSmoothSlider, lfo, afterSync + 3 * (k + t), g.knobY, k, k);
    combine (lfoCombineBox, lfo);

    // Signal envelope.
    const auto env = l.envelope;
    header (env, envEnableButton, envStrip);
    place (envSourceBox, env, o, g.choiceY, n (90), c);
    place (envInvertButton, env, o + n (90) + t, g.choiceY, n (65), c);
    place (envNoteButton, env, env.getWidth() - o - n (64), g.choiceY, n (64), c);
    juce::Component* envKnobs[] = {&envAmountSlider, &envAttackSlider, &envReleaseSlider,
                                   &envThresholdSlider};
    for (int i = 0; i < 4; ++i)
        place (*envKnobs[i], env, g.knobX (i), g.knobY, k, k);
    place (envFilterSlider, env, g.knobX (4), g.knobY, (int)(m.scale * m.wide100), (int)(m.scale * m.wide90));
    combine (envCombineBox, env);

    // Step sequencer: its own controls come with its section; the window's retrigger sits there.
    const auto steps = l.steps;
    header (steps, stepSection.enableButton, stepSection.strip);
    stepSection.layout (steps, m);
    place (stepRetriggerButton, steps, steps.getWidth() - o - n (64) - t - n (64), g.choiceY, n (64), c);
    const int stepEditorX = g.knobX (1) + k - o + n (20) + 2 * t;
    const int stepEditorRight = steps.getWidth() - o - n (48) - 2 * t;
    // The editor fills what lies between the left knobs and the combine box. The lower limit of 0
    // keeps a narrow window from giving it a negative width.
    place (stepEditor, steps, stepEditorX, g.knobY, std::max (0, stepEditorRight - stepEditorX), t + 2 * k);
    keyEnvelopeSection.layout (l.keyEnvelope);
    inputSection.layout (l.input);

    // Formula.
    const auto f = l.formula;
    header (f, formulaEnableButton, formulaStrip);
    place (formulaPreviousButton, f, g.knobX (1), g.choiceY, d, d);
    place (formulaFileButton, f, g.knobX (1) + d + n (2), g.choiceY, n (150), c);
    const int nextX = g.knobX (1) + d + n (2) + n (150) + n (2);
    place (formulaNextButton, f, nextX, g.choiceY, d, d);
    place (formulaNoteButton, f, f.getWidth() - o - n (64), g.choiceY, n (64), c);
    place (formulaDepthSlider, f, g.knobX (0), g.knobY, k, k);
    const int combineX = f.getWidth() - o - n (48);
    // Counted back from the combine box. With knobs of 50, a gap of 4 and combineX at 600, knob d
    // starts at 600 - 8 - 50 = 542 and knob a at 600 - 8 - 200 - 12 = 380.
    for (int i = 0; i < 4; ++i)
        place (formulaKnobs[(size_t)i], f, combineX - 2 * t - (4 - i) * k - (3 - i) * t, g.knobY, k, k);
    // The left edge of knob a less two more gaps, 372 with the numbers above. If the spacing of
    // the knobs changes, this sum has to change with it, or the editor runs under them.
    const int editorRight = combineX - 2 * t - 4 * k - 3 * t - 2 * t;
    place (formulaEditor, f, g.knobX (1), g.knobY, editorRight - g.knobX (1), k);
    place (formulaSaveButton, f, editorRight - n (44), g.choiceY, n (44), c);
    const int statusX = nextX + d + 2 * t;
    place (formulaErrorLabel, f, statusX, g.choiceY, std::max (0, editorRight - n (44) - 2 * t - statusX), c);
    // Sits inside the upper right corner of the editor, so it uses the editor's final bounds and
    // must come after them. It lets clicks through, so the text below can still be reached.
    formulaStatusLabel.setBounds (formulaEditor.getRight() - n (6) - n (30), formulaEditor.getY() + n (6),
                                  n (30), n (16));
    combine (formulaCombineBox, f);
}

void qsModulatorModal::paint (juce::Graphics& g)
{
    if (plotArea.getWidth() <= 0 || plotArea.getHeight() <= 0)
        return;
    const auto s = metrics().scale;
    juce::Graphics::ScopedSaveState state (g);
    // Limits all drawing to the plot; fillAll below then colours just this area and not the whole
    // window.
    g.reduceClipRegion (plotArea);
    const auto area = plotArea.toFloat();
    if (laf != nullptr)
        laf->clipToPanel (g, area);
    g.fillAll (laf != nullptr ? laf->trackColour : juce::Colour (0xFF222222));
    if (plotArea.getWidth() < 4 || plotArea.getHeight() < 4)
        return;
    // Keeps a column at the right for the two numbers, so the trace never runs behind them.
    const float labelWidth = (float)(int)(28 * s);
    const float left = area.getX(), right = area.getRight() - labelWidth;
    const float top = area.getY() + 1.5f, h = area.getHeight() - 3.0f;
    // Guards the divisions below against a span of almost 0, which the timer's own widening rules
    // out only once it has run.
    const float span = highest - lowest < 0.001f ? 0.2f : highest - lowest;
    if (lowest <= 0.0f && highest >= 0.0f)
    {
        // y grows downwards, hence the subtraction from 1. For a span from -0.5 to 1.5 zero lies a
        // quarter of the way up, so the line is drawn at three quarters of the height. It is left
        // out when zero is outside the span.
        const float y = top + (1.0f - (0.0f - lowest) / span) * h;
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawHorizontalLine ((int)y, left, right);
    }
    juce::Path trace;
    // 256 points have 255 gaps between them, so the last point lands exactly on the right edge.
    const float step = (right - left) / 255.0f;
    for (int i = 0; i < 256; ++i)
    {
        // Starts at the oldest value: with historyIndex at 10 the first point is entry 10 and the
        // last is (10 + 255) % 256 = 9, the newest. The 256 must match the length of the history
        // the timer fills.
        const float v = outputHistory[(size_t)((historyIndex + i) % 256)];
        const float y = top + h - juce::jlimit (0.0f, 1.0f, (v - lowest) / span) * h;
        if (i == 0)
            trace.startNewSubPath (left, y);
        else
            trace.lineTo (left + (float)i * step, y);
    }
    g.setColour (laf != nullptr ? laf->modulationColour : juce::Colour (0xFF00BFAF));
    g.strokePath (trace, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered));
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.setFont (laf != nullptr ? laf->getFontWithHeight (juce::jlimit (0.1f, 10000.0f, 9.0f * s))
                              : juce::Font (9.0f * s));
    const int labelX = (int)right + 2, labelW = (int)labelWidth - 4, labelH = (int)(10 * s);
    g.drawText (juce::String (highest, 2), labelX, (int)area.getY() + 2, labelW, labelH,
                juce::Justification::centredLeft);
    g.drawText (juce::String (lowest, 2), labelX, (int)area.getBottom() - labelH - 2, labelW, labelH,
                juce::Justification::centredLeft);
}

// Drawn after the children, because the veil has to cover the controls as well as the frame. A
// disabled section is veiled as a whole and its switches are then skipped, so no control is dimmed
// twice.
void qsModulatorModal::paintOverChildren (juce::Graphics& g)
{
    if (laf == nullptr)
        return;
    const auto veil = [&] (const juce::Component& c) { laf->drawDisabledOverlay (g, c.getBounds()); };
    // A hidden switch is left out, since its bounds would otherwise leave a grey patch where
    // nothing is shown.
    const auto disabledSwitch = [&] (const juce::Component& c)
    {
        if (c.isVisible() && !c.isEnabled())
            veil (c);
    };
    if (!editing.lfoEnabled)
        veil (frames[0]);
    else
    {
        disabledSwitch (lfoNoteButton);
        disabledSwitch (lfoRetriggerButton);
    }
    if (!editing.envEnabled)
        veil (frames[1]);
    else
        disabledSwitch (envNoteButton);
    if (!editing.stepEnabled)
        veil (frames[2]);
    else
    {
        disabledSwitch (stepRetriggerButton);
        if (!frequencyBased)
            veil (stepSection.noteButton);
    }
    // Hidden key sections are not veiled: their frames keep their bounds, and the veil would be
    // painted over whatever is there.
    if (keySectionsShown)
    {
        if (!editing.keyEnvEnabled)
            veil (frames[3]);
        else
            disabledSwitch (keyEnvNoteButton);
        if (!editing.inputEnabled)
            veil (frames[4]);
        else if (!frequencyBased)
            veil (inputSection.inputNoteButton);
    }
    if (!editing.exprEnabled)
        veil (frames[5]);
    else if (!frequencyBased)
        veil (formulaNoteButton);
}

void qsModulatorModal::mouseDown (const juce::MouseEvent& e)
{
    // Just the top band works as a handle, 56 units high before scaling, so 84 pixels at scale
    // 1.5. The title lets clicks through, so a press on it counts as well.
    if (e.y > (int)(56 * metrics().scale))
        return;
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
    {
        // The call-out box is moved, since this window is merely its content. The event is
        // converted because the dragger needs the position inside the component it moves.
        dragger.startDraggingComponent (box, e.getEventRelativeTo (box));
        dragging = true;
    }
}

void qsModulatorModal::mouseDrag (const juce::MouseEvent& e)
{
    // A drag that began below the handle, or outside a call-out box, must not move anything. The
    // box is looked up again for each event and no pointer to it is kept.
    if (!dragging)
        return;
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        dragger.dragComponent (box, e.getEventRelativeTo (box), nullptr);
}

void qsModulatorModal::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}
} // namespace qs::gui
