/*
 * Edits one formula that lives in the plugin's state tree: its text, the path of its file and four
 * knobs. Typing, loading, saving and random picks all write to the tree, and refreshFromState then
 * reads it back, compiles the text and updates the field, the messages, the knob names and the
 * file button. Changes from elsewhere, such as an undo, arrive through the tree listener and ask
 * for an asynchronous update. The updating flag keeps the panel's own writes from coming back that
 * way. Call attachToState before attachRandomisation, which adds no hook without a tree.
 */
#include "gui/panels/tone/FormulaEditorPanel.h"

#include "core/SafeFileWriter.h"
#include "formula/FormulaLibrary.h"
#include "formula/FormulaState.h"
#include "gui/foundation/ConfirmReplaceFiles.h"
#include "gui/foundation/DialogSeam.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/FormulaFilePicking.h"
#include "modulation/qsRandomizationController.h"
#include "modulation/qsRandomizationManager.h"

#include <cmath>

namespace qs::gui
{
namespace mf = qs::dsp::mathformula;

namespace
{
constexpr const char* emptyHint = "y = f(x), e.g.  tanh-like: x/(1+abs(x))";

// The alpha runs from 0 to 255, so 102 is 40 percent. The cast picks JUCE's byte overload; the
// float one expects 0 to 1.
juce::Colour withAlphaByte (juce::Colour colour, int alpha)
{
    return colour.withAlpha ((juce::uint8)juce::jlimit (0, 255, alpha));
}

// Texts that differ only in how their lines end (a file's CR LF against the editor's line feeds)
// are the same formula.
bool sameFormula (const juce::String& a, const juce::String& b)
{
    return a.replace ("\r\n", "\n") == b.replace ("\r\n", "\n");
}

// The file name without its folder and extension.
juce::String fileLabel (const juce::String& path)
{
    // Cuts at both kinds of separator, so a path stored on another platform still shortens:
    // "C:\shapes\soft.clip.txt" becomes "soft.clip".
    auto name = path.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
    return name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
}
} // namespace

NavArrowButton::NavArrowButton (qsCustomLookAndFeel* lookAndFeelToUse, const juce::String& glyph)
    : qsTextButton (glyph), laf (lookAndFeelToUse)
{
}

// Draws the glyph alone, without a button body. The factors multiply: an arrow that is neither
// hovered nor pressed and is disabled ends at 0.8 x 0.4 = 0.32 of the text colour's alpha.
void NavArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (laf == nullptr)
        return;
    auto colour = laf->textColour;
    if (down)
        colour = laf->fillColour;
    else if (!highlighted)
        colour = colour.withMultipliedAlpha (0.8f);
    bool enabled = isEnabled();
    for (auto* p = getParentComponent(); p != nullptr && enabled; p = p->getParentComponent())
        enabled = p->isEnabled();
    if (!enabled)
        colour = colour.withMultipliedAlpha (0.4f);
    g.setColour (colour);
    g.setFont (laf->getScaledFont());
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

// Places the formula and its button row on the left and the knobs as a 2 x 2 block on the right.
// At a scale of 1 and a width of 400, e = 400 - 5 - 120 = 275, so save starts at 225, next at 203,
// and load fills 20 to 201; knobs a and c start at 280, b and d at 340. The computed widths are
// clamped at 0 for a narrow panel.
NamedBounds formulaEditorPanelLayout (float uiScale, int width)
{
    const Scaled s (uiScale);
    const int k = s (60.0f), h = s (48.0f), m = s (4.0f), r = s (73.0f), row = s (22.0f);
    const int e = juce::jmax (0, width - s (5.0f) - 2 * k);
    const int arrow = s (18.0f), gap = s (2.0f);
    const int saveX = e - s (50.0f);
    const int nextX = saveX - s (4.0f) - arrow;
    NamedBounds b;
    b.add ("holder", {0, m, e, juce::jmax (0, r - 2 * m)});
    b.add ("previous", {0, r, arrow, row});
    b.add ("load", {arrow + gap, r, juce::jmax (0, nextX - 2 * gap - arrow), row});
    b.add ("next", {nextX, r, arrow, row});
    b.add ("save", {saveX, r, s (50.0f), row});
    b.add ("a", {width - 2 * k, m, k, h});
    b.add ("b", {width - k, m, k, h});
    b.add ("c", {width - 2 * k, m + s (2.0f) + h, k, h});
    b.add ("d", {width - k, m + s (2.0f) + h, k, h});
    return b;
}

// The editor fills the whole area and the two labels lie over it. For 275 x 65 at a scale of 1 the
// status sits at x 240 in the top right corner, and the error line at y 51 is 269 wide.
NamedBounds formulaEditorAreaLayout (float uiScale, int width, int height)
{
    const Scaled s (uiScale);
    NamedBounds b;
    b.add ("editor", {0, 0, width, height});
    b.add ("status", {width - s (32.0f) - s (3.0f), 0, s (32.0f), s (14.0f)});
    b.add ("error", {s (3.0f), height - s (14.0f), juce::jmax (0, width - 2 * s (3.0f)), s (14.0f)});
    return b;
}

// Goes to plain line feeds first, since replacing "\n" in a text that already holds "\r\n" would
// double the carriage return. "a\r\nb" becomes "a\nb\n" and then "a\r\nb\r\n", so the file ends
// with a line break.
juce::String formulaFileText (const juce::String& formula)
{
    return (formula.replace ("\r\n", "\n") + "\n").replace ("\n", "\r\n");
}

// Any other extension is replaced, not extended: "soft" becomes "soft.qsFormula", and so does
// "soft.clip".
juce::File formulaSaveTarget (const juce::File& chosen)
{
    if (chosen.hasFileExtension ("qsFormula") || chosen.hasFileExtension ("txt"))
        return chosen;
    return chosen.withFileExtension ("qsFormula");
}

FormulaEditorPanel::FormulaEditorPanel (qsCustomLookAndFeel* lookAndFeelToUse)
    : previousButton (lookAndFeelToUse, "<"), nextButton (lookAndFeelToUse, ">"), laf (lookAndFeelToUse)
{
    previousButton.setTooltip ("The previous formula in this formula's folder");
    nextButton.setTooltip ("The next formula in this formula's folder");
    loadButton.setTooltip (
        "Click: load a formula file. Right-click: randomizable, a randomize picks another from its folder");
    loadButton.setRandomizable (true);
    loadButton.setButtonText ("load...");
    saveButton.setTooltip ("Save this formula as a file; it becomes the formula's file");

    editor.setMultiLine (true, true);
    // Long formulas wrap, but Return does not break the line; it reaches onReturnKey, which stores
    // the text.
    editor.setReturnKeyStartsNewLine (false);
    editor.setScrollbarsShown (false);
    editor.setInputRestrictions (1023);
    editor.getProperties().set ("plainOutline", true);
    // The labels lie over the editor, so clicks must pass through them to the text.
    for (juce::Label* label : {static_cast<juce::Label*> (&statusLabel), &errorLabel})
        label->setInterceptsMouseClicks (false, false);
    statusLabel.setJustificationType (juce::Justification::centredRight);
    errorLabel.setJustificationType (juce::Justification::centredLeft);
    editorHolder.addAndMakeVisible (editor);
    editorHolder.addAndMakeVisible (errorLabel);
    editorHolder.addAndMakeVisible (statusLabel);

    const char* letters[] = {"a", "b", "c", "d"};
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i].setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knobs[i].setName (letters[i]);
        knobs[i].setTooltip ("Formula knob " + juce::String (letters[i]));
    }

    previousButton.onClick = [this] { stepFile (-1); };
    nextButton.onClick = [this] { stepFile (+1); };
    loadButton.onClick = [this] { chooseFileToLoad(); };
    // Toggles whether a randomize may replace the file. Without a manager there is no flag to
    // toggle, so the click does nothing.
    loadButton.rightClickCallback = [this] (const juce::MouseEvent&)
    {
        if (randomisationManager == nullptr)
            return;
        randomisationManager->toggleRandomizable (fileRandomisationId());
        updateFileButton();
    };
    saveButton.onClick = [this] { chooseFileToSave(); };
    // Both ways of finishing an edit share one path, and Return is usually followed by a focus
    // loss; applyEditorText has to cope with being called twice.
    editor.onReturnKey = [this] { applyEditorText(); };
    editor.onFocusLost = [this] { applyEditorText(); };
    editor.onEscapeKey = [this] { refreshFromState(); };
    editorHolder.onResized = [this] { layoutEditorArea(); };

    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &previousButton, &nextButton, &loadButton, &saveButton, &editorHolder})
        addAndMakeVisible (child);
    for (auto& knob : knobs)
        addAndMakeVisible (knob);
    applyThemeColours();
}

