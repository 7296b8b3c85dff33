#pragma once

#include <functional>
#include <memory>

#include <QStringList>
#include <QTemporaryDir>

#include "AppContext.h"
#include "DataM.h"
#include "Dialogs.h"
#include "Shell.h"

// Records every message and answers confirmations from a script (Yes when the script is empty
// unless `defaultAnswer` says otherwise). No test ever blocks on a real dialog.
class RecordingDialogs : public Dialogs {
public:
    QStringList messages;
    QStringList questions;
    QList<bool> answers;
    // The reports offering an action ("text|action"), and whether the action is chosen.
    QStringList offers;
    bool takeOffer = false;
    bool defaultAnswer = false;
    // The answers to ask(), first to last; when none is left ask() answers as confirm() does.
    QList<Dialogs::Answer> choices;
    // Runs inside showMessage/confirm, e.g. to check the state while the box would be open.
    std::function<void(const QString&)> onShow;

    void showMessage(const QString& text) override;
    bool confirm(const QString& text) override;
    bool offer(const QString& text, const QString& action) override;
    Answer ask(const QString& text) override;
    void reset() {
        messages.clear();
        questions.clear();
        offers.clear();
        answers.clear();
        choices.clear();
    }
};

// Records what the program asked the system to open.
class RecordingShell : public Shell {
public:
    QStringList opened;
    bool succeed = true;
    // Whether the desktop has an application for a file to open.
    bool hasHandler = true;
    bool open(const QString& target, QString* error) override;
    bool canOpen(const QString&) override { return hasHandler; }
};

// A program folder in a temporary directory with a created, connected database.
class TestProgram {
public:
    TestProgram();
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    RecordingShell shell;
    AppContext ctx;
    std::unique_ptr<TDM> dm;

    QString dbPath() const { return ctx.folder.db() + QStringLiteral("bukhton.db"); }
    // Runs SQL on the connection; throws on error.
    void exec(const QString& sql);
    // The first column of the first row of a query, as text.
    QString scalar(const QString& sql);
    // Adds a book and returns its ID.
    int addBook(int year, bool active, const QString& name = QStringLiteral("КУДИР УСН"));
    void addOrg(const QString& type, const QString& name, const QString& inn = QString(),
                const QString& kpp = QString(), const QString& bank = QString());
    int addKniga(int yearId, int kv, const QString& type, const QString& date, const QString& summ,
                 const QString& client = QString(), const QString& oper = QString(),
                 const QString& osnov = QString(), const QString& docNum = QString(), int uchet = 1);
};

QString fixturePath(const QString& name);

// Values of a produced workbook read back with openpyxl: "sheet!A1=value" for every filled cell.
QStringList workbookCells(const QString& path);
