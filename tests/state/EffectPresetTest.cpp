/*
 * Checks that clips survive being written as preset XML and read back, and what the reader does
 * with incomplete, foreign or broken input. Clips built in code go out to a temporary folder and
 * return for a field-by-field comparison, while hand-written XML is fed straight to the reader. A
 * failed read gives an empty optional, which the mismatch description turns into a message for the
 * user. The last test covers where presets are kept.
 */
#include <gtest/gtest.h>

#include "state/EffectPreset.h"

using qs::core::EffectClipboard;
using qs::core::RandomizationFlags;

namespace
{
// The entries differ in which optional parts they carry: modulation with a link group and flags,
// none of these, or flags alone. The extras likewise come with and without flags, so an absent
// part must stay absent after the round trip.
EffectClipboard::Clip sampleClip()
{
    EffectClipboard::Clip clip;
    clip.plugin = "tormivex2";
    clip.type = "flanger";
    // Not zero on purpose: expectSameClip wants 0 after reading, which shows that this number is
    // not kept in a preset.
    clip.modulationInstance = 3;
    juce::ValueTree modulation ("ModulationSettings");
    modulation.setProperty ("lfoEnabled", true, nullptr);
    modulation.appendChild (juce::ValueTree ("Steps"), nullptr);
    clip.parameters.push_back ({"Rate", 0.25f, modulation, "Group 1", RandomizationFlags{true, false}});
    clip.parameters.push_back ({"Rate_modDepth", 0.7f, {}, {}, {}});
    clip.parameters.push_back ({"Mix", 1.0f, {}, {}, RandomizationFlags{false, true}});
    juce::ValueTree curve ("WaveshaperCurve");
    curve.setProperty ("curve", "0 0.5 1", nullptr);
    clip.extras.push_back ({"waveshaperCurve", curve, {}});
    juce::ValueTree seeds ("GraphicEQCurve");
    seeds.setProperty ("seeds", "1 2 3", nullptr);
    clip.extras.push_back ({"graphicCurve", seeds, RandomizationFlags{false, false}});
    return clip;
}

// The size assertions leave only this helper when they fail, which is enough to keep the loops
// from indexing past the shorter list.
void expectSameClip (const EffectClipboard::Clip& read, const EffectClipboard::Clip& written)
{
    EXPECT_EQ (read.plugin, written.plugin);
    EXPECT_EQ (read.type, written.type);
    EXPECT_EQ (read.modulationInstance, 0);
    ASSERT_EQ (read.parameters.size(), written.parameters.size());
    for (size_t i = 0; i < read.parameters.size(); ++i)
    {
        const auto& a = read.parameters[i];
        const auto& b = written.parameters[i];
        EXPECT_EQ (a.key, b.key);
        EXPECT_FLOAT_EQ (a.value, b.value) << a.key;
        EXPECT_EQ (a.flags, b.flags) << a.key;
        EXPECT_EQ (a.modulation.has_value(), b.modulation.has_value()) << a.key;
        // Guards the dereference; if only one side has modulation, the line above has already
        // reported it.
        if (a.modulation && b.modulation)
        {
            EXPECT_TRUE (a.modulation->isEquivalentTo (*b.modulation)) << a.key;
        }
        EXPECT_EQ (a.linkGroup, b.linkGroup) << a.key;
    }
    ASSERT_EQ (read.extras.size(), written.extras.size());
    for (size_t i = 0; i < read.extras.size(); ++i)
    {
        EXPECT_EQ (read.extras[i].key, written.extras[i].key);
        EXPECT_TRUE (read.extras[i].data.isEquivalentTo (written.extras[i].data)) << read.extras[i].key;
        EXPECT_EQ (read.extras[i].flags, written.extras[i].flags);
    }
}

// The second argument replaces the default attributes, so a caller that passes it must name the
// type again if it wants one. The pieces must form well-formed XML, because the parse result is
// dereferenced unchecked.
juce::ValueTree presetWith (const juce::String& childrenXml,
                            const juce::String& rootAttributes = "type=\"wah\"")
{
    const auto xml =
        juce::parseXML ("<QsEffectSettings " + rootAttributes + ">" + childrenXml + "</QsEffectSettings>");
    return juce::ValueTree::fromXml (*xml);
}

class PresetFolder : public ::testing::Test
{
protected:
    // createTempFile only picks an unused name, so the folder has to be created here. Each test
    // gets its own, deleted with its contents afterwards.
    PresetFolder() { folder.createDirectory(); }
    ~PresetFolder() override { folder.deleteRecursively(); }
    juce::File folder = juce::File::createTempFile ("effect-presets");
};
} // namespace

