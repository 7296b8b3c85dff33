#include "Job.h"

#include <algorithm>

void JobProgress::stage(int index, int count, qint64 steps) {
    index_ = std::clamp(index, 0, std::max(count, 1) - 1);
    count_ = std::max(count, 1);
    steps_ = std::max<qint64>(steps, 1);
    done_ = 0;
    next_ = 0;
    update();
    checkCancelled();
}

void JobProgress::update() {
    const qint64 within = std::min(done_, steps_) * 100 / steps_;
    percent_.store(int((index_ * 100 + within) / count_), std::memory_order_relaxed);
    // The percentage is recomputed once per hundredth of the stage, not on every step.
    next_ = done_ + std::max<qint64>(steps_ / 100, 1);
}

JobRunner& inlineJobRunner() {
    static InlineJobRunner runner;
    return runner;
}
