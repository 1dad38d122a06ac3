// What each effect of the chain must do to a test signal in the generic effect checks.
#include "support/EffectTestRegistry.h"

namespace qs::test
{
const std::vector<ChainEffectCase>& chainEffectCases()
{
    using E = Expectation;
    static const std::vector<ChainEffectCase> cases = {
        { "InputFilter", "inputFilter", { { "flt3HPFFreq", 2000.0f } }, { E::cutsLows } },
        { "NoiseGate", "noiseGate", {}, { E::reduces, 0.0002f, 12.0, 400.0 } }, // far below its floors
        { "PreFilter", "preFilter", { { "flt0LPFFreq", 1000.0f } }, { E::cutsHighs } },
        { "CompressorSingleBand", "preCompressor",
          { { "compThreshold", -30.0f }, { "compRatio", 8.0f }, { "compMasterThreshold", -30.0f }, { "compMasterRatio", 8.0f } },
          { E::reduces, 0.9f, 6.0, 40.0 } },
        { "ToneFilter1", "toneFilter1", { { "flt1LPFFreq", 1000.0f } }, { E::cutsHighs } },
        { "ToneFilter2", "toneFilter2", { { "flt2HPFFreq", 2000.0f } }, { E::cutsLows } },
        { "CompressorThreeBand", "postCompressor",
          { { "comp2Mode", 1.0f }, { "comp2LowThreshold", -30.0f }, { "comp2MidThreshold", -30.0f },
            { "comp2HighThreshold", -30.0f }, { "comp2LowRatio", 8.0f }, { "comp2MidRatio", 8.0f },
            { "comp2HighRatio", 8.0f }, { "comp2MasterThreshold", -30.0f }, { "comp2MasterRatio", 8.0f } },
          { E::reduces, 0.9f, 6.0, 40.0 } },
        { "PostFilter", "postFilter", { { "flt4LPFFreq", 1000.0f } }, { E::cutsHighs } },
        { "Looper", "looper", {}, { E::replays, 0.5f, 0.0, 0.0, "looperRecord", "looperPlay" } },
        { "AdvancedLooper", "advancedLooper", { { "advLoopGain0", -6.0f } },
          { E::replays, 0.25f, 0.0, 0.0, "advLoopRecord", "advLoopPlay" } }, // the slot's gain halves it
        { "Limiter", "limiter", { { "limiterThreshold", -12.0f } }, { E::reduces, 0.9f, 6.0, 20.0 } },
    };
    return cases;
}
} // namespace qs::test
