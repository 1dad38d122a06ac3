/*
 * Turns a copied effect clip into a ValueTree, XML text and a file, and back again. Writing goes
 * from clip to tree to text in memory and then to disk; reading takes the same path in reverse and
 * checks size, syntax and content in turn, so a caller gets either a usable clip or none. Values
 * are brought into range while reading, but whether the clip fits an effect's type is a separate
 * question for describeEffectPresetMismatch.
 */
#include "state/EffectPreset.h"

#include "core/BoundedRead.h"
#include "core/MemoryXmlSource.h"
#include "core/SafeFileWriter.h"
#include "core/SettingsFolders.h"

namespace qs::core
{
namespace
{
const juce::Identifier rootType ("QsEffectSettings");

// One effect's parameters and flags; no such preset comes near this.
constexpr juce::int64 largestEffectPresetFile = 16 * 1024 * 1024;

// Missing flags are written as missing properties, not as false, so that reading can tell "not
// recorded" from "switched off".
void writeFlags (juce::ValueTree& tree, const std::optional<RandomizationFlags>& flags)
{
    if (!flags.has_value())
        return;
    tree.setProperty ("randomizable", flags->randomizable, nullptr);
    tree.setProperty ("modRandomizable", flags->modRandomizable, nullptr);
}

std::optional<RandomizationFlags> readFlags (const juce::ValueTree& tree)
{
    if (!tree.hasProperty ("randomizable"))
        return std::nullopt;
    const bool randomizable = tree.getProperty ("randomizable");
    // A tree with only "randomizable" uses that value for modulation as well.
    const bool modRandomizable = tree.getProperty ("modRandomizable", randomizable);
    return RandomizationFlags{randomizable, modRandomizable};
}
} // namespace

// The clip's modulationInstance is not written; a clip read back has 0 there.
juce::ValueTree writeEffectPreset (const EffectClipboard::Clip& clip)
{
    juce::ValueTree root (rootType);
    root.setProperty ("version", 1, nullptr);
    root.setProperty ("plugin", clip.plugin, nullptr);
    root.setProperty ("type", clip.type, nullptr);

    for (const auto& entry : clip.parameters)
    {
        juce::ValueTree param ("Param");
        param.setProperty ("key", entry.key, nullptr);
        param.setProperty ("value", (double)entry.value, nullptr);
        writeFlags (param, entry.flags);
        // A ValueTree can have only one parent, so a copy is attached and the clip's own tree
        // stays free for further use.
        if (entry.modulation.has_value() && entry.modulation->isValid())
            param.appendChild (entry.modulation->createCopy(), nullptr);
        if (entry.linkGroup.isNotEmpty())
            param.setProperty ("linkGroup", entry.linkGroup, nullptr);
        root.appendChild (param, nullptr);
    }
    for (const auto& entry : clip.extras)
    {
        juce::ValueTree extra ("Extra");
        extra.setProperty ("key", entry.key, nullptr);
        writeFlags (extra, entry.flags);
        if (entry.data.isValid())
            extra.appendChild (entry.data.createCopy(), nullptr);
        root.appendChild (extra, nullptr);
    }
    return root;
}

std::optional<EffectClipboard::Clip> readEffectPreset (const juce::ValueTree& tree)
{
    if (!tree.isValid() || !tree.hasType (rootType) || !tree.hasProperty ("type"))
        return std::nullopt;

    EffectClipboard::Clip clip;
    clip.plugin = tree.getProperty ("plugin").toString();
    clip.type = tree.getProperty ("type").toString();
    clip.modulationInstance = 0;

    for (const auto& child : tree)
    {
        if (child.hasType ("Param"))
        {
            EffectClipboard::Clip::ParameterEntry entry;
            entry.key = child.getProperty ("key").toString();
            // Without a key the value could not be matched to a parameter, so the entry is dropped
            // and the rest is still read.
            if (entry.key.isEmpty())
                continue;
            const auto value = (float)(double)child.getProperty ("value", 0.0);
            // The finite test must come before the limit, because NaN compares false with both
            // bounds and would pass through jlimit. So NaN gives 0, 1.7 gives 1 and -0.2 gives 0.
            entry.value = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
            entry.flags = readFlags (child);
            // The first child is the modulation, and a link group is taken only together with one.
            if (child.getNumChildren() > 0)
            {
                entry.modulation = child.getChild (0).createCopy();
                entry.linkGroup = child.getProperty ("linkGroup").toString();
            }
            clip.parameters.push_back (std::move (entry));
        }
        else if (child.hasType ("Extra") && child.getNumChildren() > 0)
        {
            clip.extras.push_back (
                {child.getProperty ("key").toString(), child.getChild (0).createCopy(), readFlags (child)});
        }
    }
    if (clip.parameters.empty() && clip.extras.empty())
        return std::nullopt;
    return clip;
}

juce::String getEffectPresetExtension()
{
    return "tormivex2fx";
}

// Asking for the folder also creates it. Without a maker data folder the result is an empty File
// and nothing is created.
juce::File getEffectPresetFolder (const juce::String& type)
{
    const auto maker = getMakerDataFolder();
    if (maker == juce::File())
        return {};
    const auto folder = maker.getChildFile ("tormivex2").getChildFile ("effect presets").getChildFile (type);
    folder.createDirectory();
    return folder;
}

// Each stage stops at its first failure and stores the reason in problem; on success problem is
// left untouched.
std::optional<EffectClipboard::Clip> readEffectPresetFile (const juce::File& file, juce::String* problem)
{
    const auto fail = [problem] (const juce::String& why)
    {
        if (problem != nullptr)
            *problem = why;
        return std::optional<EffectClipboard::Clip>();
    };
    juce::MemoryBlock bytes;
    // The size limit applies before any parsing, so an oversized file is never handed to the XML
    // parser.
    if (const auto read = readFileWithin (file, largestEffectPresetFile, bytes); read.failed())
        return fail (read.getErrorMessage());
    if (bytes.isEmpty())
        return fail ("it is empty");
    const auto xml = parseXmlBytes (bytes.getData(), bytes.getSize());
    if (xml == nullptr)
        return fail ("it is not XML that can be read");
    auto clip = readEffectPreset (juce::ValueTree::fromXml (*xml));
    if (!clip.has_value())
        return fail ("it holds no effect's settings");
    return clip;
}

juce::Result writeEffectPresetFile (const EffectClipboard::Clip& clip, const juce::File& file)
{
    const auto xml = writeEffectPreset (clip).createXml();
    if (xml == nullptr)
        return juce::Result::fail ("the preset cannot be written as XML");
    const auto text = xml->toString(); // declaration, CR LF, wrapped at 60
    // The byte count leaves out the terminating zero, so the file ends with the XML text itself.
    return writeFileSafely (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String describeEffectPresetMismatch (const std::optional<EffectClipboard::Clip>& clip,
                                           const juce::String& type)
{
    if (!clip.has_value())
        return "This file is not a preset this panel can read.";
    // Types are compared exactly, case included. The clip's plugin name plays no part here.
    if (clip->type != type)
        return "This file holds a " + clip->type + " preset, not a " + type + " one.";
    return {};
}
} // namespace qs::core
