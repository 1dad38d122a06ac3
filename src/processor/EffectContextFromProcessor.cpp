/*
 * Gathers pointers into a live processor, and callbacks over it, into the two structures that code
 * outside the processor works with. Nothing is copied out of the DSP objects: levels and effects
 * are looked up when a callback runs, so the results follow the processor's current state.
 */
#include "processor/EffectContextFromProcessor.h"

#include "processor/QsEffectAudioProcessor.h"

namespace qs::core
{
EffectIngredientTable buildEffectIngredientTable (QsEffectAudioProcessor& processor)
{
    auto& chain = processor.dspChain;
    EffectObjects objects;
    objects.processor = &processor;
    objects.parameters = &processor.parameters;
    objects.eq1Graphic = &chain.eq1Graphic;
    objects.eq2Graphic = &chain.eq2Graphic;
    objects.waveshaper = &chain.saturator.getCurve();
    objects.irLoader = &chain.irLoader;
    return buildEffectIngredientTable (objects);
}

EffectContext makeEffectContext (QsEffectAudioProcessor& processor)
{
    EffectContext context;
    context.parameters = &processor.parameters;
    context.modulationManager = &processor.modulationManager;
    context.randomizationManager = &processor.randomizationManager;
    context.undoManager = processor.parameters.undoManager;
    // Captures the controller, not its onActionBoundary: the handler is looked up at each call, so
    // one installed or replaced later is still reached, and an empty one is skipped.
    context.notifyActionBoundary = [&controller = processor.randomizationController]
    {
        if (controller.onActionBoundary)
            controller.onActionBoundary();
    };
    context.uiProperties = &processor.editorViewProperties;
    context.randomizationController = &processor.randomizationController;
    // Gives null both for a name the table of places lacks and for a place without an effect, so
    // callers must check the result.
    context.effectAt = [&chain = processor.dspChain] (std::string_view name) -> dsp::EffectBase*
    {
        const auto* place = DSPChain::findPlace (name);
        return place != nullptr && place->effect != nullptr ? place->effect (chain) : nullptr;
    };
    context.chainOutputLevel = [&processor] { return processor.getChainOutputLevel(); };
    context.outputLevel = [&processor] { return processor.getOutputStage().getOutputLevel(); };
    context.testPlayer = &processor.dspChain.testPlayer;
    context.testGenerator = &processor.dspChain.testGenerator;
    context.snapshots = &processor.snapshotManager;
    context.audioActivity = &processor.getAudioActivity();
    context.keyLearner = &processor.keyDetector;
    return context;
}
} // namespace qs::core
