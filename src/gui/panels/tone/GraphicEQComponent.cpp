/*
 * Runs a graphic equaliser panel: it links the controls to the parameter tree, changes the curve
 * undoably, matches the curve to an impulse response file and feeds the graph. attachToState
 * supplies the EQ, the tree and the prefixes, and it belongs before attach, which builds its ids
 * from that prefix and joins the rows to randomisation if a tree is there. Curve edits from init,
 * randomise and file matching go through performCurveChange, so they share one undo path. While
 * the panel is visible a timer polls the EQ, copies new spectra into the panel's own buffers and
 * passes them to the graph when something moved. The EQ pointer may be null, and the methods that
 * use it check for that first.
 */
#include "gui/panels/tone/GraphicEQComponent.h"

#include "core/AudioFileChecks.h"
#include "core/SettingsFolders.h"
#include "dsp/dynamics_eq/GraphicEQ.h"
#include "gui/foundation/DialogSeam.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/FormulaFilePicking.h"
#include "modulation/qsRandomizationController.h"
#include "state/EffectIngredients.h"
#include "state/SettingsManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace qs::gui
{
namespace
{
// Judges by extension alone, ignoring case, so "Room.WAV" passes whatever it contains; whether the
// file can be read is settled later in loadIrAndMatch.
bool isMatchFile (const juce::File& file)
{
    return file.existsAsFile() && file.hasFileExtension ("wav;aiff;aif;flac");
}
} // namespace

GraphicEQComponent::GraphicEQComponent (qsCustomLookAndFeel* lookAndFeelToUse) : laf (lookAndFeelToUse)
{
    addAndMakeVisible (strip);
    strip.setCustomLookAndFeel (laf);
    strip.groupKeys = {"geq2"};
    strip.refreshScope();
    strip.setOnInitialised ([this] { initialiseCurve(); });
    strip.setOnRandomised ([this] (float amount) { randomiseCurve (amount); });

    const TextBox valueBox{50, 16};
    binding.setRows ({
        ControlRow::rotary (strengthSlider, "Strength", "Strength", "EQ curve intensity (0-48 dB)", valueBox),
        ControlRow::rotary (qSlider, "Q", "Q", "Filter Q factor (0.5-10)", valueBox),
        ControlRow::rotary (outputSlider, "Output", "Output", "Output gain (-48 to +48 dB)", valueBox),
        ControlRow::combo (bandsBox, "Bands", {"10", "15", "31", "61", "121"},
                           "Number of EQ bands (ISO 266 standard)"),
    });
    binding.setUp (this);
    // The analyser mode belongs to the slot and is never randomised nor reset.
    auto fftRow = ControlRow::combo (fftModeBox, "FFTMode", {"Off", "Pre", "Post", "Both"},
                                     "FFT spectrum analyzer: Off, Pre-EQ, Post-EQ, or Both");
    fftRow.groups = RowGroups::none;
    // The analyser row has a binding of its own because refreshFromParameters resets `binding` and
    // attach hands `binding` to the randomisation; a row moved there would take part in both.
    slotBinding.setRows ({fftRow});
    slotBinding.setUp (this);
    // JUCE combo box ids start at 1, as 0 means nothing is selected. No notification is sent,
    // since no parameter is bound yet.
    fftModeBox.setSelectedId (1, juce::dontSendNotification);
    for (auto* knob : {&strengthSlider, &qSlider, &outputSlider})
        knob->setNumDecimalPlacesToDisplay (1);

    loadIrButton.setTooltip ("Load IR file and match its frequency response");
    previousIrButton.setTooltip ("Load previous IR file in the same directory");
    nextIrButton.setTooltip ("Load next IR file in the same directory");
    for (auto* button : {&loadIrButton, &previousIrButton, &nextIrButton})
    {
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (*button);
    }
    for (auto* arrow : {&previousIrButton, &nextIrButton})
    {
        arrow->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        arrow->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        if (laf != nullptr)
        {
            arrow->setColour (juce::TextButton::textColourOffId, laf->trackColour);
            arrow->setColour (juce::TextButton::textColourOnId, laf->trackColour);
        }
    }
    loadIrButton.onClick = [this] { chooseIrFile(); };
    previousIrButton.onClick = [this] { loadAdjacentIr (-1); };
    nextIrButton.onClick = [this] { loadAdjacentIr (1); };

    // Redraws at once on a turn of the knob, without waiting for the next timer tick; the tick's
    // curve comparison picks up changes that don't come through these controls.
    strengthSlider.onValueChange = [this] { curveGraph.repaint(); };
    qSlider.onValueChange = [this] { curveGraph.repaint(); };
    bandsBox.onChange = [this]
    {
        if (eq != nullptr)
            curveGraph.repaint();
    };

    curveGraph.lookAndFeel = laf;
    addAndMakeVisible (curveGraph);

    const Scaled s (laf);
    // Setting the size calls resized() straight away, so this comes after the children have been
    // added and set up.
    setSize (s (1147.0f), s (140.0f));
}

// Hands back this panel's count on the EQ's analyser and drops the bindings while the controls
// they refer to still exist, as members are destroyed after this body.
GraphicEQComponent::~GraphicEQComponent()
{
    stopTimer();
    setViewed (nullptr);
    binding.release();
    slotBinding.release();
}

// The name under which the panel is randomised: the parameter prefix, or "geq2" until
// attachToState has set one.
juce::String GraphicEQComponent::groupKey() const
{
    return prefix.isNotEmpty() ? prefix : juce::String ("geq2");
}

// Can be called again to show another EQ: the old bindings are released before the pointers and
// the prefix change. The result joins what the two bind calls return, and is empty without a tree.
juce::StringArray GraphicEQComponent::attachToState (qs::dsp::GraphicEQ* eqToShow,
                                                     juce::AudioProcessorValueTreeState* state,
                                                     const juce::String& idPrefix,
                                                     const juce::String& slotPrefix)
{
    binding.release();
    slotBinding.release();
    eq = eqToShow;
    tree = state;
    prefix = idPrefix;
    // A hidden panel isn't counted as a viewer; visibilityChanged registers the EQ once the panel
    // is shown.
    if (isVisible())
        setViewed (eq);

    // A strip action dips the EQ out and back in around the jump.
    strip.setActionRunner (
        [this] (qs::qsRandomizationControlStrip::Action action)
        {
            if (eq != nullptr)
                eq->enableFade.restartRequested.exchange (true);
            if (action)
                action();
        });
    curveGraph.eq = eq;
    curveGraph.undoManager = tree != nullptr ? tree->undoManager : nullptr;
    curveGraph.onAltRightClick = [this] (const juce::MouseEvent&) { randomiseCurve (1.0f); };
    strip.groupKeys = {groupKey()};
    strip.refreshScope();

    if (tree == nullptr)
        return {};
    auto missing = binding.bind (*tree, prefix);
    // The analyser mode is bound under the slot's prefix, falling back to the panel's prefix when
    // none is given.
    missing.addArray (slotBinding.bind (*tree, slotPrefix.isNotEmpty() ? slotPrefix : prefix));
    return missing;
}

juce::StringArray GraphicEQComponent::getRandomisationGroups() const
{
    auto groups = withOwnGroup ({"global", groupKey()});
    groups.addIfNotAlreadyThere ("tone");
    return groups;
}

// Without both a manager and a controller only the base class part runs. The curve is not a tree
// parameter here, so it gets an id of its own, such as "geq2CurveSeeds" for the prefix "geq2", and
// randomiseCurve looks up its flag under that id.
void GraphicEQComponent::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    RandomizableEffectComponent::attach (manager, controller);
    if (manager == nullptr || controller == nullptr)
        return;
    strip.setController (controller);
    curveGraph.randomizationManager = manager;
    curveGraph.parameterId = groupKey() + "CurveSeeds";
    curveGraph.updateRandomizableProperty();
    if (tree != nullptr)
        binding.attachRandomisation (*manager, *controller, getRandomisationGroups(), {});
    strip.groupKeys = {groupKey()};
    strip.refreshScope();
}

