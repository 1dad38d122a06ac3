#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include "support/TemporaryHome.h"

#include <dlfcn.h>
#endif

namespace
{
// Whether a name matches one of the patterns ('*' any run, '?' any one character) of a
// ':'-separated list.
bool matchesAny (const std::string& name, const std::string& patterns)
{
    for (const auto& pattern : juce::StringArray::fromTokens (juce::String (patterns), ":", ""))
        if (juce::String (name).matchesWildcard (pattern, false))
            return true;
    return false;
}

// "--test-folders=a,b" keeps the tests whose source lies in tests/a or tests/b, so that one
// Windows test program can run as one process per group (and a sanitizer build a few groups);
// "." names the files of tests/ itself.
// A filter given on the command line still holds: the tests kept are those of the folders that
// it selects.
void keepTestsOfFolders (int argc, char** argv)
{
    constexpr const char* flag = "--test-folders=";
    std::string folders;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], flag, std::strlen (flag)) == 0)
            folders = argv[i] + std::strlen (flag);
    if (folders.empty())
        return;

    const auto inFolders = [&folders] (const char* path)
    {
        const auto file = std::filesystem::path (path).generic_string();
        for (std::size_t start = 0; start <= folders.size();)
        {
            const auto end = std::min (folders.find (',', start), folders.size());
            const auto folder = folders.substr (start, end - start);
            if (folder == "." ? std::filesystem::path (file).parent_path().filename() == "tests"
                              : file.find ("/tests/" + folder + "/") != std::string::npos)
                return true;
            start = end + 1;
        }
        return false;
    };

    const std::string given = GTEST_FLAG_GET (filter);
    const auto dash = given.find ('-');
    const auto selected = dash == 0 ? std::string ("*") : given.substr (0, dash);
    const auto excluded = dash == std::string::npos ? std::string() : given.substr (dash + 1);

    // Whole suites where they can be, single tests otherwise.
    std::string filter;
    const auto add = [&filter] (const std::string& pattern)
    { filter += (filter.empty() ? "" : ":") + pattern; };
    const auto* unitTest = ::testing::UnitTest::GetInstance();
    for (int s = 0; s < unitTest->total_test_suite_count(); ++s)
    {
        const auto* suite = unitTest->GetTestSuite (s);
        std::vector<std::string> kept;
        for (int t = 0; t < suite->total_test_count(); ++t)
        {
            const auto name = std::string (suite->name()) + "." + suite->GetTestInfo (t)->name();
            if (inFolders (suite->GetTestInfo (t)->file()) && matchesAny (name, selected))
                kept.push_back (name);
        }
        if (!kept.empty() && kept.size() == static_cast<std::size_t> (suite->total_test_count()))
            add (std::string (suite->name()) + ".*");
        else
            for (const auto& name : kept)
                add (name);
    }
    // The tests a negative filter of the command line names stay out.
    GTEST_FLAG_SET (filter, filter.empty() ? "-*" : excluded.empty() ? filter : filter + "-" + excluded);
}

#if !defined(_WIN32)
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
#endif
} // namespace

int main (int argc, char** argv)
{
#if defined(_WIN32)
    // Every run gets a Wine prefix of its own, and with it fresh user folders.
    ::testing::InitGoogleTest (&argc, argv);
    keepTestsOfFolders (argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
#else
    const qs::test::TemporaryHome home;

    ::testing::InitGoogleTest (&argc, argv);
    keepTestsOfFolders (argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ignoreXErrors();
        result = RUN_ALL_TESTS();
    }
    return result;
#endif
}
