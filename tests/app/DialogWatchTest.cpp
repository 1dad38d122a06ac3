/*
 * Calls the watch's timer callback by hand, so 4 seconds pass without waiting: after 199 ticks of
 * 20 ms it still counts as active, after the 200th no longer.
 */
#include "app/DialogWatch.h"

#include <gtest/gtest.h>

TEST (DialogWatch, FindsNoDialogAndEndsItselfAfterFourSeconds)
{
    const auto before = qs::core::DialogWatch::getNumActive();
    auto* watch = new qs::core::DialogWatch();
    EXPECT_TRUE (watch->isTimerRunning());
    EXPECT_EQ (watch->getTimerInterval(), 20);

    for (int tick = 1; tick < 200; ++tick)
        watch->timerCallback();
    EXPECT_EQ (qs::core::DialogWatch::getNumActive(), before + 1);

    watch->timerCallback(); // the 200th tick: 4000 ms spent looking
    EXPECT_EQ (qs::core::DialogWatch::getNumActive(), before);
}
