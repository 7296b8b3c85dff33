#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

// Remembers the window that each key was pressed in. A window acting on the release of a key asks
// here first: a key pressed in another window (Esc that closed a card, Enter that answered a
// message box) comes up in whichever window is in front by then, and must not act there again.
// It also makes Enter on a focused push or tool button press it, as Space does, in every window:
// the cards take no key for a save, and buttons outside dialogs would ignore Enter.
class KeyOrigin : public QObject {
public:
    // True when `release` ends a press that went to a widget of `window`.
    static bool pressedIn(const QKeyEvent* release, const QWidget* window);
    // Starts watching the application's key presses; the program calls it when it starts, windows
    // acting on releases when they are made.
    static void watch();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    using QObject::QObject;
    static KeyOrigin* instance();
    QHash<int, QPointer<QWidget>> pressWindow_;
};
