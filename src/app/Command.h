#pragma once

#include "app/RenderFiles.h"
#include "app/WindowsStream.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qs::cli
{
using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

// The one command-line job of a process started with "--cli": its options, the render's play
// head, the processor of the current run and the automation lanes. Its commands and options are
// the rows of app/CommandTable.h.
class Command
{
public:
    struct Options
    {
        juce::String command = "help";
        bool json = false;
        std::optional<juce::File> preset;
        juce::StringArray sets;
        std::optional<juce::uint32> seed;
        bool init = false;
        std::optional<float> randomiseAmount;
        int randomiseScope = 1; // 0 values, 1 all, 2 modulation
        int count = 1;
        int runIndex = 0;
        juce::String filter;
        std::optional<juce::File> out;
        std::optional<juce::File> savePreset;
        std::optional<juce::File> midiIn;
        std::optional<juce::File> midiOut;
        std::optional<juce::File> inputAudio;
        std::vector<int> notes;
        int velocity = 100;
        double hold = 1.0;
        std::optional<double> seconds;
        double tail = 2.0;
        std::optional<double> sampleRate;
        int blockSize = 512;
        std::optional<double> bpm;
        int bits = 24;
        bool stopped = false;
        juce::StringArray automations;
        bool rndScopeGiven = false;
    };

    class TransportPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;

        double bpm = 120.0;
        double sampleRate = 48000.0;
        bool playing = true;
        juce::int64 position = 0;
    };

    struct AutomationPoint
    {
        double seconds = 0.0;
        float value = 0.0f;
    };

    struct AutomationLane
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::vector<AutomationPoint> points;
        float lastValue = -1.0f;
    };

    // The rates a render runs at and its longest length, for the options and the files alike.
    static constexpr double lowestSampleRate = 8000.0;
    static constexpr double highestSampleRate = 768000.0;
    static constexpr double longestSeconds = 3600.0;
    static constexpr double slowestBpm = 1.0, fastestBpm = 999.0;

    Command (juce::StringArray arguments, ProcessorFactory factory, juce::String programName,
             juce::String version, TextSink outputSink, TextSink errorSink);
    ~Command();

    // Parses and prepares the first run; the exit code when the job ends there (a usage error,
    // help, or a run that could not be prepared), nothing when the runs follow.
    std::optional<int> start();
    // Every run of the command, each after the first prepared afresh; the first failure's code.
    int runAll();
    // One run of the parsed command on the prepared processor.
    int runCommand();

    // The bytes of memory the render's check counts as at hand; the system's when unset.
    std::function<std::uint64_t()> memoryAtHand;

    bool parseArguments();
    void printUsage() const;
    int fail (const juce::String& message) const;
    int failUsage (const juce::String& message) const;
    void releaseProcessor();

    int prepareRun();
    int runInfo();
    int runParams();
    int runRender();
    int runSave();
    int runHelp();
    // Writes the processor's preset; the preset extension is appended when the path lacks it.
    int writePreset (const juce::File& path, juce::File& written);

    juce::File numberedPath (const juce::File& path) const;
    void printJson (const juce::var& value) const;

    Options& getOptions() { return *options; }
    const Options& getOptions() const { return *options; }
    juce::AudioProcessor* getProcessor() const { return processor.get(); }

private:
    int initOrRandomize (double sampleRate, juce::MemoryBlock& presetData);
    int applyPresetAndSeed (juce::AudioProcessor& target, const juce::MemoryBlock& presetData);
    bool applySet (const juce::String& text);
    bool parseAutomation (const juce::String& text);
    juce::RangedAudioParameter* findParameter (const juce::String& identifier);
    int renderRun();
    int failOutputOverInput (const juce::File& output) const;

    juce::StringArray arguments;
    ProcessorFactory processorFactory;
    juce::String programName;
    juce::String version;
    TextSink outputSink;
    TextSink errorSink;
    std::unique_ptr<Options> options;
    std::unique_ptr<TransportPlayHead> playHead;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::vector<AutomationLane> automationLanes;
    bool seedNotePrinted = false;
    juce::StringArray presetWarningsPrinted; // each once over the runs of a count
    juce::uint64 processorBytes = 0;         // what the processor took and touched in its prepareToPlay
    juce::uint64 processorReservedBytes = 0; // what it allocated there without touching it

    JUCE_DECLARE_NON_COPYABLE (Command)
};
} // namespace qs::cli
