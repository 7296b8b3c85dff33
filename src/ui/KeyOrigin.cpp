#include "KeyOrigin.h"

#include <QCoreApplication>
#include <QKeyEvent>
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
    return pressed && pressed == window->window();
}

bool KeyOrigin::eventFilter(QObject* watched, QEvent* e) {
    // A press that nobody accepts travels up to the parents; they are in the same window.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType())
        pressWindow_.insert(static_cast<QKeyEvent*>(e)->key(), static_cast<QWidget*>(watched)->window());
    return false;
}
