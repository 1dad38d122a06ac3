// The Tone page over a real processor: its seven rectangles at scales 1 and 2, the signal-order
// nodes, the level provider following the switched-on effects, and the EQ operations routed by
// each slot's mode.
#include <gtest/gtest.h>

#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/pages/ReorderablePage.h"
#include "gui/pages/ToneTabContent.h"
#include "gui/panels/PanelCheckRig.h"
#include "gui/panels/framework/EqCurveOperations.h"
#include "gui/panels/modulation_space/CabSimulator2Component.h"
#include "gui/panels/tone/EQSelectorComponent.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/SettingsManager.h"
#include "support/MessageLoop.h"

#include <cmath>

namespace
{
using qs::gui::ToneTabContent;

class TonePage : public ::testing::Test
{
public:
    static void SetUpTestSuite() { rig = std::make_unique<qs::test::PanelCheckRig>(); }
    static void TearDownTestSuite() { rig.reset(); }

protected:
    void TearDown() override { rig->resetParameters(); }

    struct Built
    {
        std::unique_ptr<qs::gui::RandomizableEffectComponent> owner;
        ToneTabContent* page = nullptr;
        Built() = default;
        Built (Built&&) = default;
        ~Built() { qs::test::PanelCheckRig::destroy (owner); }
    };

    static Built build (const char* row = "page-tone", float scale = 1.0f)
    {
        Built built;
        built.owner = rig->build (*qs::gui::findPanelRow (row), scale);
        built.page = dynamic_cast<ToneTabContent*> (built.owner.get());
        return built;
    }

    static void set (const char* id, float value)
    {
        auto* parameter = rig->parameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    static std::unique_ptr<qs::test::PanelCheckRig> rig;
};

std::unique_ptr<qs::test::PanelCheckRig> TonePage::rig;

TEST_F (TonePage, LaysOutItsSevenPanelsAtScaleOneAndTwo)
{
    using R = juce::Rectangle<int>;
    // Member order: EQ 1, tone filter 1, EQ 2, tone filter 2, saturator, cab, IR loader. Scale 2
    // doubles every rectangle.
    const std::vector<R> atOne{{30, 10, 1162, 140},   {1212, 10, 163, 140}, {30, 305, 1162, 140},
                               {1212, 305, 163, 140}, {30, 160, 1300, 135}, {30, 455, 515, 105},
                               {565, 455, 372, 105}};
    const std::vector<R> atTwo{{60, 20, 2324, 280},   {2424, 20, 326, 280}, {60, 610, 2324, 280},
                               {2424, 610, 326, 280}, {60, 320, 2600, 270}, {60, 910, 1030, 210},
                               {1130, 910, 744, 210}};
    for (const auto& [scale, expected] : {std::pair{1.0f, atOne}, std::pair{2.0f, atTwo}})
    {
        auto built = build ("page-tone", scale);
        ASSERT_NE (built.page, nullptr);
        auto& page = *built.page;
        ASSERT_TRUE (page.arePanelsBuilt());
        EXPECT_EQ (page.getPanelBounds(), expected) << "scale " << scale;
        EXPECT_EQ (page.getRoutingOverlay()->getBounds(), page.getLocalBounds());

        // The overlay follows the signal: the saturator comes between the two EQ rows.
        const auto nodes = page.routingNodes();
        ASSERT_EQ (nodes.size(), 7u);
        EXPECT_EQ (nodes[2], expected[4]);
        EXPECT_EQ (nodes[3], expected[2]);
        EXPECT_EQ (nodes[6], expected[6]);

        // A second build changes nothing.
        auto* first = page.getPanel (ToneTabContent::eq1);
        page.createPanels (rig->processor());
        EXPECT_EQ (page.getPanel (ToneTabContent::eq1), first);
        EXPECT_EQ (page.getAllPanels().size(), 7u);
        EXPECT_EQ (page.getPresetStrips()->getEntries().size(), 7u);

        // Each panel that only this page shows is built at the size of its slot, so that alone
        // (in the panel checks and the gallery) it looks as it does here.
        for (const auto& [row, member] :
             {std::pair{"toneFilter1", 1}, std::pair{"toneFilter2", 3}, std::pair{"saturator", 4},
              std::pair{"cabinet", 5}, std::pair{"irLoader", 6}})
        {
            auto panel = rig->build (*qs::gui::findPanelRow (row), scale);
            ASSERT_NE (panel, nullptr) << row;
            EXPECT_EQ (panel->getBounds().withZeroOrigin(), expected[(size_t)member].withZeroOrigin())
                << row << " at scale " << scale;
            qs::test::PanelCheckRig::destroy (panel);
        }

        // The cab's gear stays clear of the Volume dial and the name drawn under it.
        auto* cab = dynamic_cast<qs::gui::CabSimulator2Component*> (page.getPanel (ToneTabContent::cabinet));
        ASSERT_NE (cab, nullptr);
        EXPECT_FALSE (cab->gearButton.getBounds().intersects (cab->volumeSlider.getBounds()))
            << "scale " << scale << ": gear " << cab->gearButton.getBounds().toString() << ", Volume "
            << cab->volumeSlider.getBounds().toString();
        EXPECT_TRUE (cab->getLocalBounds().contains (cab->gearButton.getBounds()));
    }
}

TEST_F (TonePage, PresetStripsShareTheClipboardOfTheOtherPages)
{
    auto tone = build();
    auto pre = build ("page-pre");
    auto* prePage = dynamic_cast<qs::gui::ReorderablePage*> (pre.owner.get());
    ASSERT_NE (prePage, nullptr);
    EXPECT_EQ (tone.page->getPresetStrips()->getClipboard(), prePage->getPresetStrips()->getClipboard());
}

// Renders a loud 5 kHz tone for a while, so that each metering effect has a peak to show.
void renderHighTone (QsEffectAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    int64_t t = 0;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++t)
        {
            const auto v = (float)(0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 5000.0 *
                                                   (double)t / 48000.0));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        processor.processBlock (buffer, midi);
    }
}