void GraphicEQComponent::applyTextBoxStyle()
{
    binding.applyTextBoxStyle (Scaled (laf).scale());
}

void GraphicEQComponent::setModulationManager (qs::modulation::qsModulationManager* manager)
{
    RandomizableEffectComponent::setModulationManager (manager);
}

//==============================================================================
void GraphicEQComponent::randomise()
{
    if (randomizationController == nullptr)
        return;
    // Must live to the end of the method: while the batch is open, performCurveChange starts no
    // transaction of its own, so the knobs and the curve are undone in one step.
    const qsRandomizationController::ScopedTransaction batch (randomizationController,
                                                              "Randomize Graphic EQ");
    randomizationController->randomize ({groupKey()}, 1.0f);
    randomiseCurve (1.0f);
}

// Resets rather than re-reads: the rows of `binding` go back to their defaults and the curve to
// its initial seeds, in one batch. The analyser mode keeps its value.
void GraphicEQComponent::refreshFromParameters()
{
    if (tree == nullptr)
        return;
    const qsRandomizationController::ScopedTransaction batch (randomizationController, "Init Graphic EQ");
    binding.resetToDefaults();
    initialiseCurve();
}

// Runs a change to the band seeds and records it for undo. The action is built before the change
// and captureAfter is called after it, so this order is what gives it both states. With no undo
// manager the change is simply made. `change` runs before this returns, so callers may capture
// locals by reference.
void GraphicEQComponent::performCurveChange (const juce::String& name, const std::function<void()>& change)
{
    if (eq == nullptr)
        return;
    auto* undoManager = tree != nullptr ? tree->undoManager : nullptr;
    if (undoManager == nullptr)
    {
        change();
        return;
    }
    auto action = std::make_unique<GraphicEQSeedsAction> (*eq, name, repaintWhileAlive (curveGraph));
    change();
    action->captureAfter();
    // Inside a randomisation batch the step joins the batch's transaction.
    if (qs::randomizationBatchDepth <= 0)
        undoManager->beginNewTransaction (name);
    // The undo manager takes ownership, and it calls the action's own perform() at once, on an EQ
    // that already holds the new seeds.
    undoManager->perform (action.release());
}

