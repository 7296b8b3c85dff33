/*
 * Runs one job to its end on a worker thread and returns only then, while a local event loop keeps
 * the window thread repainting. Both threads share one JobProgress: the window thread reads the
 * percentage from it and passes the user's cancel request through it, which the job itself has to
 * notice. An exception from the job is carried back and thrown to the caller.
 */
#include "ProgressJobRunner.h"

#include <limits>
#include <memory>

#include <QApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

QString ProgressJobRunner::progressText(const QString& text, int percent) {
    return text + QStringLiteral("… %1 %").arg(percent);
}

namespace {

// Drops the user's clicks and keys while a job runs without its dialog yet, so that no command
// starts over the running job; the dialog, once shown, is window-modal and does the same.
class InputBlocker : public QObject {
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }
    bool active = true;

protected:
    // Returning true drops the event for whichever object it was meant for; paints, timers and the
    // rest pass.
    bool eventFilter(QObject*, QEvent* e) override {
        if (!active) return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void ProgressJobRunner::run(const QString& text, const std::function<void(JobProgress&)>& work) {
    JobProgress progress;
    progress.setStepHook(hook_);
    std::exception_ptr error;
    // The lambda uses locals of run() by reference, which holds only because run() waits for the
    // thread before leaving.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(progress);
        } catch (...) {
            // An exception escaping the thread's function would end the program. It is stored here
            // and read only after wait().
            error = std::current_exception();
        }
    }));

    QProgressDialog dialog(progressText(text, 0), QStringLiteral("Отмена"), 0, 100, parent_);
    dialog.setWindowTitle(QStringLiteral("Бухтон"));
    // The label says the percentage already; the bar shows it once more otherwise.
    auto* bar = new QProgressBar(&dialog);
    bar->setTextVisible(false);
    dialog.setBar(bar);
    dialog.setWindowModality(Qt::WindowModal);
    // Otherwise reaching 100 % would reset and hide the dialog while the job may still be
    // finishing.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // Shown by the timer below and by nothing else.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.hide();
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] {
        progress.cancel();
        dialog.setLabelText(text + QStringLiteral("… отмена"));
    });
    const auto showProgress = [&] {
        if (progress.cancelled()) return;
        dialog.setValue(progress.percent());
        dialog.setLabelText(progressText(text, progress.percent()));
    };
    InputBlocker blocker;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, showProgress);
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, [&] {
        // The job may be over with its finished signal still queued; the dialog would then flash
        // up for nothing.
        if (worker->isFinished()) return;
        showProgress();
        // The blocker filters the whole application, so left active it would swallow clicks on the
        // dialog's own button too.
        blocker.active = false;
        dialog.show();
        poll.start(100);
    });

    QEventLoop loop;
    // The signal comes from the worker thread and is therefore queued: even a job that ends before
    // exec() starts still ends the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    showTimer.start(kShowAfterMs);
    loop.exec();
    // The finished signal is sent shortly before the thread has really ended.
    worker->wait();
    poll.stop();
    dialog.hide();
    if (error) std::rethrow_exception(error);
}
