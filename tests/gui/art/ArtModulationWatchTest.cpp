// The art page's modulation watch: the values it hands the parameter sums are the parameters'
// modulated values, as the modulation rings show them, for every way an offset is applied.
#include "gui/art/ArtModulationWatch.h"
#include "support/ModulationManagerRig.h"

#include <gtest/gtest.h>

TEST (ArtModulationWatch, GivesTheModulatedValueOfEachWatchedParameter)
{
    struct Case
    {
        const char* name;
        int mappingMode;
        bool quantised;
    };
    for (const auto& c : {Case{"linear", 0, false}, Case{"log", 1, false}, Case{"proportional", 2, false},
                          Case{"semitones", 0, true}})
    {
        qs::test::ManagerRig rig;
        rig.holder->setValue ("gain", 5.0f);
        qs::gui::ParameterArtComponent::ModulationWatch watch (*rig.manager);
        // An identifier the tree does not hold is passed over.
        watch.setWatchedParameters ({"A", "missing", "gain"});
        auto settings = qs::test::lfoSettings (1.0f);
        settings.mappingMode = c.mappingMode;
        settings.lfoQuantize = c.quantised;
        rig.manager->setSettings ("gain", settings);
        ASSERT_EQ (watch.getNumModulated(), 1) << c.name;

        auto& engine = rig.manager->getEngine();
        engine.prepare (48000.0, 512);
        auto* a = rig.holder->tree().getParameter ("A");
        auto* gain = rig.holder->tree().getParameter ("gain");
        int moved = 0;
        for (int step = 0; step < 6; ++step)
        {
            engine.process (4000);
            std::vector<float> values{a->getValue(), 0.0f, gain->getValue()};
            watch.addOffsets (values);
            EXPECT_EQ (values[0], a->getValue()) << c.name;
            EXPECT_NEAR (values[2], rig.manager->getModulatedNormValue ("gain"), 1.0e-5f) << c.name << step;
            moved += std::abs (values[2] - gain->getValue()) > 0.001f ? 1 : 0;
        }
        EXPECT_GT (moved, 0) << c.name;

        rig.manager->removeSettings ("gain");
        EXPECT_EQ (watch.getNumModulated(), 0) << c.name;
    }
}
