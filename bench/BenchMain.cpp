#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "support/TemporaryHome.h"

int main (int argc, char** argv)
{
    const qs::test::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
