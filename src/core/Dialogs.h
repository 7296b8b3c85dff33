#pragma once

#include <QString>

// Every message box and confirmation of the program goes through this service, so that tests can
// record the texts and answer confirmations from a script instead of blocking on a real dialog.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message with one OK button.
    virtual void showMessage(const QString& text) = 0;
    // A Yes/No question with No as the default; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    // A report with OK and one more button named `action`; true when the user chose the action.
    virtual bool offer(const QString& text, const QString& action) = 0;
    enum class Answer { Yes, No, Cancel };
    // A Yes/No question that can also be called off: Cancel for "Отмена" and for Esc. No is the default.
    virtual Answer ask(const QString& text) = 0;
};
