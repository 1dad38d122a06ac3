// The dynamics and filter effects in the generic effect checks.
#include "dsp/dynamics_eq/HpLpFilter.h"
#include "dsp/dynamics_eq/Limiter.h"
#include "dsp/dynamics_eq/MultibandCompressor.h"
#include "dsp/dynamics_eq/NoiseGate.h"
#include "support/EffectTestRegistry.h"

namespace
{
using qs::test::BoundEffectHarness;

// Builds a factory for an effect that needs more than its default state: setup receives the
// freshly constructed effect before the harness is handed to the checks.
template <typename Effect, typename Setup>
qs::test::EffectFactory configured (juce::String prefix, Setup setup)
{
    // Captures by value, because the factory is called after configured has returned; references
    // to its arguments would dangle. A new harness per call keeps state from passing between
    // checks.
    return [prefix, setup]
    {
        auto harness = std::make_unique<BoundEffectHarness<Effect>> (qs::test::productLayout, prefix);
        setup (*harness->effect);
        return harness;
    };
}
} // namespace

// Switched on by calling parameterChanged on the effect itself, so the harness's parameter tree is
// not written.
QS_REGISTER_EFFECT_TEST (CompressorSingleBand,
                         configured<qs::dsp::MultibandCompressor> (
                             "comp", [] (auto& e) { e.parameterChanged ("compEnabled", 1.0f); }));
// Uses a second prefix, so the parameter names in the setup must start with comp2 as well.
QS_REGISTER_EFFECT_TEST (CompressorThreeBand,
                         configured<qs::dsp::MultibandCompressor> ("comp2",
                                                                   [] (auto& e)
                                                                   {
                                                                       e.parameterChanged ("comp2Enabled",
                                                                                           1.0f);
                                                                       e.parameterChanged ("comp2Mode", 1.0f);
                                                                   }));
QS_REGISTER_EFFECT_TEST (Limiter, qs::test::boundEffect<qs::dsp::Limiter> (""));
QS_REGISTER_EFFECT_TEST (NoiseGate, qs::test::boundEffect<qs::dsp::NoiseGate> (""));
QS_REGISTER_EFFECT_TEST (HpLpFilter, configured<qs::dsp::HpLpFilter> ("flt0",
                                                                      [] (auto& e)
                                                                      {
                                                                          // Both cutoffs lie inside the audible range and the
                                                                          // mid gain is not 0 dB, so the filter really changes
                                                                          // the signal.
                                                                          e.hpfFreq.target = 100.0f;
                                                                          e.lpfFreq.target = 8000.0f;
                                                                          e.midGain.target = 6.0f;
                                                                      }));