// The controller and the tree are held as plain pointers and are called here, so both must outlive
// the panel or be detached first.
FormulaEditorPanel::~FormulaEditorPanel()
{
    if (randomisationController != nullptr && groupHookId >= 0)
        randomisationController->removeGroupHook (groupHookId);
    cancelPendingUpdate();
    if (state != nullptr)
        state->state.removeListener (this);
}

// The flag sets the width of the knobs' text boxes, which applyKnobTextBoxStyle applies; this call
// does not run it.
void FormulaEditorPanel::setSideLayout (bool shouldUseSideLayout)
{
    sideLayout = shouldUseSideLayout;
    resized();
}

// Can be called again to move to another tree or prefix: the old listener goes first. The prefix
// and the setup must be in place before the refresh, which looks the formula up with them. A null
// tree detaches the panel and leaves the field as it was.
void FormulaEditorPanel::attachToState (juce::AudioProcessorValueTreeState* tree,
                                        const juce::String& idPrefix, const Setup& newSetup)
{
    if (state != nullptr)
        state->state.removeListener (this);
    state = tree;
    prefix = idPrefix;
    setup = newSetup;
    editor.setTooltip (setup.editorTooltip);
    if (state != nullptr)
        state->state.addListener (this);
    refreshFromState();
}

void FormulaEditorPanel::applyKnobTextBoxStyle()
{
    const Scaled s (laf);
    for (auto& knob : knobs)
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, s (sideLayout ? 60.0f : 40.0f), s (14.0f));
}

