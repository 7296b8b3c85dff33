#include "BusyProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

void runWithProgress(QWidget* parent, const QString& label,
                     const std::function<void(const std::function<void()>& tick)>& work) {
    QProgressDialog dialog(label, QString(), 0, 0, parent);
    dialog.setObjectName(QStringLiteral("progressDialog"));
    dialog.setWindowTitle(QStringLiteral("Бухтон"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(500);
    dialog.setAutoClose(false);
    // The dialog's own timer shows it after the minimum duration; the ticks let that timer run.
    dialog.setValue(0);
    work([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}
