#include "app/StandaloneWindowFit.h"

#include "app/StandaloneApp.h"
#include "gui/editor/QsEffectAudioProcessorEditor.h"

namespace qs::cli
{
float StandaloneWindowFit::scaleFor (juce::Rectangle<int> area, juce::BorderSize<int> frame,
                                     juce::Point<int> design)
{
    const int width = area.getWidth() - frame.getLeftAndRight();
    const int height = area.getHeight() - frame.getTopAndBottom();
    for (int n = 100; n > 50; n -= 5)
        if (design.x * n / 100 <= width && design.y * n / 100 <= height)
            return (float)n / 100.0f;
    return 0.5f;
}

juce::Rectangle<int> StandaloneWindowFit::placeWindow (juce::Rectangle<int> area, juce::Point<int> size,
                                                       std::optional<juce::Point<int>> remembered)
{
    auto topLeft = remembered.value_or (
        juce::Point<int> (area.getCentreX() - size.x / 2, area.getCentreY() - size.y / 2));
    topLeft.x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - size.x), topLeft.x);
    topLeft.y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - size.y), topLeft.y);
    return {topLeft.x, topLeft.y, size.x, size.y};
}

void fitStandaloneWindowToDisplay (juce::StandaloneFilterWindow& window, bool scaleFromDisplay)
{
    auto* processor = window.getAudioProcessor();
    auto* editor = processor != nullptr
                       ? dynamic_cast<QsEffectAudioProcessorEditor*> (processor->getActiveEditor())
                       : nullptr;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getBounds());
    if (editor == nullptr || display == nullptr)
        return;
    const auto area = display->userArea;
    if (scaleFromDisplay)
    {
        // What the window adds around the editor: its title bar, the notice bar and the border,
        // and the system's frame when there is one.
        const auto outer = window.getScreenBounds(), inner = editor->getScreenBounds();
        juce::BorderSize<int> frame (inner.getY() - outer.getY(), inner.getX() - outer.getX(),
                                     outer.getBottom() - inner.getBottom(),
                                     outer.getRight() - inner.getRight());
        if (auto* peer = window.getPeer())
            if (const auto native = peer->getFrameSizeIfPresent())
                frame = native->addedTo (frame);
        const auto scale = StandaloneWindowFit::scaleFor (
            area, frame,
            {QsEffectAudioProcessorEditor::designWidth, QsEffectAudioProcessorEditor::designHeight});
        if (scale != editor->getUiScale())
            editor->setUiScale (scale);
    }
    std::optional<juce::Point<int>> remembered;
    if (auto* settings = window.pluginHolder != nullptr ? window.pluginHolder->settings.get() : nullptr)
        if (settings->containsKey ("windowX") && settings->containsKey ("windowY"))
            remembered = window.getPosition();
    window.setBounds (
        StandaloneWindowFit::placeWindow (area, {window.getWidth(), window.getHeight()}, remembered));
}
} // namespace qs::cli
