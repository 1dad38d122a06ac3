/*
 * Gathers the facts for a crash report ahead of time and puts the report together when the
 * platform's fault handler calls write. prepare fills the static header and path, registerTree and
 * unregisterTree keep a table of live trees in atomics, and installHandler and removeHandler count
 * the processors around the platform handler. On a fault, write calls assemble, which threads one
 * write position through the append functions: each takes the position, adds its characters and
 * returns the next one. They all stop one byte before textCapacity, so an overlong report is cut
 * short but still ends with NUL.
 */
#include "processor/CrashLog.h"

#include "core/SettingsFolders.h"
#include "platform/CpuFacts.h"
#include "platform/CrashHandler.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

namespace qs::core
{
char CrashLog::path[1024] = {};
char CrashLog::header[CrashLog::textCapacity] = {};
int CrashLog::headerLength = 0;

namespace
{
// The parameters stop early enough to leave the stack trace room: with the product's two thousand
// parameters a limit near the end of the buffer would leave none.
constexpr int frameLimit = 32468;
constexpr int stackRoom = 8192;
// 32468 - 8192 = 24276. The parameter list ends after the first line that passes this position, so
// the frames keep roughly 8 KB.
constexpr int parameterLimit = frameLimit - stackRoom;
constexpr int maxFrames = 64;

// Live processors' trees with the order of their construction; the newest live one is reported.
struct RegisteredTree
{
    std::atomic<juce::AudioProcessorValueTreeState*> tree{nullptr};
    std::atomic<juce::uint64> order{0};
};
std::array<RegisteredTree, 64> registeredTrees;
std::atomic<juce::uint64> constructions{0};
std::atomic<int> liveProcessors{0};

juce::AudioProcessorValueTreeState* newestLiveTree()
{
    juce::AudioProcessorValueTreeState* newest = nullptr;
    juce::uint64 best = 0;
    for (auto& entry : registeredTrees)
    {
        auto* tree = entry.tree.load();
        const auto order = entry.order.load();
        // registerTree stores the tree before its order, so a fresh entry can still show order 0
        // here. With best starting at 0, >= lets such an entry be picked when it is the sole one.
        if (tree != nullptr && order >= best)
        {
            newest = tree;
            best = order;
        }
    }
    return newest;
}

juce::String operatingSystemName()
{
    using OS = juce::SystemStats::OperatingSystemType;
    static const std::pair<OS, const char*> names[] = {
        {OS::Win2000, "Windows 2000"}, {OS::WinXP, "Windows XP"},       {OS::WinVista, "Windows Vista"},
        {OS::Windows7, "Windows 7"},   {OS::Windows8_0, "Windows 8.0"}, {OS::Windows8_1, "Windows 8.1"},
        {OS::Windows10, "Windows 10"}, {OS::Windows11, "Windows 11"},   {OS::Linux, "Linux"},
    };
    const auto type = juce::SystemStats::getOperatingSystemType();
    for (const auto& [os, name] : names)
        if (os == type)
            return name;
    // Systems outside the table, macOS among them, are reported this way.
    return "Unknown OS";
}

void copyLimited (char* destination, int capacity, const juce::String& text, int* length = nullptr)
{
    const auto utf8 = text.toRawUTF8();
    // One byte stays reserved for the NUL: a capacity of 1024 takes at most 1023 bytes of text.
    const auto n = std::min ((int)std::strlen (utf8), capacity - 1);
    std::memcpy (destination, utf8, (size_t)n);
    destination[n] = 0;
    if (length != nullptr)
        *length = n;
}
} // namespace

void CrashLog::prepare()
{
    juce::String text;
    text << "Plugin: tormivex2 v2.21 build 2026.11.18\n";
    text << "Format: VST3\n";
    text << "Host: " << juce::PluginHostType().getHostDescription() << "\n";
    text << "OS: " << operatingSystemName() << "\n";
    static const auto cpu = qs::platform::readCpuFacts(); // the same for every instance
    text << "CPU: " << juce::String::fromUTF8 (cpu.model.c_str()) << "\n";
    text << "Cores: " << cpu.logicalCores << "\n";
    text << "RAM: " << juce::SystemStats::getMemorySizeInMegabytes() << " MB\n";
    text << "Sample Rate: (see parameters below)\n";
    text << "\n";
    copyLimited (header, textCapacity, text, &headerLength);
    // The path is stored as plain bytes here, so write needs no String or File once the process is
    // failing.
    copyLimited (path, (int)sizeof (path),
                 qs::getSettingsFolder().getChildFile ("crashlog.txt").getFullPathName());
}

void CrashLog::registerTree (juce::AudioProcessorValueTreeState* tree)
{
    const auto order = ++constructions;
    for (auto& entry : registeredTrees)
    {
        juce::AudioProcessorValueTreeState* expected = nullptr;
        // The exchange claims an entry only while it is null, so two processors constructed at the
        // same time cannot take the same one. With all 64 entries taken, the loop ends without
        // storing the tree.
        if (entry.tree.compare_exchange_strong (expected, tree))
        {
            entry.order = order;
            return;
        }
    }
}

void CrashLog::unregisterTree (juce::AudioProcessorValueTreeState* tree)
{
    for (auto& entry : registeredTrees)
    {
        // A failed exchange overwrites expected with the entry's content, so it is set anew for
        // each entry. The order may stay behind, because newestLiveTree ignores entries whose tree
        // is null.
        auto* expected = tree;
        entry.tree.compare_exchange_strong (expected, nullptr);
    }
}

void CrashLog::installHandler()
{
    // The postfix form yields the count before this processor, so 0 marks the first one.
    // removeHandler tests the count after its decrement, where 0 marks the last.
    if (liveProcessors++ == 0)
        qs::platform::installCrashHandler (&CrashLog::write);
}

void CrashLog::removeHandler()
{
    if (--liveProcessors == 0)
        qs::platform::removeCrashHandler();
}

int CrashLog::appendText (char* buffer, int position, const char* text)
{
    while (*text != 0 && position < textCapacity - 1)
        buffer[position++] = *text++;
    buffer[position] = 0;
    return position;
}

int CrashLog::appendDecimal (char* buffer, int position, int value)
{
    char digits[16];
    int count = 0;
    // Widened to 64 bits before the negation, because -2147483648 has no positive counterpart in
    // int.
    auto magnitude = value < 0 ? -(juce::int64)value : (juce::int64)value;
    // Digits come out lowest first: 120 is stored as 0, 2, 1 and written backwards below. The body
    // runs once even for 0, which therefore prints as one digit.
    do
    {
        digits[count++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 && count < 15);
    if (value < 0 && position < textCapacity - 1)
        buffer[position++] = '-';
    while (count > 0 && position < textCapacity - 1)
        buffer[position++] = digits[--count];
    buffer[position] = 0;
    return position;
}

int CrashLog::appendValue (char* buffer, int position, float value)
{
    // The sign is written here because the integer part alone would lose it: -0.25 has whole = 0
    // and comes out as "-", "0", "." and "2500".
    if (value < 0.0f)
        position = appendText (buffer, position, "-");
    const float magnitude = std::abs (value);
    const auto whole = (int)magnitude;
    position = appendDecimal (buffer, position, whole);
    position = appendText (buffer, position, ".");
    const auto fraction = std::max (0, (int)((magnitude - (float)whole) * 10000.0f));
    // Splitting into four digits keeps the leading zeros: 3.0625 gives fraction 625, which is
    // written as "0625".
    char digits[5] = {(char)('0' + fraction / 1000 % 10), (char)('0' + fraction / 100 % 10),
                      (char)('0' + fraction / 10 % 10), (char)('0' + fraction % 10), 0};
    return appendText (buffer, position, digits);
}

int CrashLog::assemble (const char* reason, char* buffer)
{
    buffer[0] = 0;
    int p = appendText (buffer, 0, "=== CRASH LOG ===\n");
    p = appendText (buffer, p, "Reason: ");
    p = appendText (buffer, p, reason);
    p = appendText (buffer, p, "\n");
    char time[64];
    // time is read only on success. The newline after this block then ends the time line;
    // otherwise it leaves an empty line.
    if (qs::platform::formatCurrentTime (time, sizeof (time)))
    {
        p = appendText (buffer, p, "Time: ");
        p = appendText (buffer, p, time);
    }
    p = appendText (buffer, p, "\n");
    if (headerLength > 0)
        p = appendText (buffer, p, header);

    p = appendText (buffer, p, "=== PARAMETERS ===\n");
    if (auto* tree = newestLiveTree())
    {
        for (auto* parameter : tree->processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;
            p = appendText (buffer, p, ranged->getParameterID().toRawUTF8());
            p = appendText (buffer, p, " = ");
            p = appendValue (buffer, p,
                             ranged->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged->getValue())));
            p = appendText (buffer, p, "\n");
            if (p > parameterLimit)
                break;
        }
    }
    p = appendText (buffer, p, "\n");

    p = appendText (buffer, p, "=== STACK TRACE ===\n");
    void* frames[maxFrames];
    const int count = qs::platform::captureStackFrames (frames, maxFrames);
    // A new frame line starts only below 32468, which leaves about 300 characters for it and the
    // closing marker.
    for (int i = 0; i < count && p < frameLimit; ++i)
    {
        p = appendText (buffer, p, "[");
        p = appendDecimal (buffer, p, i);
        p = appendText (buffer, p, "] ");
        const char* name = qs::platform::symbolNameOf (frames[i]);
        p = appendText (buffer, p, name != nullptr ? name : "(unknown)");
        p = appendText (buffer, p, "\n");
    }
    return appendText (buffer, p, "=== END ===\n");
}

void CrashLog::write (const char* reason)
{
    char buffer[textCapacity];
    const int length = assemble (reason, buffer);
    // path is empty until prepare has filled it, and without a path no file is written.
    if (path[0] != 0)
        qs::platform::writeWholeFile (path, buffer, (size_t)length);
}
} // namespace qs::core