// A second call replaces the earlier hook instead of adding one, and -1 marks that there is none.
// A null manager or controller therefore just detaches.
void FormulaEditorPanel::attachRandomisation (qsRandomizationManager* manager,
                                              qsRandomizationController* controller,
                                              const juce::StringArray& groups)
{
    if (randomisationController != nullptr && groupHookId >= 0)
        randomisationController->removeGroupHook (groupHookId);
    groupHookId = -1;
    randomisationManager = manager;
    randomisationController = controller;
    if (manager != nullptr && controller != nullptr && state != nullptr)
    {
        // The controller keeps these callbacks, so they hold a weak reference and do nothing once
        // the panel is gone.
        juce::WeakReference<FormulaEditorPanel> weak (this);
        groupHookId = controller->addGroupHook (
            groups, [weak] { return weak != nullptr && weak->randomisationHookActive(); },
            [weak] (float amount)
            {
                if (weak == nullptr)
                    return;
                // The amount acts as a probability: 0.25 replaces the file in about a quarter of
                // the runs. nextFloat stays below 1, so 0 never picks and 1 always does.
                if (juce::Random::getSystemRandom().nextFloat() < juce::jlimit (0.0f, 1.0f, amount))
                    weak->randomiseFormulaFile();
            },
            [] {});
    }
    updateFileButton();
}

juce::String FormulaEditorPanel::fileRandomisationId() const
{
    return mf::getFormulaFileParameterId (prefix);
}

juce::String FormulaEditorPanel::storedText() const
{
    return state != nullptr ? mf::getFormulaText (state->state, prefix) : juce::String();
}

