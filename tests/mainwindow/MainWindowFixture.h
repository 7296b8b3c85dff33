#pragma once

#include <memory>
#include <ostream>

#include <QApplication>
#include <QTimer>

#include "DataM.h"
#include "ProgramFixture.h"
#include "RegisterModel.h"
#include "RegisterView.h"
#include "StringGridModel.h"
#include "TfMain.h"

// Failures print texts as text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Stands in for a record card: remembers how the command opened it.
class RecordingCard : public IRecordCard {
public:
    struct Call {
        QObject* sender;
        int row;
        QString act;
    };
    QList<Call> calls;
    QWidget* widget() override { return nullptr; }
    void Initialize(QObject* sender, int row, const QString& act) override {
        calls.append({sender, row, act});
    }
};

// Closes every modal window that opens while it runs and remembers which ones it closed.
class ModalCloser {
public:
    ModalCloser();
    QList<QWidget*> closed;

private:
    QTimer timer_;
};

// The whole program in a temporary folder, as main() builds it, with recording dialogs.
class MainWindowTest : public ProgramTest {
protected:
    void SetUp() override;

    // An active book of 2024 and an "ip" organisation, then the start-up.
    void startWithBook();
    // Shows the main window: its first show runs the start-up steps.
    void start();

    void addOrg(const QString& type, const QString& name);
    int addKniga(int kv, const QString& type, const QString& date, const QString& summ,
                 const QString& client = {}, const QString& oper = {}, const QString& osnov = {},
                 const QString& doc = {}, int uchet = 1);
    int addAktiv(int kv, const QString& name, const QString& datePay, const QString& dateUse,
                 const QString& stoim, const QString& ostat, const QString& dolKva, const QString& sumKva,
                 int uchet = 1);
    int addTorg(int kv, const QString& date, const QString& doc, const QString& period, const QString& summ,
                int uchet = 1);

    // Cells 2.. of every row of a grid, joined by "|".
    static QStringList rows(const QAbstractItemModel& m);
    static QStringList totals(const QAbstractItemModel& m);
    // Makes row `row` of a register grid the current one, as a click on it would.
    static void selectRow(RegisterView* v, int row);

    TfMain* main = nullptr;
    int book = 0;
};