TEST_F (TonePage, LevelProviderCarriesTheLevelThroughTheSwitchedOnEffects)
{
    auto& settings = qs::SettingsManager::getInstance();
    const auto shown = settings.getDisplaySignalLevels();
    auto built = build();
    auto& page = *built.page;
    auto& chain = rig->processor().dspChain;
    const std::initializer_list<qs::dsp::EffectBase*> metered{
        &chain.eq1Graphic,  &chain.eq1Parametric, &chain.eq2Graphic, &chain.eq2Parametric,
        &chain.toneFilter1, &chain.toneFilter2,   &chain.saturator,  &chain.cabinet};

    settings.setDisplaySignalLevels (false);
    EXPECT_TRUE (page.routingLevels().empty());
    for (auto* effect : metered)
        EXPECT_FALSE (effect->meteringWanted.load());

    // Only tone filter 2 is on, a low-pass far below the tone: the last three values are its
    // output (the cab is off, the IR loader has no level), the ones before it the stage input.
    set ("flt2Enabled", 1.0f);
    set ("flt2LPFFreq", 200.0f);
    settings.setDisplaySignalLevels (true);
    ASSERT_EQ (page.routingLevels().size(), 8u);
    for (auto* effect : metered)
        EXPECT_TRUE (effect->meteringWanted.load());
    rig->processor().reset();
    renderHighTone (rig->processor());
    const auto levels = page.routingLevels();
    ASSERT_EQ (levels.size(), 8u);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ (levels[i], levels[0]) << i;
    EXPECT_LT (levels[5], levels[0] - 10.0f)
        << levels[5] << " dB after the filter, " << levels[0] << " before";
    EXPECT_EQ (levels[6], levels[5]);
    EXPECT_EQ (levels[7], levels[5]);
    for (const auto level : levels)
        EXPECT_GE (level, -100.0f);
    settings.setDisplaySignalLevels (shown);
}

// An EQ slot's inner panel that records the operations the page routes to it.
class RecordingEqPanel : public qs::gui::RandomizableEffectComponent, public qs::gui::EqCurveOperations
{
public:
    RecordingEqPanel (juce::String nameToUse, std::vector<juce::String>& logToUse)
        : name (std::move (nameToUse)), log (logToUse)
    {
    }
    void initialiseEq() override { log.push_back (name + " init"); }
    void randomiseEq (float amount) override { log.push_back (name + " rnd " + juce::String (amount, 1)); }

    juce::String name;
    std::vector<juce::String>& log;
};

TEST_F (TonePage, EqOperationsGoToThePanelOfEachSlotsMode)
{
    std::vector<juce::String> log;
    auto context = rig->context (1.0f);
    const auto makeSlot = [&] (const juce::String& eq)
    {
        auto slot = std::make_unique<qs::gui::EQSelectorComponent> (context.lookAndFeel);
        slot->createEqPanels (
            context.services, eq, "g" + eq, "p" + eq, nullptr, nullptr,
            [&log, eq] (int mode, qsCustomLookAndFeel*, const juce::String&, qs::dsp::EffectBase*)
            { return std::make_unique<RecordingEqPanel> (eq + (mode == 0 ? " curve" : " bands"), log); });
        return slot;
    };
    auto one = makeSlot ("eq1");
    auto two = makeSlot ("eq2");
    set ("eq2Mode", 1.0f);
    qs::test::pumpMessagesFor (20);
    ASSERT_EQ (one->getMode(), 0);
    ASSERT_EQ (two->getMode(), 1);
    auto unbuilt = std::make_unique<qs::gui::EQSelectorComponent> (context.lookAndFeel);
    const std::vector<qs::gui::EQSelectorComponent*> slots{one.get(), two.get(), unbuilt.get()};

    struct Case
    {
        const char* operation;
        std::function<void()> run;
        std::vector<juce::String> expected;
    };
    const Case cases[] = {
        {"initialise bands", [&] { ToneTabContent::initialiseEqBands (slots); }, {"eq2 bands init"}},
        {"initialise", [&] { ToneTabContent::initialiseEqs (slots); }, {"eq1 curve init", "eq2 bands init"}},
        {"randomise",
         [&] { ToneTabContent::randomiseEqs (slots, 0.7f); },
         {"eq1 curve rnd 0.7", "eq2 bands rnd 0.7"}},
    };
    for (const auto& c : cases)
    {
        log.clear();
        c.run();
        EXPECT_EQ (log, c.expected) << c.operation;
    }

    // Both slots graphic: the bands operations find nothing, the curves are met slot 1 first.
    set ("eq2Mode", 0.0f);
    qs::test::pumpMessagesFor (20);
    log.clear();
    ToneTabContent::initialiseEqBands (slots);
    EXPECT_TRUE (log.empty());
    ToneTabContent::randomiseEqs (slots, 1.0f);
    EXPECT_EQ (log, (std::vector<juce::String>{"eq1 curve rnd 1.0", "eq2 curve rnd 1.0"}));

    for (auto* slot : slots)
        qs::gui::clearLookAndFeelRecursively (slot);
}
} // namespace