juce::String FormulaEditorPanel::storedFile() const
{
    return state != nullptr ? mf::getFormulaFile (state->state, prefix) : juce::String();
}

// Brings the whole panel in line with the tree. It writes nothing to the tree, so it can be called
// at any time; without a tree it does nothing.
void FormulaEditorPanel::refreshFromState()
{
    if (state == nullptr)
        return;
    const auto text = storedText();
    // Unfinished typing is not overwritten. If the field last agreed on "x" and now reads "x*2"
    // with the focus in it, an update from elsewhere leaves "x*2" standing; without the focus the
    // stored text replaces it.
    const bool typing = editor.hasKeyboardFocus (true) && !sameFormula (editor.getText(), agreedText);
    if (!typing && !sameFormula (editor.getText(), text))
    {
        editor.setText (text, false);
        editor.setCaretPosition (0);
    }
    // agreedText is the last field content that matched the store. It moves only here, and
    // applyEditorText compares against it to tell typing from an outside change.
    if (sameFormula (editor.getText(), text))
        agreedText = editor.getText();
    const auto compiled = text.trim();
    mf::CompiledFormula program;
    mf::CheckResult result;
    // An empty formula counts as valid: nothing is compiled, no message is shown and all four
    // knobs are veiled.
    result.ok = true;
    if (compiled.isNotEmpty())
        result = mf::checkShaperFormula (compiled, program, setup.allowHostVariables);

    const auto names = mf::readKnobNames (text);
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i].setName (names.labels[i]);
        // Bits 12 to 15 of the mask stand for knobs a to d: for b, i is 1 and the bit tested is 1
        // << 13 = 8192. A formula that fails to compile veils every knob.
        const bool used =
            result.ok && compiled.isNotEmpty() && (program.variableMask & (1u << (12 + i))) != 0;
        knobVeiled[i] = !used;
    }
    showCompileResult (result.ok, result.message, result.errorPosition, compiled);
    updateFileButton();
    repaint();
}

// Shows either the tick or the error, clearing the other label so that no old message stays. An
// empty formula gets neither.
void FormulaEditorPanel::showCompileResult (bool ok, const juce::String& message, int position,
                                            const juce::String& compiled)
{
    if (ok)
    {
        statusLabel.setText (compiled.isEmpty() ? juce::String()
                                                : juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93 ok")),
                             juce::dontSendNotification);
        errorLabel.setText ({}, juce::dontSendNotification);
        errorLabel.setTooltip ({});
        return;
    }
    // The position counts in the text that was compiled, not in what the editor holds now.
    auto text = message;
    // A position of 0 or less names no place, so the message stands alone.
    if (position > 0)
        text << " (" << describeErrorPosition (compiled, position) << ")";
    statusLabel.setText ({}, juce::dontSendNotification);
    errorLabel.setText (text, juce::dontSendNotification);
    errorLabel.setTooltip (text + ". Until it is fixed the formula is silent");
}

// Stores the typed text without its outer white space, as one undo step, and refreshes in every
// case, so even an unchanged text is checked again.
void FormulaEditorPanel::applyEditorText()
{
    if (state == nullptr)
        return;
    const auto trimmed = editor.getText().trim();
    // Only what was typed since the field last agreed with the store is stored: the focus leaving
    // after Return, reported a moment late, finds nothing new even when an undo came between.
    if (!sameFormula (trimmed, storedText()) && !sameFormula (editor.getText(), agreedText))
    {
        auto* undo = state->undoManager;
        if (undo != nullptr)
            undo->beginNewTransaction (setup.undoName);
        // The tree calls its listeners during the write; the raised flag makes them skip it,
        // because the refresh follows directly below. The setter restores the flag on leaving the
        // block.
        const juce::ScopedValueSetter<bool> raised (updating, true);
        mf::setFormulaText (state->state, prefix, trimmed, undo);
    }
    refreshFromState();
}

