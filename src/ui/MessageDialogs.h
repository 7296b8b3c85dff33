#pragma once

#include "Dialogs.h"

class QWidget;

#include <QMessageBox>

// The real dialog service: a message box with OK, a Yes/No question with No as the default, and the
// same with Cancel, which Esc also chooses.
class MessageDialogs : public Dialogs {
public:
    void showMessage(const QString& text) override;
    bool confirm(const QString& text) override;
    bool offer(const QString& text, const QString& action) override;
    Answer ask(const QString& text) override;
};

// The icon of a message: the start-up's requests to create the book or the organisation inform;
// every other message reports something refused or failed and warns.
QMessageBox::Icon messageIcon(const QString& text);
