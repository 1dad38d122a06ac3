// --init, --rnd and --rnd-scope: the header strip of a temporary editor, pressed in the run.
#include <gtest/gtest.h>

#include "app/Command.h"
#include "gui/panels/PanelTable.h"
#include "gui/visualiser/VisualizerComponent.h"
#include "processor/QsEffectAudioProcessor.h"
#include "support/WavFiles.h"

#include <map>
#include <memory>

namespace
{
using Values = std::map<juce::String, float>;

// Runs the command inside the test process and gathers its two outputs as text, so a test can look
// at the prepared processor directly instead of reading a report.
struct ProductJob
{
    // Declared before the command, so the strings are destroyed after it and the callbacks have a
    // target for as long as the command exists.
    juce::String out, err;
    std::unique_ptr<qs::cli::Command> command;

    // The two writer callbacks capture this, so the job has to stay where it was built: a moved
    // job would still write to the old object's strings.
    explicit ProductJob (const juce::StringArray& arguments)
    {
        command = std::make_unique<qs::cli::Command> (
            arguments, [] { return std::make_unique<QsEffectAudioProcessor>(); }, "tormivex2", "2.21",
            [this] (const juce::String& t) { out << t; }, [this] (const juce::String& t) { err << t; });
    }

    // Parses and prepares run 0; the processor it leaves is the prepared sound.
    QsEffectAudioProcessor& prepared()
    {
        // An empty result from start means that the run is prepared and can go on. An exit code
        // here would mean that the arguments were refused, and err then says why.
        const auto exitCode = command->start();
        EXPECT_FALSE (exitCode.has_value()) << err;
        auto* processor = dynamic_cast<QsEffectAudioProcessor*> (command->getProcessor());
        EXPECT_NE (processor, nullptr);
        return *processor;
    }
};

// Gives each ranged parameter's value in its own units, not as 0 to 1, so the maps can be held
// against a rule's limits as well as against each other. Other kinds of parameter are left out.
Values valuesOf (juce::AudioProcessor& processor)
{
    Values values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());
    return values;
}

// The identifier prefixes of the Input page's panels.
bool onInputPage (const juce::String& id)
{
    // Rows with an empty prefix are passed over, because every identifier starts with the empty
    // string and would then count as part of the Input page.
    for (const auto& row : qs::gui::panelRows())
        if (juce::String (row.group) == "input" && juce::String (row.prefix).isNotEmpty() &&
            id.startsWith (row.prefix))
            return true;
    return false;
}

// The modulation as one line of XML, so two processors can be compared as text. With no XML to
// write, the result is the empty string.
juce::String modulationText (QsEffectAudioProcessor& processor)
{
    auto xml = processor.modulationManager.writeXml();
    return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine()) : juce::String();
}

// A preset with some Pre, Post and Input page values moved off their defaults.
juce::File presetWithChanges (const qs::test::ScratchFolder& folder)
{
    QsEffectAudioProcessor processor;
    // The values are in the parameters' own units and go through convertTo0to1, as the host call
    // takes 0 to 1.
    for (const auto& [id, value] : {std::pair{"wahMix", 0.25f}, std::pair{"tremoloDepth", 0.9f},
                                    std::pair{"phaser2Mix", 0.1f}, std::pair{"wah2Enabled", 1.0f}})
        if (auto* p = processor.parameters.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    // Up to 20 Input page parameters move to the other side of the middle: a default of 0.8 goes
    // to 0.1 and one of 0.5 to 0.9. The step is at least 0.4 of the range, so it is hard to
    // mistake for rounding.
    int inputChanged = 0;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && onInputPage (ranged->getParameterID()) && inputChanged < 20)
        {
            ranged->setValueNotifyingHost (ranged->getDefaultValue() > 0.5f ? 0.1f : 0.9f);
            ++inputChanged;
        }
    juce::MemoryBlock block;
    EXPECT_TRUE (processor.savePresetData (block));
    const auto file = folder.file ("changed.tormivex2preset");
    EXPECT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
    return file;
}

// The threads of this process whose name (as the system keeps it, cut to 15 characters) starts
// the given name. Linux only: elsewhere, and where a name cannot be read, nothing is counted.
int threadsNamed (const juce::String& name)
{
    int count = 0;
#if !defined(_WIN32)
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                            juce::File::findDirectories))
    {
        const auto comm = entry.getFile().getChildFile ("comm").loadFileAsString().trim();
        // A thread may end between the listing and the read, which leaves its name empty. The
        // empty string starts every name, so without the first test such a thread would be
        // counted. The comparison asks whether the full name starts with the system's one, as that
        // may be the shorter.
        if (comm.isNotEmpty() && name.startsWith (comm))
            ++count;
    }
#else
    juce::ignoreUnused (name);
#endif
    return count;
}
} // namespace

// Compares three states: a fresh processor gives the defaults, one that loaded the preset gives
// the values before the press, and the job gives those after it. The values set by name must equal
// the first, and those of the Input page the second.
TEST (CommandInitRandomise, InitResetsWhatTheHeaderStripReachesAndLeavesTheInputPage)
{
    qs::test::ScratchFolder folder;
    const auto preset = presetWithChanges (folder);
    QsEffectAudioProcessor fresh;
    const auto defaults = valuesOf (fresh);
    QsEffectAudioProcessor loaded;
    juce::MemoryBlock bytes;
    ASSERT_TRUE (preset.loadFileAsData (bytes));
    ASSERT_TRUE (loaded.loadPresetData (bytes.getData(), (int)bytes.getSize()));
    // Read back from a loaded processor, not from the one that saved, so a value that changes on
    // its way through the preset is not blamed on "--init".
    const auto before = valuesOf (loaded);

    ProductJob job ({"info", "--preset", preset.getFullPathName(), "--init"});
    const auto after = valuesOf (job.prepared());
    for (const auto* id : {"wahMix", "tremoloDepth", "phaser2Mix", "wah2Enabled"})
        EXPECT_FLOAT_EQ (after.at (id), defaults.at (id)) << id;
    int inputKept = 0;
    for (const auto& [id, value] : before)
        if (onInputPage (id))
        {
            EXPECT_FLOAT_EQ (after.at (id), value) << id;
            inputKept += value != defaults.at (id) ? 1 : 0;
        }
    // Had the preset moved nothing on the Input page, defaults would equal kept values and the
    // loop above would prove nothing.
    EXPECT_GT (inputKept, 0);
}