// Text and file path go into one transaction, so a single undo takes back both. The tree is used
// unchecked: callers need one attached. They also refresh afterwards, since the listener is muted
// during the write.
void FormulaEditorPanel::storeFormula (const juce::String& text, const juce::String& file)
{
    auto* undo = state->undoManager;
    if (undo != nullptr)
        undo->beginNewTransaction (setup.undoName);
    const juce::ScopedValueSetter<bool> raised (updating, true);
    mf::setFormula (state->state, prefix, text, file, undo);
}

// The label and the randomizable mark are read from the tree and the manager, not remembered, so a
// change made elsewhere shows at the next call.
void FormulaEditorPanel::updateFileButton()
{
    const auto file = storedFile();
    loadButton.setButtonText (file.isEmpty() ? juce::String ("load...") : fileLabel (file));
    if (randomisationManager != nullptr)
        loadButton.setRandomizable (randomisationManager->getFlags (fileRandomisationId()).randomizable);
}

// Prefers the folder of the current file, so loading, saving and random picks stay beside it. An
// unresolved file or a folder that no longer exists falls back to the shaper folder. The absolute
// path test comes first because juce::File expects absolute paths.
juce::File FormulaEditorPanel::getBrowseFolder() const
{
    if (state != nullptr)
    {
        const auto resolved = mf::resolveFormulaFile (storedFile());
        if (resolved.isNotEmpty() && juce::File::isAbsolutePath (resolved))
            if (const auto folder = juce::File (resolved).getParentDirectory(); folder.isDirectory())
                return folder;
    }
    return mf::getFormulaFolder (mf::FormulaKind::Shaper);
}

// Replaces the formula with a file's text and path, then moves the knobs to the defaults that the
// text declares.
void FormulaEditorPanel::loadFormulaFile (const juce::File& file)
{
    if (state == nullptr)
        return;
    // A missing, oversized or unreadable file keeps the running formula. Read once: what was
    // checked is what is read.
    juce::String text;
    if (const auto read = qs::readFormulaFile (file, text); read.failed())
    {
        showWarningAlert ("Load Failed", "Could not read the formula file: " + read.getErrorMessage() + ".",
                          this);
        return;
    }
    storeFormula (text, file.getFullPathName());

    const char* letters[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i)
    {
        float value = 0.0f;
        // A knob without a default in the text keeps its present value.
        if (!mf::readKnobDefault (text, i, value))
            continue;
        if (auto* parameter = state->getParameter (prefix + "Formula" + letters[i]))
        {
            const auto& range = parameter->getNormalisableRange();
            parameter->beginChangeGesture();
            // The default is in the parameter's own units while the host call takes 0 to 1, so it
            // is snapped first and then converted: 3 in a linear range of 0 to 2 becomes 2 and is
            // sent as 1. The gesture around it marks the change as one edit for the host.
            parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
            parameter->endChangeGesture();
        }
    }
    refreshFromState();
}

void FormulaEditorPanel::chooseFileToLoad()
{
    FileChooserRequest request{"Load " + setup.fileNoun, getBrowseFolder(), mf::formulaFilePatterns,
                               juce::FileBrowserComponent::openMode |
                                   juce::FileBrowserComponent::canSelectFiles};
    // The answer may come after the panel is gone, hence the weak reference. An empty File means
    // the dialog was cancelled.
    juce::WeakReference<FormulaEditorPanel> weak (this);
    getDialogSeam().chooseFile (request,
                                [weak] (const juce::File& chosen)
                                {
                                    if (weak != nullptr && chosen != juce::File() && chosen.existsAsFile())
                                        weak->loadFormulaFile (chosen);
                                });
}

