#pragma once

#include "gui/foundation/SvgIconButton.h"
#include "gui/foundation/qsRandomizableSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class qsCustomLookAndFeel;

namespace qs
{
// A stereo pair of LFO rates (mode 0, Hz) or delay times (mode 1, ms) that can follow the host tempo:
// free knobs, or note-value knobs with sync on, plus link and sync buttons.
class TempoSyncControl : public juce::Component
{
public:
    // The sync switch; remembers whether the click it performs came from the user.
    class SyncButton : public qs::gui::SvgIconButton
    {
    public:
        using SvgIconButton::SvgIconButton;
        ~SyncButton() override;
        void mouseUp (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void handleCommandMessage (int commandId) override;

        bool userAction = false;
    };

    static constexpr int numNoteValues = 16;
    static constexpr int quarterNoteIndex = 7;
    static constexpr float minimumTimeMs = 1.0f, maximumTimeMs = 5000.0f;

    static const juce::StringArray& noteValueNames();
    // Cycles per beat of a note value (index limited to 0..15).
    static float noteFactor (int index);
    // The index whose factor is nearest (a tie keeps the lower index); 7 for a non-finite factor.
    static int nearestNoteIndex (double factor);
    static float rateForNote (int index, double bpm);
    static float timeForNote (int index, double bpm);
    static int noteIndexForRate (double rateHz, double bpm);
    static int noteIndexForTime (double timeMs, double bpm);

    TempoSyncControl (qsCustomLookAndFeel* lookAndFeel, int mode);
    ~TempoSyncControl() override;

    void attach (juce::AudioProcessorValueTreeState& tree, const juce::String& leftPrefix,
                 const juce::String& rightPrefix, const juce::String& syncId, std::function<double()> tempo,
                 const juce::String& linkId);
    void resetToDefaults();
    void updateVisibility();
    void setFallbackRange (float minimum, float maximum);
    juce::Rectangle<int> naturalSize() const;
    void resized() override;

    bool isLinked() const noexcept { return linked; }
    bool isTempoSynced() const noexcept { return tempoSync; }
    // 0: rates ("Rate" identifiers), 1: delay times ("Time").
    int getMode() const noexcept { return mode; }

    qsRandomizableSlider leftSlider, rightSlider, leftNoteSlider, rightNoteSlider;
    qs::gui::SvgIconButton linkButton{"link"};
    SyncButton syncButton{"sync"};

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void releaseAttachments();
    void freeKnobChanged (qsRandomizableSlider& source, qsRandomizableSlider& other);
    void noteKnobChanged (qsRandomizableSlider& source, qsRandomizableSlider& other,
                          const juce::String& parameterId);
    void applyNoteValue (qsRandomizableSlider& knob, const juce::String& parameterId);
    void linkClicked();
    void syncClicked();
    float clampRate (const juce::String& parameterId, float rate) const;
    void writeTime (const juce::String& parameterId, float timeMs);
    void setNoteTexts();
    float scale() const;

    int mode;
    qsCustomLookAndFeel* laf;
    std::unique_ptr<SliderAttachment> leftAttachment, rightAttachment, leftNoteAttachment,
        rightNoteAttachment;
    std::unique_ptr<ButtonAttachment> syncAttachment, linkAttachment;
    bool linked;
    bool tempoSync = false;
    bool updating = false;
    bool attaching = false;
    std::function<double()> tempoProvider;
    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::String leftParameterId, rightParameterId;
    float fallbackMinimum = 0.1f, fallbackMaximum = 10.0f;
};
} // namespace qs
