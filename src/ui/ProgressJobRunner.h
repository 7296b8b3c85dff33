#pragma once

#include <QPointer>
#include <QWidget>

#include "Job.h"

// Runs a long job on a worker thread while the window thread goes on handling events. Work that
// lasts longer than kShowAfterMs gets a window-modal progress dialog ("Формирование книги… 43 %")
// whose "Отмена" asks the job to stop; until then clicks and keys are dropped, so no command starts
// over the running job. The job borrows the data module's connection: the window thread leaves the
// database alone until run() returns.
class ProgressJobRunner : public JobRunner {
public:
    static constexpr int kShowAfterMs = 500;

    explicit ProgressJobRunner(QWidget* parent) : parent_(parent) {}

    void run(const QString& text, const std::function<void(JobProgress&)>& work) override;

    // Handed to every job's progress (see JobProgress::setStepHook).
    void setStepHook(std::function<void(JobProgress&)> hook) { hook_ = std::move(hook); }

    // "Формирование книги… 43 %"
    static QString progressText(const QString& text, int percent);

private:
    QPointer<QWidget> parent_;
    std::function<void(JobProgress&)> hook_;
};
