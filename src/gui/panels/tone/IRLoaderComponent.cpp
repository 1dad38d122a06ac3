/*
 * Connects the impulse-response panel to its loader: picking, stepping through, randomising,
 * setting aside and restoring files. Every load made here goes through loadIr(), which hands the
 * path to the loader, then rebuilds the folder list and the label from what the loader reports.
 * The loader's own path is the reference: the list index and the label derive from it, and
 * effectTicked() compares it with the last shown path to catch loads made elsewhere.
 * attachToState() supplies the loader, and until then the file actions do nothing. attach() adds a
 * group hook for random file choice, which has to be removed before the panel or its controller
 * goes.
 */
#include "gui/panels/tone/IRLoaderComponent.h"

#include "BinaryData.h"
#include "dsp/modulation_space/IRLoader.h"
#include "gui/foundation/DialogSeam.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/qsRandomizationController.h"
#include "state/SettingsManager.h"

namespace qs::gui
{
namespace
{
juce::String svgOf (const char* data, int size)
{
    return juce::String::fromUTF8 (data, size);
}

// The file a stored path names; none for an empty or relative path.
juce::File fileOf (const juce::String& path)
{
    // A relative "room.wav" gives an empty File here instead of being resolved against the working
    // directory. existsAsFile() is false for that empty File, so callers need no separate test.
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

IRLoaderComponent::IRLoaderComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : MeteredEffectPanel (lookAndFeelToUse, "irloader", "Enable/disable the impulse-response loader",
                          slotSize (Scaled (1.0f)).x)
{
    frame.setText ("ir loader");
    strip.groupKeys = {"irloader"};
    strip.refreshScope();

    fileLabel.setButtonText ("Load IR...");
    fileLabel.setTooltip ("Left-click: load an IR .wav  |  Right-click: toggle randomizable");
    fileLabel.onClick = [this] { chooseIrFile(); };
    fileLabel.rightClickCallback = [this] (const juce::MouseEvent&) { toggleIrFileRandomizable(); };
    // Holds until attach() replaces it with the manager's flag for the file.
    fileLabel.setRandomizable (true);
    if (laf != nullptr)
    {
        fileLabel.setFont (laf->getScaledFont());
        fileLabel.setColour (qsFileLabelButton::bodyColourId, laf->trackColour);
        fileLabel.setColour (qsFileLabelButton::textColourId, laf->buttonTextColour);
    }

    previousButton.setIcon (svgOf (BinaryData::IrPreviousIcon_svg, BinaryData::IrPreviousIcon_svgSize));
    nextButton.setIcon (svgOf (BinaryData::IrNextIcon_svg, BinaryData::IrNextIcon_svgSize));
    previousButton.iconScale = nextButton.iconScale = 0.5f; // as tall as the letters beside them
    previousButton.setTooltip ("Previous IR in folder");
    nextButton.setTooltip ("Next IR in folder");
    deleteButton.setTooltip ("Move this IR to a 'forDeletion' subfolder and load the next one");
    undoDeleteButton.setTooltip ("Undo the last delete (restore the moved IR)");
    previousButton.onClick = [this] { stepIr (-1); };
    nextButton.onClick = [this] { stepIr (1); };
    deleteButton.onClick = [this] { deleteCurrentIr(); };
    undoDeleteButton.onClick = [this] { undoDeleteIr(); };
    for (auto* c : std::initializer_list<juce::Component*>{&fileLabel, &previousButton, &deleteButton,
                                                           &undoDeleteButton, &nextButton})
        addAndMakeVisible (c);

    finishConstruction();
    // The base was given the width at scale 1; the real size uses the look and feel's scale and is
    // set last, once the controls are built and added.
    const auto size = slotSize (Scaled (laf));
    setSize (size.x, size.y);
}

IRLoaderComponent::~IRLoaderComponent()
{
    // Both calls belong here and not in a base destructor: the sliders are members of this class
    // and are gone by then, and the hook's callbacks capture this.
    releaseBindings();
    removeHook();
}

// The names are joined to the prefix given to attachToState(), so with the default "ir" these rows
// bind "irMix" and "irOutputGain".
std::vector<ControlRow> IRLoaderComponent::getControlTable()
{
    return {
        ControlRow::rotary (mixSlider, "Mix", "Mix", "Dry/wet mix (0 to 1)", TextBox{50, 20}),
        ControlRow::rotary (outputSlider, "OutputGain", "Output", "IR output level", TextBox{50, 20}),
    };
}

juce::StringArray IRLoaderComponent::attachToState (qs::dsp::IRLoader* loaderToShow,
                                                    juce::AudioProcessorValueTreeState* state,
                                                    const juce::String& idPrefix)
{
    irLoader = loaderToShow;
    auto missing = bindEffect (loaderToShow, state, idPrefix);
    // Set again after binding, so the strip covers this one group whatever bindEffect() left
    // there.
    strip.groupKeys = {"irloader"};
    strip.refreshScope();
    updateFileLabel();
    // A path whose file is missing leaves the browse folder as it was. The folder has to be
    // settled before the list is read from it.
    if (irLoader != nullptr)
        if (const auto current = fileOf (irLoader->getIrFilePath()); current.existsAsFile())
            browseFolder = current.getParentDirectory();
    refreshFolderList();
    return missing;
}

// The groups that both the bound controls and the file hook answer to. They hold "effects" besides
// those that getRandomisationGroups() reports.
juce::StringArray IRLoaderComponent::hookGroups()
{
    return {"global", "irloader", "effects", "tone"};
}

juce::StringArray IRLoaderComponent::getRandomisationGroups() const
{
    return {"global", "irloader", "tone"};
}

void IRLoaderComponent::randomise()
{
    if (randomizationController != nullptr)
        randomizationController->randomize ({"irloader"}, 1.0f);
}

void IRLoaderComponent::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    // Done before the base call, which may replace the stored controller: the hook's id means
    // something only to the controller that issued it. With a null argument the panel therefore
    // ends up without a hook.
    removeHook();
    RandomizableEffectComponent::attach (manager, controller);
    if (manager == nullptr || controller == nullptr)
        return;
    strip.setController (controller);
    // Without a tree no control is registered here, but the file hook below is added all the same.
    if (tree != nullptr)
        binding.attachRandomisation (*manager, *controller, hookGroups(), withOwnGroup ({"global"}));
    strip.groupKeys = {"irloader"};
    strip.refreshScope();
    fileLabel.setRandomizable (manager->getFlags (randomisationId).randomizable);
    // Initialising a group keeps the loaded file.
    groupHookId = controller->addGroupHook (
        hookGroups(), [this] { return irLoader != nullptr; },
        [this] (float amount) { randomiseIrFile (amount); }, [] {});
}

void IRLoaderComponent::removeHook()
{
    // An id of 0 stands for no hook, so a second call, as from attach() and then the destructor,
    // does nothing.
    if (groupHookId != 0 && randomizationController != nullptr)
        randomizationController->removeGroupHook (groupHookId);
    groupHookId = 0;
}

// The extension test ignores case, so "ROOM.WAV" passes, while a folder named "room.wav" does not.
// The folder list and deletion both depend on this test.
bool IRLoaderComponent::isIrFile (const juce::File& file)
{
    return file.existsAsFile() && file.hasFileExtension ("wav;aiff;aif");
}

//==============================================================================
void IRLoaderComponent::chooseIrFile()
{
    // A remembered folder that no longer exists is replaced by an empty File, which leaves the
    // starting place to the chooser.
    const juce::File last (qs::SettingsManager::getInstance().getLastIRDirectory());
    FileChooserRequest request{
        "Select an impulse response...", last.isDirectory() ? last : juce::File(), filePatterns,
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles};
    // The callback holds a SafePointer and not this, so an answer arriving after the panel has
    // been destroyed is dropped.
    juce::Component::SafePointer<IRLoaderComponent> panel (this);
    getDialogSeam().chooseFile (
        request,
        [panel] (const juce::File& chosen)
        {
            if (panel == nullptr || !chosen.existsAsFile())
                return;
            // The folder is remembered before the load, so it is kept even if the loader then
            // refuses the file.
            qs::SettingsManager::getInstance().setLastIRDirectory (chosen.getParentDirectory());
            if (panel->irLoader == nullptr)
                return;
            if (const auto loaded = panel->loadIr (chosen); loaded.failed())
                showWarningAlert ("Load Failed",
                                  "Could not load " + chosen.getFileName() + " as an impulse response.\n\n" +
                                      loaded.getErrorMessage(),
                                  panel.getComponent());
        });
}

juce::Result IRLoaderComponent::loadIr (const juce::File& file)
{
    if (irLoader == nullptr || !file.exists())
        return juce::Result::fail ("No impulse-response file at \"" + file.getFullPathName() + "\".");
    // The result is held back until the list and label are refreshed, so both are up to date after
    // a failure too. The label shows the path the loader reports, not the one that was asked for.
    const auto result = irLoader->loadIrFile (file.getFullPathName());
    browseFolder = file.getParentDirectory();
    refreshFolderList();
    updateFileLabel();
    return result;
}

// Reads the folder from disk on each call. currentIndex stays -1 when there is no loader or its
// file is not in the browse folder, and callers have to allow for that.
void IRLoaderComponent::refreshFolderList()
{
    folderFiles.clear();
    currentIndex = -1;
    if (browseFolder.isDirectory())
    {
        // The search is not recursive, so files moved into "forDeletion" drop out of the list.
        for (const auto& file : browseFolder.findChildFiles (juce::File::findFiles, false))
            if (isIrFile (file))
                folderFiles.add (file);
        // Natural order puts "ir2" before "ir10", where plain text order would not.
        std::sort (folderFiles.begin(), folderFiles.end(),
                   [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareNatural (b.getFullPathName(), false) < 0; });
    }
    if (irLoader == nullptr)
        return;
    const auto current = irLoader->getIrFilePath();
    for (int i = 0; i < folderFiles.size(); ++i)
        if (folderFiles.getReference (i).getFullPathName().equalsIgnoreCase (current))
        {
            currentIndex = i;
            break;
        }
}

// For "/irs/room.wav" the label reads "room", or "room (not found)" if the file is missing. A
// relative "room.wav" has no usable File and is shown whole, as "room.wav (not found)".
void IRLoaderComponent::updateFileLabel()
{
    // Kept exactly as the loader gives it, because effectTicked() compares against this text.
    shownIrPath = irLoader != nullptr ? irLoader->getIrFilePath() : juce::String();
    const auto file = fileOf (shownIrPath);
    // A path the sound names that is not there (a drive not plugged in) is shown, marked.
    fileLabel.setButtonText (file.existsAsFile() ? file.getFileNameWithoutExtension()
                             : shownIrPath.isNotEmpty()
                                 ? (file != juce::File() ? file.getFileNameWithoutExtension() : shownIrPath) +
                                       " (not found)"
                                 : juce::String ("Load IR..."));
}

void IRLoaderComponent::stepIr (int direction)
{
    // Read again so that files added or removed since the last step are counted.
    refreshFolderList();
    const int n = folderFiles.size();
    if (n == 0)
        return;
    // Wraps at both ends: with 5 files, index 0 and direction -1 give (5 + 0 - 1) % 5 = 4, and
    // index 4 and direction 1 give 0. Adding n keeps the sum positive for a negative direction.
    // With no current file either direction loads the first.
    const int index = currentIndex < 0 ? 0 : (n + currentIndex + direction % n) % n;
    loadIr (folderFiles[index]);
}

void IRLoaderComponent::randomiseIrFile (float amount)
{
    if (randomizationManager == nullptr || !randomizationManager->getFlags (randomisationId).randomizable)
        return;
    thread_local juce::Random chance; // seeded randomly on first use
    // The cap keeps r below 1, so an amount of 1 always passes the strict comparison and an amount
    // of 0 never does. The negated test also makes a NaN amount change nothing.
    const float r = std::min (chance.nextFloat(), 0.9999999f);
    if (!(r < juce::jlimit (0.0f, 1.0f, amount)))
        return;
    refreshFolderList();
    const int n = folderFiles.size();
    if (n == 0)
        return;
    int i = random.nextInt (n);
    // Avoids drawing the current file again when there is another: with 4 files, a current index
    // of 3 and a draw of 3, index 0 is loaded.
    if (n > 1 && i == currentIndex)
        i = (i + 1) % n;
    loadIr (folderFiles[i]);
}

void IRLoaderComponent::toggleIrFileRandomizable()
{
    if (randomizationManager == nullptr)
        return;
    // The manager owns the flag; the label only copies it back after the toggle.
    randomizationManager->toggleRandomizable (randomisationId);
    fileLabel.setRandomizable (randomizationManager->getFlags (randomisationId).randomizable);
}

void IRLoaderComponent::deleteCurrentIr()
{
    if (irLoader == nullptr)
        return;
    // Only an impulse-response file is moved: the path may come from a preset or a host state.
    const auto file = fileOf (irLoader->getIrFilePath());
    if (!isIrFile (file))
        return;
    const auto folder = file.getParentDirectory().getChildFile ("forDeletion");
    if (!folder.isDirectory() && !folder.createDirectory())
        return;
    auto target = folder.getChildFile (file.getFileName());
    // If an earlier deletion left the same name there, a number is added to this one, so both
    // files are kept.
    if (target.exists())
        target = folder.getNonexistentChildFile (file.getFileNameWithoutExtension(), file.getFileExtension(),
                                                 true);
    // moveFileTo() deletes an existing target first, so a name that is still taken ends the action
    // here.
    if (target.exists())
        return;

    refreshFolderList();
    // Taken before the move, while the file is still listed. Afterwards the same index names its
    // successor: removing index 1 of a, b, c leaves c at 1. Removing index 2 is clamped to 1, and
    // -1 becomes 0.
    const int before = currentIndex;
    if (!file.moveFileTo (target))
        return;
    // Recorded only after a successful move, so a failed one leaves the previous undo step usable.
    deletedFrom = file;
    deletedTo = target;
    undoDeleteAvailable = true;
    refreshFolderList();
    if (const int n = folderFiles.size(); n > 0)
    {
        loadIr (folderFiles[juce::jlimit (0, n - 1, before)]);
        return;
    }
    // The folder has no impulse response left to load, so the loader is emptied; undoDeleteIr()
    // can still bring the file back.
    irLoader->clearIr();
    currentIndex = -1;
    updateFileLabel();
}

void IRLoaderComponent::undoDeleteIr()
{
    if (!undoDeleteAvailable)
        return;
    // One step of undo, used up whatever happens.
    undoDeleteAvailable = false;
    // Stops if the moved file has gone or something now has the original name, which moveFileTo()
    // would delete.
    if (!deletedTo.existsAsFile() || deletedFrom == juce::File() || deletedFrom.exists())
        return;
    if (deletedTo.moveFileTo (deletedFrom))
        loadIr (deletedFrom);
}

//==============================================================================
void IRLoaderComponent::effectTicked()
{
    if (irLoader == nullptr)
        return;
    // Follows files loaded by other means: a preset, the host's state, a snapshot.
    const auto current = irLoader->getIrFilePath();
    // The usual case on a tick. Without this early return the folder would be read from disk on
    // every tick; updateFileLabel() stores the new path, so each change is handled once.
    if (current.equalsIgnoreCase (shownIrPath))
        return;
    updateFileLabel();
    if (const auto file = fileOf (current); file.existsAsFile())
        browseFolder = file.getParentDirectory();
    refreshFolderList();
}

juce::Point<int> IRLoaderComponent::slotSize (Scaled s)
{
    // At scale 1 with a knob of K the width is 2 * (22 + K) + 208 = 252 + 2K, and the height is
    // the larger of 49 and K, plus 45. These sums mirror the positions in layout(), so change both
    // together.
    const int K = s.knob();
    // The half gap is s(2), not s(5) / 2, so that scale 2 doubles scale 1.
    return {2 * (s (3.0f) + s (14.0f) + s (5.0f) + K) + s (6.0f) + s (200.0f) + s (2.0f),
            juce::jmax (s (24.0f) + s (3.0f) + s (22.0f), K) + s (10.0f) + s (35.0f)};
}

NamedBounds IRLoaderComponent::layout (Scaled s, int width)
{
    const int K = s.knob();
    const int A = s (3.0f) + s (6.0f) + s (5.0f);
    const int y1 = s (35.0f), y2 = s (35.0f) + s (3.0f) + s (24.0f), E = s (22.0f);
    // The four buttons share the label's width less three gaps, (200 - 9) / 4 whole units, scaled
    // as one length so that scale 2 doubles them.
    const int C = s (47.0f);
    // The meters are as tall as the taller column: at scale 1 the label and buttons take 49, so a
    // knob of 60 gives 60 and one of 40 gives 49.
    const int M = y2 + E < y1 + K ? K : s (24.0f) + s (3.0f) + E;
    const int X = s (200.0f) + A + s (14.0f);
    NamedBounds b;
    b.add ("file", {A, y1, s (200.0f), s (24.0f)});
    b.add ("previous", {A, y2, C, E});
    b.add ("delete", {A + C + s (3.0f), y2, C, E});
    b.add ("undo", {A + 2 * C + 2 * s (3.0f), y2, C, E});
    b.add ("next", {A + 3 * C + 3 * s (3.0f), y2, C, E});
    b.add ("mix", {X, y1, K, K});
    b.add ("output", {X + K + s (5.0f) / 2, y1, K, K});
    b.add ("inputMeter", {s (5.0f), y1, s (3.0f), M});
    // Placed from the right edge, while the rest is placed from the left, so extra width opens a
    // gap before this meter.
    b.add ("outputMeter", {width - s (5.0f) - s (3.0f), y1, s (3.0f), M});
    return b;
}

void IRLoaderComponent::layoutControls (Scaled s)
{
    // Fetched at each layout, so the label's font keeps up with a changed UI scale.
    if (laf != nullptr)
        fileLabel.setFont (laf->getScaledFont());
    const auto b = layout (s, getWidth());
    fileLabel.setBounds (b["file"]);
    previousButton.setBounds (b["previous"]);
    deleteButton.setBounds (b["delete"]);
    undoDeleteButton.setBounds (b["undo"]);
    nextButton.setBounds (b["next"]);
    mixSlider.setBounds (b["mix"]);
    outputSlider.setBounds (b["output"]);
    inputMeter.setBounds (b["inputMeter"]);
    outputMeter.setBounds (b["outputMeter"]);
}
} // namespace qs::gui
