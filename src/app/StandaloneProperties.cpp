#include "app/StandaloneProperties.h"

#include "core/BinaryXml.h"
#include "core/BoundedRead.h"

#include <cstring>

namespace qs::cli
{
namespace
{
// The saved state travels in it as base64; a host state of a few hundred megabytes still fits.
constexpr juce::int64 largestPropertiesFile = 512 * 1024 * 1024;

// What the framework's XML parser may read: the binary forms ("PROP", "CPRP") hold no XML of
// their own; text must be plain XML within the nesting bound.
bool isSafeForTheFramework (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    if (size >= 4 && (std::memcmp (data, "PROP", 4) == 0 || std::memcmp (data, "CPRP", 4) == 0))
        return true;
    const auto text = juce::String::createStringFromData (data, (int)size);
    return core::isXmlTextSafeToParse (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String keptLine (const juce::File& file, const juce::File& kept, const char* what)
{
    const auto aside = kept == juce::File() ? juce::String ("it could not be kept")
                                            : "it is kept as " + kept.getFullPathName();
    return "note: " + juce::String (what) + " " + file.getFullPathName() + " could not be read; " + aside +
           ", and this run starts from the defaults\n";
}
} // namespace

juce::String openStandaloneProperties (juce::ApplicationProperties& properties)
{
    const auto file = properties.getStorageParameters().getDefaultFile();
    juce::String lines;
    if (file.existsAsFile())
    {
        juce::MemoryBlock bytes;
        if (core::readFileWithin (file, largestPropertiesFile, bytes).failed() ||
            !isSafeForTheFramework (bytes))
        {
            lines << keptLine (file, core::keepUnreadableFile (file, true), "the settings file");
        }
    }

    const auto existed = file.existsAsFile() && file.getSize() > 0;
    auto* settings = properties.getUserSettings();
    if (settings == nullptr)
        return lines;
    if (existed && !settings->isValidFile())
        lines << keptLine (file, core::keepUnreadableFile (file), "the settings file");

    // The framework parses the device set-up when it opens the audio devices.
    const auto setup = settings->getValue ("audioSetup");
    if (setup.isNotEmpty() && !core::isXmlTextSafeToParse (setup.toRawUTF8(), setup.getNumBytesAsUTF8()))
    {
        lines << keptLine (file, core::keepUnreadableFile (file), "the audio set-up in");
        settings->removeValue ("audioSetup");
    }
    return lines;
}
} // namespace qs::cli