void FormulaEditorPanel::chooseFileToSave()
{
    if (state == nullptr)
        return;
    // Stores pending typing first, so the file gets what the field shows. The text is copied into
    // the callbacks: an edit made while the dialog is open does not reach the file.
    applyEditorText();
    const auto text = storedText();
    if (text.trim().isEmpty())
        return;
    FileChooserRequest request{"Save " + setup.fileNoun, getBrowseFolder(), mf::formulaFilePatterns,
                               juce::FileBrowserComponent::saveMode |
                                   juce::FileBrowserComponent::canSelectFiles |
                                   juce::FileBrowserComponent::warnAboutOverwriting};
    juce::WeakReference<FormulaEditorPanel> weak (this);
    getDialogSeam().chooseFile (
        request,
        [weak, text] (const juce::File& chosen)
        {
            if (weak == nullptr || chosen == juce::File())
                return;
            const auto target = formulaSaveTarget (chosen);
            // The dialog asked about the chosen name only; a corrected name asks again.
            confirmReplaceFiles (
                {target.getFullPathName()}, chosen.getFullPathName(), weak.get(),
                [weak, target, text]
                {
                    if (weak == nullptr)
                        return;
                    if (const auto written = qs::core::writeTextFileSafely (target, formulaFileText (text));
                        written.failed())
                    {
                        showWarningAlert ("Save Failed",
                                          "Could not write the formula file: " + written.getErrorMessage() +
                                              ".",
                                          weak.get());
                        return;
                    }
                    // Reached only after a successful write, so a failed save leaves the formula
                    // linked to its former file.
                    weak->storeFormula (text, target.getFullPathName());
                    weak->refreshFromState();
                });
        });
}

// Moves to a neighbouring file, -1 back and +1 forward, by way of loadFormulaFile, so the knob
// defaults apply too. An empty result changes nothing.
void FormulaEditorPanel::stepFile (int step)
{
    if (state == nullptr)
        return;
    const auto resolved = mf::resolveFormulaFile (storedFile());
    // Without a current file, a placeholder name in the browse folder gives the step a folder to
    // work in.
    const auto current = resolved.isNotEmpty() && juce::File::isAbsolutePath (resolved)
                             ? juce::File (resolved)
                             : getBrowseFolder().getChildFile (" none ");
    const auto next = mf::stepFormulaFile (current, step);
    if (next.isNotEmpty())
        loadFormulaFile (juce::File (next));
}

// Asked by the controller through the hook. The file is left alone while the "Formula" parameter
// is 0 or its file is not marked randomizable.
bool FormulaEditorPanel::randomisationHookActive() const
{
    if (state == nullptr || randomisationManager == nullptr)
        return false;
    auto* mix = state->getRawParameterValue (prefix + "Formula");
    return mix != nullptr && mix->load() != 0.0f &&
           randomisationManager->getFlags (fileRandomisationId()).randomizable;
}

void FormulaEditorPanel::randomiseFormulaFile()
{
    if (state == nullptr)
        return;
    const auto current = mf::resolveFormulaFile (storedFile());
    auto& random = juce::Random::getSystemRandom();
    // Takes the shared generator's state, masked to 48 bits, as the picker's starting point. The
    // value is set back after the pick, so the shared sequence goes on from there.
    auto generator = (std::uint64_t)random.getSeed() & ((std::uint64_t (1) << 48) - 1);
    const bool hostVariables = setup.allowHostVariables;
    juce::String text;
    // Candidates must compile under this panel's own setting for host variables, so a pick cannot
    // silence the formula. Unlike a load, a pick leaves the knobs where they are.
    const auto picked = qs::pickRandomFormulaFile (
        getBrowseFolder(), current, generator,
        [hostVariables] (const juce::String& candidate)
        {
            mf::CompiledFormula program;
            return mf::checkShaperFormula (candidate.trim(), program, hostVariables).ok;
        },
        &text);
    random.setSeed ((juce::int64)generator);
    // Joins the randomiser's transaction; the tree listener refreshes the panel.
    if (picked.isNotEmpty())
        mf::setFormula (state->state, prefix, text, picked, state->undoManager);
}

// The tree holds more than this formula, so the property, the node type and the prefix must all
// match. The update is asynchronous: a text and a file changed together lead to one refresh.
void FormulaEditorPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (updating)
        return;
    if ((property == mf::formulaIds::text || property == mf::formulaIds::file) &&
        tree.hasType (mf::formulaIds::mathFormula) &&
        tree.getProperty (mf::formulaIds::prefix).toString() == prefix)
        triggerAsyncUpdate();
}

