#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

class QLineEdit;

// Runs a filter box's search once typing pauses: every edit restarts a short single-shot timer, so a
// word typed quickly is searched once. Enter, or the focus leaving the box, runs a waiting search at once.
class FilterDelay : public QObject {
public:
    static constexpr int kPauseMs = 250;

    FilterDelay(QLineEdit* box, std::function<void()> search);

    // A search is waiting for the pause.
    bool pending() const { return timer_.isActive(); }
    // Runs the waiting search now; nothing when none waits.
    void runNow();
    // Forgets the waiting search (the box was cleared, or the list reloaded with its text).
    void cancel() { timer_.stop(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box_;
    std::function<void()> search_;
    QTimer timer_;
};
