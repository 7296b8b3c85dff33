/*
 * An application-wide event filter notes, for each key code, the top-level window of its latest
 * press, and pressedIn() compares that note with the window asking about a release. The filter is
 * made on first use, so presses before that are unknown. It also turns Enter on a focused button
 * into a click.
 */
#include "KeyOrigin.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

KeyOrigin* KeyOrigin::instance() {
    static QPointer<KeyOrigin> origin;
    if (!origin) {
        origin = new KeyOrigin(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(origin);
    }
    return origin;
}

void KeyOrigin::watch() {
    instance();
}

bool KeyOrigin::pressedIn(const QKeyEvent* release, const QWidget* window) {
    const QWidget* pressed = instance()->pressWindow_.value(release->key());
    // A window destroyed since the press leaves a null QPointer, so the answer is false, as for a
    // key never noted.
    return pressed && pressed == window->window();
}

namespace {

bool pressesButton(QObject* watched, const QKeyEvent* k) {
    // Keypad Enter carries KeypadModifier, hence the mask; repeats are refused so that a held key
    // clicks once.
    if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) ||
        (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || k->isAutoRepeat())
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))) return false;
    if (!button->hasFocus() || !button->isEnabled()) return false;
    button->click();
    return true;
}

} // namespace

bool KeyOrigin::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // A press that nobody accepts travels up to the parents; they are in the same window.
    auto* k = static_cast<QKeyEvent*>(e);
    // Noted before the click below, whose handler may run a whole modal window before it returns.
    pressWindow_.insert(k->key(), static_cast<QWidget*>(watched)->window());
    return pressesButton(watched, k);
}
