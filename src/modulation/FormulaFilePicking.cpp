/*
 * Picks a random formula file from a folder by shuffling the listing and returning the first file
 * whose text is accepted. Listings are cached only while a batch is open, texts across batches.
 * The caches and counters are shared without a lock, so calls must not overlap between threads.
 */
#include "modulation/FormulaFilePicking.h"

#include <string>
#include <utility>

namespace qs
{
int randomizationBatchDepth = 0;

namespace
{
namespace mf = qs::dsp::mathformula;

struct TextEntry
{
    std::string path;
    juce::int64 size = 0;
    juce::Time modified;
    juce::String text;
};

constexpr size_t maxCachedTexts = 1024;

std::vector<std::pair<std::string, std::vector<mf::FormulaFileEntry>>>& listingCache()
{
    static std::vector<std::pair<std::string, std::vector<mf::FormulaFileEntry>>> cache;
    return cache;
}

std::vector<TextEntry>& textCache()
{
    static std::vector<TextEntry> cache;
    return cache;
}

int fileReads = 0;

juce::String readFromDisk (const juce::File& file)
{
    ++fileReads;
    return readFormulaFile (file);
}

std::string keyOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}
} // namespace

// Batches nest: going from 2 to 1 keeps the listings, and only the outermost end clears them. A
// surplus call leaves the depth at 0.
void endRandomizationBatch()
{
    const int was = randomizationBatchDepth;
    randomizationBatchDepth = was > 0 ? was - 1 : 0;
    if (was == 1)
        listingCache().clear();
}

std::vector<mf::FormulaFileEntry> getCachedFormulaFiles (const juce::File& folder)
{
    if (randomizationBatchDepth <= 0)
        return mf::listFormulaFiles (folder);
    const auto key = keyOf (folder);
    auto& cache = listingCache();
    for (const auto& [path, files] : cache)
        if (path == key)
            return files;
    cache.emplace_back (key, mf::listFormulaFiles (folder));
    // Returned by value, so the caller can erase and shuffle without disturbing the cached
    // listing.
    return cache.back().second;
}

juce::String readCachedFormulaText (const mf::FormulaFileEntry& entry)
{
    const auto key = keyOf (entry.file);
    auto& cache = textCache();
    for (auto& cached : cache)
        if (cached.path == key)
        {
            // Compares with the entry's figures, not the disk, so a file edited during a batch
            // keeps its old text until the folder is listed again.
            if (cached.size != entry.size || cached.modified != entry.modified)
            {
                cached.text = readFromDisk (entry.file);
                cached.size = entry.size;
                cached.modified = entry.modified;
            }
            return cached.text;
        }

    // Drops the entry added first, however recently it was used.
    if (cache.size() >= maxCachedTexts)
        cache.erase (cache.begin());
    cache.push_back ({key, entry.size, entry.modified, readFromDisk (entry.file)});
    return cache.back().text;
}

juce::String pickRandomFormulaFile (const juce::File& folder, const juce::String& currentFilePath,
                                    std::uint64_t& generator,
                                    const std::function<bool (const juce::String&)>& accept,
                                    juce::String* textOut)
{
    auto files = getCachedFormulaFiles (folder);
    // The current file is left out only if another remains; a sole file can be picked again.
    if (files.size() >= 2)
        for (auto it = files.begin(); it != files.end(); ++it)
            if (it->file.getFullPathName() == currentFilePath)
            {
                files.erase (it);
                break;
            }

    // Shuffles from the last index down to 1; an empty or single-entry list skips the loop and
    // leaves the generator unchanged.
    for (size_t n = files.size(); n-- > 1;)
    {
        generator = (generator * 0x5DEECE66Dull + 11u) & ((1ull << 48) - 1u);
        const auto value = (std::uint64_t) (std::uint32_t) (generator >> 16);
        // Scales the 32-bit value to 0..n without a division: with n = 3 and value 2^31, j is 2.
        const auto j = (size_t)(((std::uint64_t) (n + 1) * value) >> 32);
        std::swap (files[n], files[j]);
    }

    // Texts are read one at a time, so files after the accepted one are not opened. If none is
    // accepted, the result is empty and textOut keeps its old content.
    for (const auto& entry : files)
    {
        const auto text = readCachedFormulaText (entry);
        if (!accept || accept (text))
        {
            if (textOut != nullptr)
                *textOut = text;
            return entry.file.getFullPathName();
        }
    }
    return {};
}

int getFormulaFileReadCount()
{
    return fileReads;
}
} // namespace qs
