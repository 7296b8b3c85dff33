#include "TfMain.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>

#include "DataM.h"
#include "Dialogs.h"

TfMain::TfMain(AppContext& ctx, Windows& w, QWidget* parent) : QMainWindow(parent), ctx_(ctx), w_(w) {
    FormCreate();
}

void TfMain::FormCreate() {
    setWindowTitle(QStringLiteral("Бухтон"));
    resize(739, 524);
    QDir().mkpath(ctx_.filesDir());
    auto* label1 = new QLabel(QStringLiteral("   Активная книга: "), this);
    lblActiveBook = new QLabel(QStringLiteral("---"), this);
    statusBar()->addWidget(label1);
    statusBar()->addWidget(lblActiveBook);
}

void TfMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfMain::FormShow() {
    TDM& dm = *w_.dm;
    dm.disconnect();
    const QString file = ctx_.dbDir() + QStringLiteral("bukhton.db");
    try {
        if (!QFile::exists(file)) dm.createDB(ctx_.dbDir(), QStringLiteral("bukhton.db"));
        dm.connect(file);
        dm.CreateFunc();
    } catch (const std::exception&) {
        dm.disconnect();
        ctx_.dialogs->showMessage(QStringLiteral("База данных не доступна.\r\nУкажите путь к ней в настройках."));
        acBookOpenExecute();
    }
    idYEAR_ = dm.getActiveYearID();
    setWindowTitle(QStringLiteral("Бухтон | ") + dm.getOrgName());
    if (w_.update && w_.update->needUpdate()) {
        try {
            w_.update->showModal();
        } catch (...) {
        }
    }
    setActiveBookLabel();
}

void TfMain::setActiveBookLabel() { lblActiveBook->setText(w_.dm->getActiveYearName()); }

void TfMain::acBookOpenExecute() { w_.sprav->open(TSpravType::stBook, this); }

void TfMain::acOrgOpenExecute() { w_.org->showModal(); }

void TfMain::closeEvent(QCloseEvent* e) {
    w_.dm->FreeFunc();
    w_.dm->disconnect();
    QMainWindow::closeEvent(e);
}
