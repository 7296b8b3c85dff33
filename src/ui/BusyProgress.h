#pragma once

#include <functional>

#include <QString>

class QWidget;

// Runs `work` on the window thread under a modal progress dialog showing `label`, which appears once
// the work has lasted half a second. `work` calls the tick it is given now and then: the windows are
// then repainted, but take no input until the work ends.
void runWithProgress(QWidget* parent, const QString& label,
                     const std::function<void(const std::function<void()>& tick)>& work);