// No preset is loaded, so the defaults are also the values that the randomising starts from, and a
// value different from its default is one that was changed.
TEST (CommandInitRandomise, RndChangesValuesWithinTheirRulesButNotTheInputPage)
{
    QsEffectAudioProcessor fresh;
    const auto defaults = valuesOf (fresh);
    ProductJob job ({"info", "--rnd", "0.5", "--rnd-scope", "values"});
    auto& processor = job.prepared();
    const auto after = valuesOf (processor);
    int changed = 0;
    for (const auto& [id, value] : after)
    {
        if (id == "randomSeed" || value == defaults.at (id))
            continue;
        ++changed;
        EXPECT_FALSE (onInputPage (id)) << id << " on the Input page changed";
        auto* parameter = processor.parameters.getParameter (id);
        const auto range = parameter->getNormalisableRange();
        EXPECT_GE (value, range.start) << id;
        EXPECT_LE (value, range.end) << id;
        // The tighter check is for rules that are a plain span. A rule with a list of allowed
        // values or a fixed probability is held to the parameter's range alone.
        if (const auto* rule = processor.randomizationManager.findRule (id))
            if (rule->allowedValues.empty() && !(rule->fixedProbability > 0.0))
            {
                // Half way between the current value and a draw from the rule.
                const auto low = juce::jmin ((double)defaults.at (id), rule->min);
                // At an amount of 0.5 the result lies between the start value and the draw, so the
                // span from the lowest to the highest of default, min and max holds it. With a
                // default of 0.2 and a rule of 0.5 to 1.0, results run from 0.35 to 0.6, inside
                // 0.2 to 1.0.
                const auto high = juce::jmax ((double)defaults.at (id), rule->max);
                EXPECT_GE (value, low - 1.0e-3) << id;
                EXPECT_LE (value, high + 1.0e-3) << id;
            }
    }
    // Keeps the loop from passing because hardly anything moved.
    EXPECT_GE (changed, 10);
}

// Each scope must change its own half and leave the other as it was in a fresh processor. The
// capital letters of the second job also show that the case of the scope's name does not matter.
TEST (CommandInitRandomise, ScopeChoosesValuesOrModulation)
{
    QsEffectAudioProcessor fresh;
    const auto defaults = valuesOf (fresh);
    const auto freshModulation = modulationText (fresh);

    ProductJob values ({"info", "--rnd", "--rnd-scope", "values"});
    auto& valuesOnly = values.prepared();
    EXPECT_EQ (modulationText (valuesOnly), freshModulation);
    EXPECT_NE (valuesOf (valuesOnly), defaults);

    ProductJob modulation ({"info", "--rnd", "--rnd-scope", "MODULATION"});
    auto& modulationOnly = modulation.prepared();
    EXPECT_NE (modulationText (modulationOnly), freshModulation);
    // The seed is taken out of both maps, as it may differ although no sound parameter does.
    auto withoutSeed = valuesOf (modulationOnly);
    auto defaultsWithoutSeed = defaults;
    withoutSeed.erase ("randomSeed");
    defaultsWithoutSeed.erase ("randomSeed");
    EXPECT_EQ (withoutSeed, defaultsWithoutSeed);

    // A scope alone presses nothing.
    ProductJob scopeAlone ({"info", "--rnd-scope", "all"});
    auto scopeValues = valuesOf (scopeAlone.prepared());
    scopeValues.erase ("randomSeed");
    EXPECT_EQ (scopeValues, defaultsWithoutSeed);
}

TEST (CommandInitRandomise, CountThreeGivesThreeDifferentSoundsAndNoThreadOutlivesARun)
{
    qs::test::ScratchFolder folder;
    ProductJob job ({"save", "--rnd", "--count", "3", "--out", folder.file ("p").getFullPathName()});
    ASSERT_FALSE (job.command->start().has_value()) << job.err;
    // Checked once after the preparation and again after all runs, so a thread left by either step
    // is found.
    EXPECT_EQ (threadsNamed (qs::gui::VisualizerComponent::renderThreadName), 0);
    ASSERT_EQ (job.command->runAll(), 0) << job.err;
    EXPECT_EQ (threadsNamed (qs::gui::VisualizerComponent::renderThreadName), 0);

    std::vector<Values> sounds;
    for (const auto* name : {"p_001.tormivex2preset", "p_002.tormivex2preset", "p_003.tormivex2preset"})
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (folder.file (name).loadFileAsData (bytes)) << name;
        QsEffectAudioProcessor loaded;
        ASSERT_TRUE (loaded.loadPresetData (bytes.getData(), (int)bytes.getSize())) << name;
        auto values = valuesOf (loaded);
        // Different seeds would make the maps unequal even if the three sounds were the same.
        values.erase ("randomSeed");
        sounds.push_back (std::move (values));
    }
    // All three pairs are compared, since two inequalities in a row do not rule out that the first
    // and the last sound are equal.
    EXPECT_NE (sounds[0], sounds[1]);
    EXPECT_NE (sounds[1], sounds[2]);
    EXPECT_NE (sounds[0], sounds[2]);
}
