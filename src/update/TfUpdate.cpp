#include "TfUpdate.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "DataM.h"
#include "Dialogs.h"
#include "Functions.h"
#include "InstallerDownload.h"
#include "InstallerSignature.h"
#include "Shell.h"
#include "ToolIcons.h"
#include "UpdateCheck.h"
#include "UpdateInfo.h"

namespace {

const QString kStartFailed = QStringLiteral("Не удалось запустить обновление.\r\n");

QLabel* colouredLabel(const QString& text, const char* colour, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    return label;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The one command that installs a package file; the path is quoted for the shell.
QString installCommand(const QString& package) {
    QString quoted = package;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QStringLiteral("sudo apt install '%1'").arg(quoted);
}

} // namespace

TfUpdate::TfUpdate(AppContext& ctx, QWidget* parent)
    : QDialog(parent), InstallerKey(installerPublicKey()), ctx_(ctx) {
    setWindowTitle(QStringLiteral("Проверка обновления"));
    setFixedSize(421, 279);

    lblVersion = new QLabel(QStringLiteral("Текущая версия "), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblLastVer = new QLabel(QStringLiteral("Актуальная версия "), this);
    lblLastVer->setObjectName(QStringLiteral("lblLastVer"));
    // The version comes from the server: shown as text, never as markup, and clipped to the window.
    lblLastVer->setTextFormat(Qt::PlainText);
    lblLastVer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblNewYes = colouredLabel(QStringLiteral("Доступна новая версия программы!"), "red",
                              QStringLiteral("lblNewYes"), this);
    lblNewNo = colouredLabel(QStringLiteral("Вы используете актуальную версию."), "blue",
                             QStringLiteral("lblNewNo"), this);
    lblCheckFailed = colouredLabel(checkFailedText(), "red", QStringLiteral("lblCheckFailed"), this);
    lblCheckFailed->setWordWrap(true);
    lblNewYes->hide();
    lblNewNo->hide();
    lblCheckFailed->hide();
    btnDownload = button(QStringLiteral("Скачать обновление"), QStringLiteral("btnDownload"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    LabelGlobalSpeed = new QLabel(ProgressBar1);
    LabelGlobalSpeed->setObjectName(QStringLiteral("LabelGlobalSpeed"));
    LabelGlobalSpeed->setAlignment(Qt::AlignCenter);
    auto* onBar = new QHBoxLayout(ProgressBar1);
    onBar->setContentsMargins(0, 0, 0, 0);
    onBar->addWidget(LabelGlobalSpeed);
    // The cross is drawn, not written: not every system has a font with the character "❌".
    btnCancelDownload = button(QString(), QStringLiteral("btnCancelDownload"), this);
    btnCancelDownload->setIcon(toolIcon(ToolIcon::Delete));
    btnCancelDownload->setIconSize(QSize(14, 14));
    btnCancelDownload->setToolTip(QStringLiteral("Прервать загрузку"));
    btnCancelDownload->setEnabled(false);
    btnCancelDownload->setFixedWidth(32);
    btnClose = button(QStringLiteral("Закрыть"), QStringLiteral("btnClose"), this);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(lblVersion, 0, 0);
    top->addWidget(lblLastVer, 1, 0);
    // The verdicts share one place; only one of them is ever visible.
    top->addWidget(lblNewYes, 2, 0);
    top->addWidget(lblNewNo, 2, 0);
    top->addWidget(lblCheckFailed, 2, 0);
    top->addWidget(btnDownload, 0, 1, 3, 1, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(top);
    layout->addWidget(Memo1, 1);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(ProgressBar1, 1);
    progressRow->addWidget(btnCancelDownload);
    layout->addLayout(progressRow);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    connect(btnDownload, &QPushButton::clicked, this, &TfUpdate::btnDownloadClick);
    connect(btnCancelDownload, &QPushButton::clicked, this, &TfUpdate::btnCancelDownloadClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    FormCreate();
}

TfUpdate::~TfUpdate() {
    // A request still on its way is cancelled without an answer.
    closing_ = true;
    delete checkScope_;
}

void TfUpdate::FormCreate() {
    FClient = new InstallerDownload(ctx_.updateTimeoutMs, ctx_.installerMaxBytes, ctx_.downloadStallMs, this);
    connect(FClient, &InstallerDownload::progress, this, &TfUpdate::ReceiveDataEvent);
    connect(FClient, &InstallerDownload::ended, this, &TfUpdate::DoEndDownload);

    downloaded_ = false;
    NeedUpdate = false;
    lblNewNo->show();
    LastVersion = QStringLiteral("0");
    btnDownload->hide();

    NowVersion = getAppVersion();
    lblVersion->setText(QStringLiteral("Текущая версия: ") + NowVersion);
    requestCheck();
}

// The answer comes later, from the event loop: nothing waits for the network.
void TfUpdate::requestCheck() {
    delete checkScope_; // a question still on its way is not answered
    checked_ = false;
    checkScope_ = new QObject(this);
    UpdateCheck(ctx_.updateBaseUrl, ctx_.updateTimeoutMs)
        .requestUpdateInfo(checkScope_, [this](const QString& text) { CheckEnded(text); });
}

void TfUpdate::checkAgain() {
    if (downloadRunning()) return;
    Memo1->setPlainText(QStringLiteral("Запрос к серверу обновлений…"));
    lblNewYes->hide();
    lblNewNo->hide();
    lblCheckFailed->hide();
    btnDownload->hide();
    requestCheck();
}

void TfUpdate::CheckEnded(const QString& text) {
    if (closing_) return;
    const UpdateInfo info = UpdateInfo::parse(text, NowVersion);
    Memo1->setPlainText(info.memo);
    LastVersion = info.lastVersion;
    NeedUpdate = info.needUpdate;
    CheckFailed = info.failed;
    lblNewYes->setVisible(NeedUpdate);
    lblNewNo->setVisible(!NeedUpdate && !CheckFailed);
    lblCheckFailed->setVisible(CheckFailed);
    btnDownload->setVisible(NeedUpdate);
    // Opened from the about window before the answer came: it shows the answer now.
    if (isVisible()) FormShow();
    checked_ = true;
    const std::vector<std::function<void()>> waiting = std::move(whenChecked_);
    whenChecked_.clear();
    for (const auto& f : waiting)
        f();
}

void TfUpdate::whenChecked(std::function<void()> f) {
    if (checked_)
        f();
    else
        whenChecked_.push_back(std::move(f));
}

void TfUpdate::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TfUpdate::FormShow() {
    lblLastVer->setText(QStringLiteral("Актуальная версия: ") +
                        (CheckFailed ? QStringLiteral("неизвестна") : LastVersion));
}

bool TfUpdate::downloadRunning() const {
    return FClient->running();
}

void TfUpdate::btnDownloadClick() {
    btnDownload->setEnabled(false);
    btnClose->setEnabled(false);
    StartDownload();
}

void TfUpdate::StartDownload() {
    downloaded_ = false;
    ProgramFolder::makePrivateFolder(ctx_.folder.update());
    // An installed program downloads a package, signed like the installer; it is never run.
    LFileName = ctx_.folder.update() + (ctx_.folder.installed() ? QStringLiteral("bukhton-update.signed")
                                                                : QStringLiteral("Bukhton_Setup.exe"));
    const QString inn = dm_ ? dm_->getOrgINN() : QString();
    const QString url = installerUrl(ctx_.updateBaseUrl, LastVersion, inn);

    QString error;
    qint64 length = -1;
    if (FClient->head(url, &length, &error)) {
        ProgressBar1->setMinimum(0);
        ProgressBar1->setMaximum(static_cast<int>(qBound<qint64>(0, length, qint64(INT_MAX))));
        ProgressBar1->setValue(0);
        LabelGlobalSpeed->clear();
        FClient->start(url, LFileName, &error);
    }
    if (!error.isEmpty()) ctx_.dialogs->showMessage(error);

    const bool running = FClient->running();
    btnCancelDownload->setEnabled(running);
    btnDownload->setEnabled(!running);
    if (!running) btnClose->setEnabled(true);
}

void TfUpdate::ReceiveDataEvent(qint64 readCount, qint64 contentLength) {
    ProgressBar1->setValue(static_cast<int>(qMin<qint64>(readCount, qint64(INT_MAX))));
    LabelGlobalSpeed->setText(progressText(contentLength, readCount, FClient->elapsedMs()));
}

void TfUpdate::DoEndDownload(bool completed) {
    downloaded_ = completed;
    LabelGlobalSpeed->setText(completed ? QStringLiteral("файл загружен")
                                        : QStringLiteral("загрузка прервана"));
    btnCancelDownload->setEnabled(false);
    btnDownload->setEnabled(true);
    btnClose->setEnabled(true);
    if (!completed) {
        if (!FClient->failure().isEmpty()) ctx_.dialogs->showMessage(FClient->failure());
        return;
    }
    // A window already closed with Esc during the transfer is closed again, which starts the installer.
    if (isVisible())
        close();
    else
        FormClose();
}

void TfUpdate::btnCancelDownloadClick() {
    btnCancelDownload->setEnabled(false);
    btnClose->setEnabled(true);
    FClient->cancel();
    downloaded_ = false;
}

void TfUpdate::done(int r) {
    QDialog::done(r);
    FormClose();
}

void TfUpdate::FormClose() {
    if (!downloaded_) return;
    downloaded_ = false;
    // The signature first: a file that fails it is gone before any question is asked.
    QString version;
    if (!verified(&version)) return;
    if (ctx_.folder.installed()) return handToSystem(version);
    // A download may complete while the user works in a card that the window closed with Esc left
    // them to; ending then would lose what they typed.
    if (cardOpen_ && cardOpen_() &&
        !ctx_.dialogs->confirm(
            QStringLiteral("Обновление загружено. Чтобы его установить, программа закроется, "
                           "и несохранённые изменения в открытой карточке пропадут.\r\n"
                           "Закрыть программу и установить обновление сейчас?")))
        return;
    if (startInstaller()) endProgram();
}

void TfUpdate::link(TDM* dm, std::function<bool()> cardOpen) {
    dm_ = dm;
    cardOpen_ = std::move(cardOpen);
}

// Only a file signed by the publisher is used; anything else is removed at once so it cannot be run
// later by hand either.
bool TfUpdate::verified(QString* version) {
    QString reason;
    if (verifyInstaller(LFileName, InstallerKey, NowVersion, &reason, version)) return true;
    if (QFile::exists(LFileName)) {
        if (QFile::remove(LFileName))
            reason += QStringLiteral(" Файл удалён.");
        else
            reason += QStringLiteral(" Удалите файл ") + QDir::toNativeSeparators(LFileName);
    }
    ctx_.dialogs->showMessage(kStartFailed + reason);
    return false;
}

// Returns false when the program should go on.
bool TfUpdate::startInstaller() {
    QString error;
    if (!ctx_.shell->open(LFileName, &error)) ctx_.dialogs->showMessage(kStartFailed + error);
    return true;
}

// An installed program is updated by the system: the verified package goes to the desktop's package
// installer, or the user is given the command that installs it. The program keeps running.
void TfUpdate::handToSystem(const QString& version) {
    const QString package = ctx_.folder.update() + QStringLiteral("bukhton_%1_amd64.deb").arg(version);
    QString reason;
    const bool written = writeSignedContent(LFileName, package, &reason);
    QFile::remove(LFileName);
    if (!written) return ctx_.dialogs->showMessage(kStartFailed + reason);
    if (ctx_.shell->canOpen(package) && ctx_.shell->open(package)) {
        ctx_.dialogs->showMessage(
            QStringLiteral("Обновление до версии %1 загружено и проверено и открыто в программе установки "
                           "пакетов. Когда установка закончится, перезапустите Бухтон.")
                .arg(version));
        return;
    }
    ctx_.dialogs->showMessage(
        QStringLiteral("Обновление до версии %1 загружено и проверено. Чтобы установить его, выполните "
                       "в терминале команду:\r\n\r\n%2\r\n\r\nи перезапустите Бухтон.")
            .arg(version, installCommand(package)));
}

void TfUpdate::endProgram() {
    emit endingProgram();
    // The window may have been opened from the main window's first show, before the main loop runs,
    // and quit() does nothing outside it: keep asking until the loop is there to end.
    auto* quitter = new QTimer(this);
    connect(quitter, &QTimer::timeout, qApp, &QCoreApplication::quit);
    quitter->start(100);
}
