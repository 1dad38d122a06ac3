// The editor's large looper icons and its typed words.
#include "gui/editor/QsEffectAudioProcessorEditor.h"

#include "processor/QsEffectAudioProcessor.h"

using Editor = QsEffectAudioProcessorEditor;

void Editor::setUpLooperOverlay()
{
    if (auto* section = bottomSection != nullptr ? bottomSection->getSection() : nullptr)
    {
        looperOverlay.simplePanel = section->getLooperPanel();
        looperOverlay.simpleLooper = section->getLooper();
        looperOverlay.advancedPanel = section->getAdvancedLooperPanel();
    }
    looperOverlay.parameters = &processor.parameters;
    looperOverlay.isAdvancedMode = [this] { return processor.instanceSettings.getLooperMode() == 1; };
    content.addAndMakeVisible (looperOverlay);
    looperOverlay.start (100, false);
}

void Editor::registerTypedWords()
{
    typedWords = std::make_unique<qs::gui::TypedWords> (*this);
    // Sixteen letters open the theme editor, fifteen the performance monitor, thirteen the flow
    // settings.
    typedWords->addWord (0xd4cb9f04927f08d3ull, 16, [this] { openThemeEditor(); });
    typedWords->addWord (0x364743dfaf7d22f1ull, 15, [this] { openPerformanceMonitor(); });
    typedWords->addWord (0xbc0a50d5faa0b309ull, 13, [this] { openFlowSettings(); });
}
