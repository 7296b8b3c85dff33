/*
 * Delays a search until typing pauses: each edit restarts a single-shot timer, whose active state
 * alone marks a search as pending.
 */
#include "FilterDelay.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

FilterDelay::FilterDelay(QLineEdit* box, std::function<void()> search)
    : QObject(box), box_(box), search_(std::move(search)) {
    timer_.setSingleShot(true);
    timer_.setInterval(kPauseMs);
    connect(&timer_, &QTimer::timeout, this, [this] { search_(); });
    // textEdited ignores setText, so text set by code starts no search.
    connect(box_, &QLineEdit::textEdited, this, [this] { timer_.start(); });
    box_->installEventFilter(this);
}

void FilterDelay::runNow() {
    // Enter followed by loss of focus therefore searches once.
    if (!timer_.isActive()) return;
    timer_.stop();
    search_();
}

bool FilterDelay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_) {
        if (event->type() == QEvent::FocusOut) {
            runNow();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab)
                runNow();
        }
    }
    // The key still reaches the box, after the pending search has run.
    return QObject::eventFilter(watched, event);
}
