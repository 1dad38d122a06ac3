#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// Every test run gets a fresh home folder, so that settings, formulas and presets of the user who
// runs the tests are never read or written.
std::string makeTemporaryHome()
{
    auto base = std::filesystem::temp_directory_path() / ("tormivex2-tests-" + std::to_string (getpid()));
    std::filesystem::create_directories (base);
    return base.string();
}

// The standalone program ignores X errors as JUCE sets it up to; a test binary is no standalone
// program, so Xlib's default handler would end the run on the first error of a window manager
// that isn't there (xvfb-run starts none).
void ignoreXErrors()
{
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY);
    if (x11 == nullptr)
        return;
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
        setHandler ([] (void*, void*) { return 0; });
}
} // namespace

int main (int argc, char** argv)
{
    // A death test's child process runs in the home folder of the run that started it.
    const char* inherited = std::getenv ("TORMIVEX2_TEST_HOME");
    const bool ownsHome = inherited == nullptr;
    const auto home = ownsHome ? makeTemporaryHome() : std::string (inherited);
    setenv ("TORMIVEX2_TEST_HOME", home.c_str(), 1);
    setenv ("HOME", home.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ignoreXErrors();
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    if (ownsHome)
        std::filesystem::remove_all (home, ignored);
    return result;
}