void GraphicEQComponent::initialiseCurve()
{
    performCurveChange ("Init EQ Curve", [this] { eq->resetBandSeeds(); });
    curveGraph.repaint();
}

// Does nothing when the curve is flagged as not randomizable; with no manager attached there is no
// flag to ask and it goes ahead. The strip, an alt right-click on the graph and randomise() all
// pass through this check, while initialiseCurve has none and resets a locked curve too.
void GraphicEQComponent::randomiseCurve (float amount)
{
    if (curveGraph.randomizationManager != nullptr && curveGraph.parameterId.isNotEmpty() &&
        !curveGraph.randomizationManager->getFlags (curveGraph.parameterId).randomizable)
        return;
    performCurveChange ("Randomize EQ Curve", [this, amount] { eq->randomiseBandSeeds (amount); });
    curveGraph.repaint();
}

//==============================================================================
void GraphicEQComponent::chooseIrFile()
{
    if (eq == nullptr)
        return;
    // Starts in the remembered folder, else beside the current file, else in the home folder.
    juce::File start (qs::SettingsManager::getInstance().getLastIRDirectory());
    if (!start.isDirectory())
        start = currentIrFile.existsAsFile() ? currentIrFile.getParentDirectory()
                                             : qs::getSpecialLocation (juce::File::userHomeDirectory);
    FileChooserRequest request{"Select IR File", start, matchPatterns,
                               juce::FileBrowserComponent::openMode |
                                   juce::FileBrowserComponent::canSelectFiles};
    // The answer may come after the panel has been deleted or has lost its EQ, so the callback
    // holds a SafePointer and tests both again. A result that is not an existing file is ignored.
    juce::Component::SafePointer<GraphicEQComponent> panel (this);
    getDialogSeam().chooseFile (request,
                                [panel] (const juce::File& chosen)
                                {
                                    if (panel != nullptr && panel->eq != nullptr && chosen.existsAsFile())
                                        panel->loadIrAndMatch (chosen);
                                });
}

