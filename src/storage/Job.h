#pragma once

#include <atomic>
#include <exception>
#include <functional>

#include <QString>
#include <QtGlobal>

// Thrown inside a long job once the user has cancelled it. Unwinding undoes what the job began:
// an open transaction rolls back, a workbook never reaches its file.
class JobCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// The progress and the cancel request of one long job, written by the worker and read by the window
// thread. The job runs in stages of known length; its percentage goes through them in turn.
class JobProgress {
public:
    // Stage `index` of `count` (from 0) begins; it takes `steps` steps.
    void stage(int index, int count, qint64 steps);
    // `n` more steps of the current stage done; throws JobCancelled once the job is cancelled.
    void step(qint64 n = 1) {
        done_ += n;
        if (done_ >= next_) update();
        if (cancelled_.load(std::memory_order_relaxed)) throw JobCancelled();
        if (hook_) hook_(*this);
    }
    void checkCancelled() const {
        if (cancelled()) throw JobCancelled();
    }

    int percent() const { return percent_.load(std::memory_order_relaxed); }
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    // Called on the worker after every step: lets a test hold a job at a point of its choosing.
    void setStepHook(std::function<void(JobProgress&)> hook) { hook_ = std::move(hook); }

private:
    void update();
    int index_ = 0, count_ = 1;
    qint64 steps_ = 1, done_ = 0, next_ = 0;
    std::atomic<int> percent_{0};
    std::atomic<bool> cancelled_{false};
    std::function<void(JobProgress&)> hook_;
};

// Runs long jobs: the windows' runner works on a thread of its own and shows the progress, others
// on the calling thread.
class JobRunner {
public:
    virtual ~JobRunner() = default;
    // Runs `work` to its end and returns then; rethrows on the calling thread what the work threw
    // (JobCancelled when the user cancelled it). `text` says what is being done, e.g.
    // "Формирование книги".
    virtual void run(const QString& text, const std::function<void(JobProgress&)>& work) = 0;
};

// Runs the work on the calling thread, without anything to show.
class InlineJobRunner : public JobRunner {
public:
    void run(const QString&, const std::function<void(JobProgress&)>& work) override {
        JobProgress progress;
        work(progress);
    }
};

// The runner to use when none was given.
JobRunner& inlineJobRunner();
