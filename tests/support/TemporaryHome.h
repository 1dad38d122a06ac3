#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace qs::test
{
#if defined(_WIN32)
// Every Windows test run has a Wine prefix of its own, and with it fresh user folders.
class TemporaryHome
{
public:
    TemporaryHome() {} // user-provided: a scoped instance is not an unused variable
    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;
};
#else
// Points HOME at a fresh folder under the temporary folder while it lives, so that the settings,
// formulas and presets of the user who runs the tests or benchmarks are never read or written. A
// child process (a death test) runs in the folder of the run that started it.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        const char* inherited = std::getenv ("TORMIVEX2_TEST_HOME");
        owned = inherited == nullptr;
        if (owned)
        {
            const auto base =
                std::filesystem::temp_directory_path() / ("tormivex2-tests-" + std::to_string (getpid()));
            std::filesystem::create_directories (base);
            folder = base.string();
        }
        else
        {
            folder = inherited;
        }
        setenv ("TORMIVEX2_TEST_HOME", folder.c_str(), 1);
        setenv ("HOME", folder.c_str(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DATA_HOME");
    }

    ~TemporaryHome()
    {
        std::error_code ignored;
        if (owned)
            std::filesystem::remove_all (folder, ignored);
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    std::string folder;
    bool owned = true;
};
#endif

#if !defined(_WIN32)
// Points HOME at the given folder while it lives (a test that needs a home folder in a known
// state), then back at the one before.
class ScopedHome
{
public:
    explicit ScopedHome (const std::string& folder)
    {
        const char* current = std::getenv ("HOME");
        hadHome = current != nullptr;
        if (hadHome)
            previous = current;
        setenv ("HOME", folder.c_str(), 1);
    }

    ~ScopedHome()
    {
        if (hadHome)
            setenv ("HOME", previous.c_str(), 1);
        else
            unsetenv ("HOME");
    }

    ScopedHome (const ScopedHome&) = delete;
    ScopedHome& operator= (const ScopedHome&) = delete;

private:
    std::string previous;
    bool hadHome = false;
};
#endif
} // namespace qs::test
