#include <gtest/gtest.h>

#include "Job.h"

// The percentage runs through the stages in turn, never past the end of a stage that takes more
// steps than it announced; a cancel stops the job at its next step or stage.
TEST(JobProgress, PercentGoesThroughTheStagesAndCancelStopsTheNextStep) {
    JobProgress p;
    p.stage(0, 4, 200);
    EXPECT_EQ(p.percent(), 0);
    p.step(100);
    EXPECT_EQ(p.percent(), 12);
    p.step(300);
    EXPECT_EQ(p.percent(), 25);
    p.stage(3, 4, 0);
    EXPECT_EQ(p.percent(), 75);
    p.step();
    EXPECT_EQ(p.percent(), 100);
    for (int i = 0; i < 999; ++i)
        p.step(); // a large stage recomputes the figure once per hundredth
    p.stage(1, 2, 1000);
    for (int i = 0; i < 500; ++i)
        p.step();
    EXPECT_EQ(p.percent(), 75);

    p.cancel();
    EXPECT_THROW(p.step(), JobCancelled);
    EXPECT_THROW(p.stage(0, 1, 10), JobCancelled);
    EXPECT_THROW(p.checkCancelled(), JobCancelled);
}
