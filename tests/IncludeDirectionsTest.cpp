// The folders of src/ include each other in one direction only.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <map>
#include <set>

namespace
{
// A folder of src/ (gui by its areas) and the folders it may include. The table has no cycle.
const std::map<juce::String, std::set<juce::String>> allowedIncludes = {
    {"platform", {}},
    {"core", {"platform"}},
    {"formula", {"core", "platform"}},
    {"modulation", {"core", "formula", "platform"}},
    {"dsp", {"core", "modulation", "formula", "platform"}},
    {"parameters", {"core", "dsp", "modulation", "formula", "platform"}},
    {"state", {"core", "dsp", "modulation", "formula", "parameters", "platform"}},
    {"gui/foundation", {"core", "dsp", "modulation", "formula", "parameters", "state", "platform"}},
    {"gui/header",
     {"core", "dsp", "modulation", "formula", "parameters", "state", "platform", "gui/foundation"}},
    {"test_audio", {"core", "dsp", "modulation", "formula", "parameters", "state", "platform"}},
    // The visualiser and the art page are fed samples and values; neither reaches the processor.
    {"gui/visualiser",
     {"core", "dsp", "modulation", "formula", "parameters", "state", "platform", "gui/foundation"}},
    {"gui/art",
     {"core", "dsp", "modulation", "formula", "parameters", "state", "platform", "gui/foundation",
      "gui/visualiser"}},
    // Panels get their effect, the tree and the managers handed in; they never reach the processor.
    {"gui/modulation",
     {"core", "dsp", "modulation", "formula", "parameters", "state", "platform", "gui/foundation"}},
    {"gui/panels",
     {"core", "dsp", "modulation", "formula", "parameters", "state", "platform", "test_audio",
      "gui/foundation", "gui/header"}},
    {"processor",
     {"core", "dsp", "modulation", "formula", "parameters", "state", "platform", "test_audio",
      "gui/foundation", "gui/header"}},
    {"gui/pages",
     {"core", "dsp", "modulation", "formula", "parameters", "state", "platform", "test_audio", "processor",
      "gui/foundation", "gui/header", "gui/panels", "gui/visualiser", "gui/art"}},
    {"gui/editor",
     {"core", "dsp", "modulation", "formula", "parameters", "state", "platform", "test_audio", "processor",
      "gui/foundation", "gui/header", "gui/panels", "gui/pages", "gui/visualiser", "gui/art",
      "gui/modulation"}},
    {"gui",
     {"core", "dsp", "modulation", "formula", "parameters", "state", "platform", "test_audio", "processor",
      "gui/foundation", "gui/header", "gui/panels", "gui/pages", "gui/editor", "gui/visualiser", "gui/art",
      "gui/modulation"}},
    {"app",
     {"core", "dsp", "modulation", "formula", "parameters", "state", "platform", "test_audio", "processor",
      "gui", "gui/foundation", "gui/header", "gui/panels", "gui/pages", "gui/editor", "gui/visualiser",
      "gui/art", "gui/modulation"}},
};

// Goes two folders up from the test data folder and then into src: with the data in
// /repo/tests/data, the two parents are /repo/tests and /repo, and the result is /repo/src. Moving
// the data folder to another depth breaks this.
juce::File sourceRoot()
{
    return juce::File (TORMIVEX2_TEST_DATA_DIR)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("src");
}

// The folder a path under src/ belongs to; "" for files outside the table's folders.
juce::String unitOf (const juce::String& relativePath)
{
    // "gui/panels/A.h" gives three parts and the unit "gui/panels"; "gui/A.h" gives two and the
    // unit "gui"; "A.h" alone gives one part and "".
    const auto parts = juce::StringArray::fromTokens (relativePath, "/", "");
    if (parts.size() < 2)
        return {};
    // A folder below gui that has no row of its own falls through to "gui" and is judged by that
    // row.
    if (parts[0] == "gui" && parts.size() > 2 && allowedIncludes.count ("gui/" + parts[1]) > 0)
        return "gui/" + parts[1];
    // The first folder is returned whether or not the table has a row for it, so callers have to
    // look it up themselves.
    return parts[0];
}

// Depth-first search along the table for a way from one folder to another. The target is compared
// before the search descends, so asking for a way from a folder to itself is true only if a cycle
// leads back: with a -> b and b -> a, the call for a visits b, finds a there and returns true.
bool reaches (const juce::String& from, const juce::String& to, std::set<juce::String>& seen)
{
    const auto it = allowedIncludes.find (from);
    // A folder is expanded once per search. Without the seen set, a cycle that does not contain
    // the target would recurse without end.
    if (it == allowedIncludes.end() || !seen.insert (from).second)
        return false;
    for (const auto& next : it->second)
        if (next == to || reaches (next, to, seen))
            return true;
    return false;
}
} // namespace

TEST (IncludeDirections, TheTableOfAllowedDirectionsHasNoCycle)
{
    for (const auto& [unit, _] : allowedIncludes)
    {
        // The set starts empty for each folder; one kept from an earlier search would stop this
        // one at folders already expanded and could hide a cycle.
        std::set<juce::String> seen;
        EXPECT_FALSE (reaches (unit, unit, seen)) << unit;
    }
}

TEST (IncludeDirections, EveryIncludeUnderSrcFollowsTheTable)
{
    const auto root = sourceRoot();
    // Stops here if the path is wrong, before the scan.
    ASSERT_TRUE (root.isDirectory()) << root.getFullPathName();
    int checked = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*.h;*.cpp", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        // unitOf splits at "/" only, so Windows separators are converted first.
        const auto from = unitOf (file.getRelativePathFrom (root).replaceCharacter ('\\', '/'));
        // This must hold before the includes are checked, because at() below throws for a folder
        // without a row. A source file directly under src/ has the unit "" and fails here too.
        ASSERT_TRUE (allowedIncludes.count (from) > 0)
            << file.getFullPathName() << " lies in no known folder";
        juce::StringArray lines;
        file.readLines (lines);
        for (const auto& line : lines)
        {
            const auto trimmed = line.trim();
            // Quoted includes written with exactly one space are looked at; those in angle
            // brackets are passed over.
            if (!trimmed.startsWith ("#include \""))
                continue;
            const auto target =
                trimmed.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            // The target is looked up from src/, not from the including file's folder, so an
            // include counts when it is written as a path from src/.
            if (!root.getChildFile (target).existsAsFile())
                continue; // generated files and system headers
            const auto to = unitOf (target);
            // Counted before the test for the same folder, so includes within one folder add to
            // the total as well.
            ++checked;
            // A folder may include itself, and files directly in gui may include any gui area,
            // without the table saying so.
            if (to == from || (from == "gui" && to.startsWith ("gui/")) ||
                (from.startsWith ("gui/") && to == from))
                continue;
            // An expectation rather than an assertion, so one run lists every forbidden include. A
            // target whose folder has no row in the including folder's set counts as forbidden.
            EXPECT_TRUE (allowedIncludes.at (from).count (to) > 0)
                << file.getRelativePathFrom (root) << " includes " << target << " (" << from << " -> " << to
                << ")";
        }
    }
    // Guards against a scan that matched next to nothing and so had nothing to fail on.
    EXPECT_GT (checked, 100);
}
