#include "ProgressJobRunner.h"

#include <memory>

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

QString ProgressJobRunner::progressText(const QString& text, int percent) {
    return text + QStringLiteral("… %1 %").arg(percent);
}

void ProgressJobRunner::run(const QString& text, const std::function<void(JobProgress&)>& work) {
    JobProgress progress;
    progress.setStepHook(hook_);
    std::exception_ptr error;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(progress);
        } catch (...) {
            error = std::current_exception();
        }
    }));

    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    worker->start();
    showTimer.start(kShowAfterMs);
    // A short job is over before anyone notices: keep the clicks and keys for after it.
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!worker->isFinished()) {
        QProgressDialog dialog(progressText(text, progress.percent()), QStringLiteral("Отмена"), 0, 100,
                               parent_);
        dialog.setWindowTitle(QStringLiteral("Бухтон"));
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.setMinimumDuration(0);
        dialog.setValue(progress.percent());
        QObject::connect(&dialog, &QProgressDialog::canceled, [&] {
            progress.cancel();
            dialog.setLabelText(text + QStringLiteral("… отмена"));
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (progress.cancelled()) return;
            dialog.setValue(progress.percent());
            dialog.setLabelText(progressText(text, progress.percent()));
        });
        poll.start(100);
        dialog.show();
        if (!worker->isFinished()) loop.exec();
        poll.stop();
        dialog.hide();
    }
    worker->wait();
    if (error) std::rethrow_exception(error);
}