// Takes the value in the parameter's own units and converts it to the 0 to 1 range the host
// expects. With no tree or no such parameter it does nothing.
void GraphicEQComponent::setParameter (const juce::String& suffix, float value)
{
    if (auto* parameter = tree != nullptr ? tree->getParameter (prefix + suffix) : nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Returns true once the curve has been matched and the file has become the current one, which the
// arrows step from.
bool GraphicEQComponent::loadIrAndMatch (const juce::File& file)
{
    if (eq == nullptr || tree == nullptr || !file.existsAsFile())
        return false;

    // The file is read before anything changes: a file no format reads, or one without samples,
    // leaves the parameters, the curve and the current file as they were.
    qs::core::CheckedAudioFile opened;
    const auto checks = qs::core::openCheckedAudioFile (file, opened);
    auto& reader = opened.reader;
    juce::AudioBuffer<float> samples;
    int count = 0;
    if (checks.wasOk() && reader->lengthInSamples > 0 && reader->sampleRate > 0.0)
    {
        // The limit is applied in 64 bits before the cast, so a very long file can't overflow the
        // int.
        count = (int)std::min<juce::int64> (reader->lengthInSamples, longestMatch);
        samples.setSize (1, count);
        // The two flags pick the left channel alone, so a stereo file is matched by its left side.
        if (!reader->read (&samples, 0, count, 0, true, false))
            count = 0;
    }
    // Failed checks, an empty file, a missing sample rate and a failed read all arrive here with a
    // count of 0.
    if (count == 0)
    {
        showWarningAlert ("Load Failed", "Could not read " + file.getFileName() + " as an impulse response.",
                          this);
        return false;
    }
    // Copied out first because the next line destroys the reader; the samples are in memory by
    // then.
    const double fileRate = reader->sampleRate;
    reader.reset();

    qs::SettingsManager::getInstance().setLastIRDirectory (file.getParentDirectory());
    // The parameter takes a zero-based index into "10", "15", "31", "61", "121", so 4 is the last
    // entry.
    setParameter ("Bands", 4.0f); // 121 bands
    setParameter ("Q", 16.0f);
    performCurveChange ("Load IR", [this, &samples, count, fileRate]
                        { eq->matchImpulseResponse (samples.getReadPointer (0), count, fileRate, 16.0f); });
    // Both suggestions are asked for after the match, which is when the EQ has worked on this
    // file.
    setParameter ("Strength", eq->getSuggestedStrength());
    setParameter ("Output", eq->getSuggestedOutput());
    currentIrFile = file;
    curveGraph.repaint();
    return true;
}

// Steps through the matching files in the current file's folder, wrapping at both ends. The folder
// is listed again on each call, so added and removed files are noticed. Nothing happens if the
// current file is gone or its extension is not on the list.
void GraphicEQComponent::loadAdjacentIr (int direction)
{
    if (eq == nullptr || !currentIrFile.existsAsFile())
        return;
    juce::Array<juce::File> files;
    for (const auto& file : currentIrFile.getParentDirectory().findChildFiles (juce::File::findFiles, false))
        if (isMatchFile (file))
            files.add (file);
    // Directory listings come in no guaranteed order; sorting keeps previous and next consistent
    // between calls.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    const int n = files.size();
    for (int i = 0; i < n; ++i)
        if (files.getReference (i).getFullPathName().equalsIgnoreCase (currentIrFile.getFullPathName()))
        {
            // Adding n keeps the index from going negative, as % keeps the sign in C++. With 3
            // files, stepping back from index 0 gives (0 - 1 + 3) % 3 = 2, the last file. A lone
            // file is loaded again.
            loadIrAndMatch (files[(i + direction % n + n) % n]);
            return;
        }
}

//==============================================================================
void GraphicEQComponent::setViewed (qs::dsp::GraphicEQ* newViewed)
{
    if (viewedEq == newViewed)
        return;
    if (viewedEq != nullptr)
        viewedEq->analyser.displayCount.fetch_sub (1);
    viewedEq = newViewed;
    if (viewedEq != nullptr)
        viewedEq->analyser.displayCount.fetch_add (1);
}

// JUCE calls this for the panel's own visible flag, not for a hidden parent, which is why
// timerCallback makes a check of its own at each tick.
void GraphicEQComponent::visibilityChanged()
{
    if (isVisible())
    {
        start (50, false);
        setViewed (eq);
    }
    else
    {
        stopTimer();
        setViewed (nullptr);
    }
}

void GraphicEQComponent::timerCallback()
{
    if (qs::core::isHiddenFromView (*this))
        return;
    // A missing EQ counts as mode 0, analyser off.
    const int mode = eq != nullptr ? eq->analyserMode.load (std::memory_order_relaxed) : 0;
    if (mode > 0)
    {
        if (eq->enableFade.enabled.load (std::memory_order_relaxed))
        {
            // Tried, never waited for: a frame being written is taken at a later tick.
            const bool pre = eq->analyser.tryTakeInputSpectrum (preSpectrum.data());
            const bool post = eq->analyser.tryTakeOutputSpectrum (postSpectrum.data());
            if (!pre && !post)
                return;
        }
        else
        {
            // While the EQ is off its display sinks towards -100 dB instead of freezing.
            for (auto* levels : {&preSpectrum, &postSpectrum})
                for (auto& v : *levels)
                    v = v > -100.0f ? v * 0.85f - 14.999998f : -100.0f;
        }
    }
    // Drawn again only when the curve, the mode or a shown spectrum moved.
    const auto curve = eq != nullptr ? GraphicEQCurveGraph::computeCurve (*eq) : shownCurve;
    // With the analyser on, the panel's buffers are compared with what the graph last drew. With
    // it off, this is true just once, on the tick that finds the graph still in another mode, so
    // the spectra are cleared and the graph is redrawn without them.
    const bool spectraMoved =
        mode > 0 ? preSpectrum != curveGraph.preSpectrum || postSpectrum != curveGraph.postSpectrum
                 : curveGraph.spectrumMode != 0;
    if (curve == shownCurve && mode == curveGraph.spectrumMode && !spectraMoved)
        return;
    shownCurve = curve;
    if (mode > 0)
    {
        curveGraph.preSpectrum = preSpectrum;
        curveGraph.postSpectrum = postSpectrum;
    }
    else
    {
        curveGraph.preSpectrum.fill (0.0f);
        curveGraph.postSpectrum.fill (0.0f);
    }
    curveGraph.spectrumMode = mode;
    curveGraph.repaint();
}

//==============================================================================
NamedBounds GraphicEQComponent::layout (Scaled s, int W, int T)
{
    const int K = s.knob(), R = s.toggle(), l = s (5.0f), y = s (40.0f);
    const int Y = y + K;
    // The graph starts right of the two left knobs and ends 2 * l before the output knob. At scale
    // 1, where l is 5, with a knob size of 50 and W = 1147, it starts at 115 and is 967 wide,
    // ending at 1082 with the output knob at 1092. In a narrow panel the width stops at 0 rather
    // than going negative.
    const int graphX = 2 * K + 5 * l - s (10.0f);
    NamedBounds b;
    b.add ("strip", {s (4.0f) - l + s (30.0f), s (4.0f), 0, 0});
    b.add ("Strength", {l, y, K, K});
    b.add ("Q", {K + 2 * l, y, K, K});
    // As tall as the gap above the arrows, which would otherwise overlap it.
    b.add ("Load IR", {l, Y, T, s (18.0f)});
    b.add ("<", {l, Y + s (18.0f), s (27.0f), R});
    b.add (">", {l + s (27.0f), Y + s (18.0f), s (27.0f), R});
    b.add ("Bands", {l + T + s (3.0f), Y, s (60.0f), R});
    b.add ("Output", {W - l - K, y, K, K});
    b.add ("FFTMode", {W - l - s (70.0f), Y, s (70.0f), R});
    b.add ("graph", {graphX, y, std::max (0, (W - l - K) - l - graphX - l), s (100.0f)});
    return b;
}

void GraphicEQComponent::resized()
{
    const Scaled s (laf);
    // The button grows with its text but never drops below 55 scaled units, about the width of the
    // two 27 unit arrows under it; the bands box starts after T and so moves along.
    const int T =
        laf != nullptr ? std::max (s (55.0f), laf->getWidthForTextPadded ("Load IR", s.toggle())) : s (55.0f);
    const auto b = layout (s, getWidth(), T);
    strip.setBounds (b["strip"].withSize (strip.getPreferredWidth(), strip.getPreferredHeight()));
    strengthSlider.setBounds (b["Strength"]);
    qSlider.setBounds (b["Q"]);
    loadIrButton.setBounds (b["Load IR"]);
    previousIrButton.setBounds (b["<"]);
    nextIrButton.setBounds (b[">"]);
    bandsBox.setBounds (b["Bands"]);
    outputSlider.setBounds (b["Output"]);
    fftModeBox.setBounds (b["FFTMode"]);
    curveGraph.setBounds (b["graph"]);
}

//==============================================================================
std::unique_ptr<RandomizableEffectComponent>
makeGraphicEQPanel (qsCustomLookAndFeel* lookAndFeel, const qs::core::EffectContext& context,
                    const juce::String& prefix, const juce::String& slotPrefix, qs::dsp::EffectBase* effect)
{
    auto panel = std::make_unique<GraphicEQComponent> (lookAndFeel);
    // The cast gives null for an effect of another type, and the panel then shows its controls
    // with no curve to edit. Without parameters the panel is returned unattached.
    if (context.parameters != nullptr)
        panel->attachToState (dynamic_cast<qs::dsp::GraphicEQ*> (effect), context.parameters, prefix,
                              slotPrefix);
    return panel;
}
} // namespace qs::gui
