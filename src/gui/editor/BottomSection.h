#pragma once

#include "gui/foundation/LevelMeter.h"
#include "gui/foundation/SvgIconButton.h"
#include "gui/foundation/UiClock.h"
#include "gui/pages/PanelHostingPage.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QsEffectAudioProcessor;

namespace qs::dsp
{
class Looper;
class AdvancedLooper;
} // namespace qs::dsp

namespace qs::gui
{
class VisualizerComponent;
class LooperComponent;
class AdvancedLooperComponent;

// The strip under the tab pages: the looper of the current looper mode (simple or advanced), the
// output limiter, the button that swaps the two (in the panels and in the signal chain), two thin
// meters over the looper and the visualiser below them. Built empty; attach (or createPanels)
// builds and binds the panels once through the panel table.
class BottomSection : public PanelHostingPage,
                      public qs::core::ClockedTimer,
                      private juce::AudioProcessorValueTreeState::Listener,
                      private juce::AsyncUpdater
{
public:
    static constexpr int designWidth = 1453, designHeight = 250;
    static constexpr int looperUnits = 625, limiterUnits = 203;
    // In the section's coordinates, at that scale and width: the part of its top row that no
    // control takes, right of the looper and the limiter and under the visualiser's own row when
    // it is expanded.
    static juce::Rectangle<int> freeArea (float scale, int width);

    explicit BottomSection (const PanelContext& context);
    ~BottomSection() override;

    // The loopers take the host menu in their own form; the limiter as every panel does.
    void setHostContextMenuCallback (HostContextMenuCallback callback) override;
    // The simple looper, the advanced looper and the limiter.
    std::vector<RandomizableEffectComponent*> getAllPanels() const override;

    void updateLooperVisibility();
    void toggleSwap();
    void toggleVisualizerExpanded();
    bool isSwapped() const;
    bool isAdvancedMode() const;
    bool isVisualiserExpanded() const noexcept { return expanded; }

    void timerCallback() override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    LooperComponent* getLooperPanel() const;
    AdvancedLooperComponent* getAdvancedLooperPanel() const;
    RandomizableEffectComponent* getLimiterPanel() const noexcept { return limiterPanel.get(); }
    VisualizerComponent* getVisualiser() const noexcept { return visualiser.get(); }
    qs::dsp::Looper* getLooper() const noexcept { return looper; }
    qs::dsp::AdvancedLooper* getAdvancedLooper() const noexcept { return advancedLooper; }

    SvgIconButton swapButton{"swap"};
    qs::qsLevelMeter inputMeter, outputMeter;

private:
    void buildPanels (QsEffectAudioProcessor& owner) override;
    void handLooperPanelsTheCallback();
    // A swap from the host, a preset or an undo moves the panels too (on the message thread).
    void parameterChanged (const juce::String&, float) override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override { resized(); }

    bool expanded = false;
    float visualiserScale = 0.0f;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    qs::dsp::Looper* looper = nullptr;
    qs::dsp::AdvancedLooper* advancedLooper = nullptr;
    std::unique_ptr<RandomizableEffectComponent> looperPanel, advancedLooperPanel, limiterPanel;
    std::unique_ptr<VisualizerComponent> visualiser;

    JUCE_DECLARE_NON_COPYABLE (BottomSection)
};

// The embedded swap icon: two arrows passing each other (512 x 512).
extern const char* const switchPlacesIcon;
} // namespace qs::gui
