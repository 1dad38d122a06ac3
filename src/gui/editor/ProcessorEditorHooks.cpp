// The processor's editor-facing calls that need the editor's type. They live with the editor so
// that the processor does not include it.
#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "processor/QsEffectAudioProcessor.h"

// Creates the processor's editor and lets callers that hold it by JUCE's base pointer reach its
// strip or change its tab. Both lookups use dynamic_cast, so a null pointer or an editor of
// another type ends in nullptr or false. Whoever calls createEditor owns the object it returns.
juce::AudioProcessorEditor* QsEffectAudioProcessor::createEditor()
{
    return new QsEffectAudioProcessorEditor (*this);
}

qs::qsRandomizationControlStrip*
QsEffectAudioProcessor::getRandomizationStrip (juce::AudioProcessorEditor* editor)
{
    if (auto* own = dynamic_cast<QsEffectAudioProcessorEditor*> (editor))
        return &own->getRandomizationStrip();
    return nullptr;
}

bool QsEffectAudioProcessor::showPage (juce::AudioProcessorEditor* editor, const juce::String& name)
{
    auto* own = dynamic_cast<QsEffectAudioProcessorEditor*> (editor);
    if (own == nullptr)
        return false;
    static const std::pair<const char*, int> pages[] = {{"input", QsEffectAudioProcessorEditor::inputTab},
                                                        {"pre", QsEffectAudioProcessorEditor::preTab},
                                                        {"tone", QsEffectAudioProcessorEditor::toneTab},
                                                        {"post", QsEffectAudioProcessorEditor::postTab}};
    // The match is exact and case-sensitive: "tone" selects tab 1 and returns true, "Tone" matches
    // no row. The result is also true when that tab was already current.
    for (const auto& [page, tab] : pages)
        if (name == page)
        {
            own->selectTab (tab);
            return true;
        }
    return false;
}
