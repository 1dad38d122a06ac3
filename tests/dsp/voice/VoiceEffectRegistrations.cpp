// The voice effects in the generic effect checks.
#include "dsp/voice/Air.h"
#include "dsp/voice/Doubler.h"
#include "support/EffectTestRegistry.h"

QS_REGISTER_EFFECT_TEST (Doubler, qs::test::boundEffect<qs::dsp::Doubler> ("dbl"));
QS_REGISTER_EFFECT_TEST (Air, qs::test::boundEffect<qs::dsp::Air> ("air"));
