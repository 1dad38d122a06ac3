#pragma once

#include "state/EffectIngredients.h"

class QsEffectAudioProcessor;

namespace qs::core
{
// The effect ingredient table and the effect context over a processor's live objects. Neither may
// outlive the processor.
EffectIngredientTable buildEffectIngredientTable (QsEffectAudioProcessor& processor);
EffectContext makeEffectContext (QsEffectAudioProcessor& processor);
} // namespace qs::core