TEST_F (PresetFolder, ClipRoundTripsThroughAFileAsCrLfXmlText)
{
    const auto clip = sampleClip();
    const auto file = folder.getChildFile ("a." + qs::core::getEffectPresetExtension());
    ASSERT_TRUE (qs::core::writeEffectPresetFile (clip, file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("<QsEffectSettings version=\"1\" plugin=\"tormivex2\" type=\"flanger\">"))
        << text;
    // With the CR LF pairs taken out, any line feed still there was a lone one: "a\r\nb\nc" would
    // leave "ab\nc" and fail.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    const auto read = qs::core::readEffectPresetFile (file);
    ASSERT_TRUE (read.has_value());
    expectSameClip (*read, clip);
    // An empty text means the clip fits the wanted type.
    EXPECT_EQ (qs::core::describeEffectPresetMismatch (read, "flanger"), "");
}

TEST (EffectPresetReading, ParamAndExtraFieldsAreReadTolerantly)
{
    // Values are limited to 0 to 1, so 1.5 reads as 1, -0.2 as 0 and a missing one as 0. Flags
    // exist only when randomizable is given, and a missing modRandomizable then counts as false: d
    // has flags, e has none. A link group needs a modulation child, so f loses its group and g
    // keeps it. The parameter without a key is dropped, and the high version number does not stop
    // the read.
    const auto clip = qs::core::readEffectPreset (
        presetWith ("<Param key=\"a\" value=\"1.5\"/><Param key=\"b\" value=\"-0.2\"/><Param key=\"c\"/>"
                    "<Param key=\"d\" value=\"0.5\" randomizable=\"0\"/><Param key=\"e\" value=\"0.5\" "
                    "modRandomizable=\"0\"/>"
                    "<Param key=\"f\" value=\"0.5\" linkGroup=\"G\"/><Param key=\"\" value=\"0.5\"/>"
                    "<Param key=\"g\" value=\"0.5\" linkGroup=\"G\"><Other x=\"1\"/></Param>"
                    "<Extra key=\"\"><IRFile path=\"/x\"/></Extra><Extra key=\"none\"/><Unknown key=\"z\"/>",
                    "version=\"99\" plugin=\"other\" type=\"wah\""));
    ASSERT_TRUE (clip.has_value());
    EXPECT_EQ (clip->plugin, "other");

    const struct
    {
        const char* key;
        float value;
        std::optional<RandomizationFlags> flags;
        bool modulation;
        const char* linkGroup;
    } expected[] = {
        {"a", 1.0f, {}, false, ""}, {"b", 0.0f, {}, false, ""},
        {"c", 0.0f, {}, false, ""}, {"d", 0.5f, RandomizationFlags{false, false}, false, ""},
        {"e", 0.5f, {}, false, ""}, {"f", 0.5f, {}, false, ""},
        {"g", 0.5f, {}, true, "G"},
    };
    ASSERT_EQ (clip->parameters.size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& entry = clip->parameters[i];
        EXPECT_EQ (entry.key, expected[i].key);
        EXPECT_FLOAT_EQ (entry.value, expected[i].value) << entry.key;
        EXPECT_EQ (entry.flags, expected[i].flags) << entry.key;
        EXPECT_EQ (entry.modulation.has_value(), expected[i].modulation) << entry.key;
        EXPECT_EQ (entry.linkGroup, expected[i].linkGroup) << entry.key;
    }
    // An extra is judged by its child, not its key: the one with an empty key but a child stays,
    // while "none" has no child and goes.
    ASSERT_EQ (clip->extras.size(), 1u);
    EXPECT_EQ (clip->extras[0].key, "");
    EXPECT_TRUE (clip->extras[0].data.hasType ("IRFile"));
}

TEST (EffectPresetReading, TreesThatAreNoUsablePresetGiveNoClip)
{
    // In turn: an invalid tree, a missing type, a foreign root, children of which none is usable,
    // and no children. A clip needs the right root, a type and at least one usable entry.
    const juce::ValueTree cases[] = {
        juce::ValueTree(),
        presetWith ("<Param key=\"a\" value=\"0.5\"/>", "plugin=\"tormivex2\""),
        juce::ValueTree::fromXml (
            "<OtherSettings type=\"wah\"><Param key=\"a\" value=\"0.5\"/></OtherSettings>"),
        presetWith ("<Something key=\"a\"/><Extra key=\"b\"/><Param key=\"\" value=\"1\"/>"),
        presetWith (""),
    };
    for (const auto& tree : cases)
        EXPECT_FALSE (qs::core::readEffectPreset (tree).has_value()) << tree.toXmlString();
}

TEST_F (PresetFolder, BrokenOrForeignFilesGiveTheUserAMessage)
{
    // A valid preset of another type, written up front for the last case of the table.
    const auto wah = folder.getChildFile ("wah.tormivex2fx");
    qs::core::writeEffectPresetFile (
        *qs::core::readEffectPreset (presetWith ("<Param key=\"a\" value=\"1\"/>")), wah);

    // Empty content means that the loop writes no file: "missing" stays absent and "wah" keeps the
    // preset written above. A null message leaves the outcome open, so the entity case may be read
    // or refused.
    const struct
    {
        juce::String name, content;
        const char* message;
    } cases[] = {
        {"missing.tormivex2fx", {}, "This file is not a preset this panel can read."},
        {"broken.tormivex2fx", "<QsEffectSettings type=\"flanger\"><Param",
         "This file is not a preset this panel can read."},
        {"text.tormivex2fx", "just text", "This file is not a preset this panel can read."},
        {"entity.tormivex2fx",
         "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
         "<QsEffectSettings type=\"flanger\"><Param key=\"&e;\" value=\"1\"/></QsEffectSettings>",
         nullptr},
        {"wah.tormivex2fx", {}, "This file holds a wah preset, not a flanger one."},
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.name);
        if (c.content.isNotEmpty())
            file.replaceWithText (c.content);
        const auto clip = qs::core::readEffectPresetFile (file);
        if (c.message != nullptr)
        {
            EXPECT_EQ (qs::core::describeEffectPresetMismatch (clip, "flanger"), c.message) << c.name;
        }
        // An external entity is never read into a key.
        if (clip.has_value())
        {
            // "root:" stands for text from the file the entity names; finding it in a key would
            // mean that file had been read.
            for (const auto& entry : clip->parameters)
                EXPECT_FALSE (entry.key.contains ("root:")) << c.name;
        }
    }
}

TEST (EffectPresetFolder, OneFolderPerTypeInTheMakerFolder)
{
    // Asking for the folder is enough to have it exist afterwards. The path ends in
    // tormivex2/effect presets/noise gate.
    const auto folder = qs::core::getEffectPresetFolder ("noise gate");
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getFileName(), "noise gate");
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "effect presets");
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory().getFileName(), "tormivex2");
    // The extension comes without its dot; callers add it, as the round-trip test does.
    EXPECT_EQ (qs::core::getEffectPresetExtension(), "tormivex2fx");
}
