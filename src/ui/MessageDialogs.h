#pragma once

#include "Dialogs.h"

class QWidget;

// The real dialog service: a message box with OK, a Yes/No question with No as the default.
class MessageDialogs : public Dialogs {
public:
    void showMessage(const QString& text) override;
    bool confirm(const QString& text) override;
};
