// The tuner display, shown over the editor while the header's tuner button is on.
#include "gui/editor/QsEffectAudioProcessorEditor.h"

#include "gui/panels/voice/TunerComponent.h"
#include "processor/QsEffectAudioProcessor.h"

using Editor = QsEffectAudioProcessorEditor;

void Editor::openTuner()
{
    if (tuner == nullptr)
    {
        tuner = std::make_unique<qs::gui::TunerComponent> (&lookAndFeel);
        tuner->onModeChanged = [this] (bool poly) { processor.setTunerPolyphonic (poly); };
        tuner->onTuningChanged = [this] (const qs::dsp::TunerSettings& settings)
        { processor.setTunerCustomNote (settings); };
    }
    tuner->setTuning (processor.getTunerTuning());
    tuner->refreshControls();
    tuner->setPolyMode (processor.isTunerPolyphonic());
    tuner->repaint();

    if (tunerOverlay == nullptr)
    {
        tunerOverlay = qsModalOverlay::create();
        tunerOverlay->scaleProvider = [this] { return lookAndFeel.uiScale; };
        tunerOverlay->onOutsideClick = [this] { closeTuner(); };
        tuner->setVisible (true);
        tunerOverlay->setContent (tuner.get(), 600, 400);
    }
    tunerOverlay->scale = lookAndFeel.uiScale;
    tunerOverlay->show (this);
    tunerOverlay->layoutContent();
}

void Editor::closeTuner()
{
    if (tunerOverlay != nullptr)
        tunerOverlay->dismiss();
    header.tunerButton.setToggleState (false, juce::dontSendNotification);
    if (auto* enabled = processor.parameters.getParameter ("tunerEnabled"); enabled != nullptr)
        if (enabled->getValue() > 0.5f)
            enabled->setValueNotifyingHost (0.0f);
}

bool Editor::isTunerShowing() const
{
    return tunerOverlay != nullptr && tunerOverlay->isVisible() && !tunerOverlay->isDismissing();
}

void Editor::feedTuner()
{
    if (!isTunerShowing())
        return;
    processor.analyseTuner();
    tuner->setMonoReading (processor.getTuner().getReading());
    tuner->setPolyReadings (processor.getTuner().getPolyReading());
}
