// A host that loads the built VST3 bundle with the framework's plug-in host, plays audio through
// it, destroys the instance and unloads the module, twenty times in one process. On the way it
// checks that the plug-in's fatal-signal handlers live exactly as long as its processors and that
// the process's handlers and alternate stack are as they were before. Exits with 0 when every
// check held; a crash on the way or at exit shows in the exit status.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>

namespace
{
constexpr int cycles = 20;
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t signalCount = std::size (fatalSignals);
// The C library sets its own return path (the system's SA_RESTORER, which it does not publish)
// in every action it hands to the system; an action read back carries the flag.
constexpr int restorerFlag = 0x04000000;

struct SignalState
{
    void* handlers[signalCount] = {};
    int flags[signalCount] = {};
    stack_t stack{};

    bool operator== (const SignalState& other) const
    {
        for (size_t i = 0; i < signalCount; ++i)
            if (handlers[i] != other.handlers[i] || flags[i] != other.flags[i])
                return false;
        const auto disabled = (stack.ss_flags & SS_DISABLE) != 0;
        return disabled == ((other.stack.ss_flags & SS_DISABLE) != 0) &&
               (disabled || (stack.ss_sp == other.stack.ss_sp && stack.ss_size == other.stack.ss_size));
    }
};

SignalState currentSignalState()
{
    SignalState state;
    for (size_t i = 0; i < signalCount; ++i)
    {
        struct sigaction action
        {
        };
        sigaction (fatalSignals[i], nullptr, &action);
        state.handlers[i] = (action.sa_flags & SA_SIGINFO) != 0
                                ? reinterpret_cast<void*> (action.sa_sigaction)
                                : reinterpret_cast<void*> (action.sa_handler);
        state.flags[i] = action.sa_flags & ~restorerFlag;
    }
    sigaltstack (nullptr, &state.stack);
    return state;
}

int failures = 0;

// Handler and flags of each signal, then the alternate stack.
void printState (const char* label, const SignalState& state)
{
    std::fprintf (stderr, "  %s:", label);
    for (size_t i = 0; i < signalCount; ++i)
        std::fprintf (stderr, " %p/%x", state.handlers[i], (unsigned)state.flags[i]);
    std::fprintf (stderr, ", stack %p/%zu/%x\n", state.stack.ss_sp, state.stack.ss_size,
                  (unsigned)state.stack.ss_flags);
}

void fail (int cycle, const char* what)
{
    std::fprintf (stderr, "cycle %d: %s\n", cycle, what);
    printState ("now", currentSignalState());
    ++failures;
}

// The base address of the module while the process has it loaded, else null.
const void* loadedModuleBase (const juce::File& module)
{
    auto* handle = dlopen (module.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return nullptr;
    Dl_info info{};
    const void* base = nullptr;
    if (auto* symbol = dlsym (handle, "GetPluginFactory"); symbol != nullptr && dladdr (symbol, &info) != 0)
        base = info.dli_fbase;
    dlclose (handle);
    return base;
}

bool liesIn (const void* address, const void* moduleBase)
{
    Dl_info info{};
    return address != nullptr && dladdr (address, &info) != 0 && info.dli_fbase == moduleBase;
}

// Plays a sine through the instance; whether it came out at a fair level and finite.
bool passesAudio (juce::AudioPluginInstance& instance)
{
    instance.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double inputEnergy = 0.0, outputEnergy = 0.0;
    bool finite = true;
    for (int block = 0; block < 8; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto x = 0.25f * std::sin ((float)(block * 512 + i) * 0.05f);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
            inputEnergy += x * x;
        }
        instance.processBlock (buffer, midi);
        for (int i = 0; i < 512; ++i)
        {
            const auto y = buffer.getSample (0, i);
            finite = finite && std::isfinite (y);
            outputEnergy += y * y;
        }
    }
    instance.releaseResources();
    return finite && outputEnergy > 0.1 * inputEnergy;
}

void runCycle (int cycle, const juce::String& bundle, const juce::File& module, const SignalState& before)
{
    // The framework's shutdown at the end of the scope closes the modules its host opened.
    juce::ScopedJuceInitialiser_GUI framework;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle);
    if (found.isEmpty())
        return fail (cycle, "the bundle offers no plug-in");
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    if (instance == nullptr)
        return fail (cycle, "no instance");

    const auto* base = loadedModuleBase (module);
    const auto live = currentSignalState();
    for (const auto* handler : live.handlers)
        if (!liesIn (handler, base))
            fail (cycle, "a fatal signal has no handler of the plug-in while it lives");
    if ((live.stack.ss_flags & SS_DISABLE) != 0)
        fail (cycle, "no alternate stack while the plug-in lives");

    if (!passesAudio (*instance))
        fail (cycle, "the audio does not pass");
    instance.reset();
    if (!(currentSignalState() == before))
        fail (cycle, "the handlers are not the previous ones once the instance is gone");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s BUNDLE\n", argv[0]);
        return 2;
    }
    const juce::String bundle = juce::String::fromUTF8 (argv[1]);
    const auto modules =
        juce::File (bundle).getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");
    if (modules.size() != 1)
    {
        std::fprintf (stderr, "no single module in %s\n", argv[1]);
        return 2;
    }
    const auto module = modules[0];

    const auto before = currentSignalState();
    for (int cycle = 1; cycle <= cycles; ++cycle)
    {
        runCycle (cycle, bundle, module, before);
        if (loadedModuleBase (module) != nullptr)
            fail (cycle, "the module is still loaded");
        if (!(currentSignalState() == before))
            fail (cycle, "the handlers are not the previous ones once the module is unloaded");
    }
    if (failures > 0)
        printState ("before", before);
    std::printf ("%d cycles, %d failures\n", cycles, failures);
    return failures == 0 ? 0 : 1;
}
