/*
 * Constructs a processor and checks the name it reports to hosts.
 */
#include <gtest/gtest.h>

#include "processor/QsEffectAudioProcessor.h"

TEST (Processor, ReportsItsName)
{
    QsEffectAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "tormivex2");
}
