#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/TemporaryHome.h"

#include <dlfcn.h>

namespace
{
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
    const qs::test::TemporaryHome home;

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ignoreXErrors();
        result = RUN_ALL_TESTS();
    }
    return result;
}
