#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "support/TemporaryHome.h"

#if !defined(_WIN32)
#include <dlfcn.h>

namespace
{
// As in the tests: the editor benchmarks put windows on a display without a window manager, and
// Xlib's default handler would end the run on the first error that a missing manager causes.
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
#endif

int main (int argc, char** argv)
{
    const qs::test::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
#if !defined(_WIN32)
    ignoreXErrors();
#endif
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
