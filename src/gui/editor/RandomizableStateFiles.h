#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QsEffectAudioProcessor;

namespace qs::gui
{
// Saving, loading and resetting which parameters take part in randomisation: ".tormivex2rnd"
// files in the binary XML framing, chosen in the per-instance randomizable folder. Message thread
// only.
class RandomizableStateFiles
{
public:
    explicit RandomizableStateFiles (QsEffectAudioProcessor& processor);
    ~RandomizableStateFiles();

    // Run after the flags changed (the editor repaints).
    std::function<void()> onFlagsChanged;

    void showSaveDialog();
    void showLoadDialog();
    // Back to the default exclusions.
    void reset();

    // What the dialogs do with the chosen file; each tells the user when it fails.
    bool saveTo (const juce::File& file);
    bool loadFrom (const juce::File& file);

    // The per-instance folder when it exists, else Documents.
    juce::File getInitialFolder() const;

private:
    void rememberFolderOf (const juce::File& file);
    void flagsChanged();

    QsEffectAudioProcessor& processor;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RandomizableStateFiles)
    JUCE_DECLARE_NON_COPYABLE (RandomizableStateFiles)
};
} // namespace qs::gui