// The prefix is not compared here; a node for another panel costs one needless refresh and changes
// nothing shown.
void FormulaEditorPanel::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (!updating && child.hasType (mf::formulaIds::mathFormula))
        triggerAsyncUpdate();
}

void FormulaEditorPanel::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (mf::formulaIds::mathFormula))
        triggerAsyncUpdate();
}

void FormulaEditorPanel::applyThemeColours()
{
    if (laf == nullptr)
        return;
    const auto fill = laf->fillColour;
    editor.setColour (juce::TextEditor::textColourId, fill);
    // setColour affects only text entered later, so the existing text is recoloured separately.
    // The hint keeps its own colour and has to be set again on each theme change.
    editor.applyColourToAllText (fill);
    editor.setColour (juce::TextEditor::backgroundColourId, laf->trackColour);
    editor.setColour (juce::CaretComponent::caretColourId, fill);
    editor.setColour (juce::TextEditor::highlightColourId, withAlphaByte (fill, 76));
    editor.setColour (juce::TextEditor::outlineColourId, withAlphaByte (laf->outlineColour, 102));
    editor.setTextToShowWhenEmpty (emptyHint, withAlphaByte (fill, 102));
    statusLabel.setColour (juce::Label::textColourId, laf->modulationColour);
    errorLabel.setColour (juce::Label::textColourId, fill);
    loadButton.setColour (qsFileLabelButton::bodyColourId, laf->trackColour);
    loadButton.setColour (qsFileLabelButton::textColourId, laf->buttonTextColour);
    repaint();
}

// Runs on every resize, so the fonts follow the scale: at 1.5 the editor gets 18 and the labels
// 16.5. The lower limit keeps the height above 0 for a tiny scale.
void FormulaEditorPanel::updateFonts()
{
    if (laf == nullptr)
        return;
    const float s = laf->uiScale;
    editor.applyFontToAllText (laf->getFontWithHeight (juce::jlimit (0.1f, 10000.0f, 12.0f * s)));
    for (juce::Label* label : {static_cast<juce::Label*> (&statusLabel), &errorLabel})
        label->setFont (laf->getFontWithHeight (juce::jlimit (0.1f, 10000.0f, 11.0f * s)));
    loadButton.setFont (laf->getScaledFont());
}

void FormulaEditorPanel::resized()
{
    updateFonts();
    const auto b = formulaEditorPanelLayout (laf != nullptr ? laf->uiScale : 1.0f, getWidth());
    // The editor and its two labels are not placed here; the holder's onResized callback runs
    // layoutEditorArea for them.
    editorHolder.setBounds (b["holder"]);
    previousButton.setBounds (b["previous"]);
    loadButton.setBounds (b["load"]);
    nextButton.setBounds (b["next"]);
    saveButton.setBounds (b["save"]);
    const char* letters[] = {"a", "b", "c", "d"};
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i].setBounds (b[letters[i]]);
}

void FormulaEditorPanel::layoutEditorArea()
{
    const auto b = formulaEditorAreaLayout (laf != nullptr ? laf->uiScale : 1.0f, editorHolder.getWidth(),
                                            editorHolder.getHeight());
    editor.setBounds (b["editor"]);
    statusLabel.setBounds (b["status"]);
    errorLabel.setBounds (b["error"]);
}

// Veils the knobs whose letters the formula does not use, as refreshFromState recorded them. It is
// only drawn on top: the knobs stay enabled and can be set in advance. Hidden knobs are skipped,
// so no pattern appears in an empty place.
void FormulaEditorPanel::paintOverChildren (juce::Graphics& g)
{
    if (laf == nullptr)
        return;
    for (size_t i = 0; i < knobs.size(); ++i)
        if (knobVeiled[i] && knobs[i].isVisible())
            laf->fillDisabledPattern (g, knobs[i].getBounds().toFloat());
}
} // namespace qs::gui
