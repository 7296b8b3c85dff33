#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"

class InstallerDownload;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TDM;

// The update window: shows the start-up version check and downloads, verifies and starts the installer
// of a newer version.
class TfUpdate : public QDialog, public IUpdateWindow {
    Q_OBJECT
public:
    TfUpdate(AppContext& ctx, QWidget* parent = nullptr);
    // The data module (the organisation's INN goes with the download), and whether a card is open
    // with input the installer's start would lose.
    void link(TDM* dm, std::function<bool()> cardOpen);
    ~TfUpdate() override;
    QWidget* widget() override { return this; }
    void showModal() override { exec(); }
    bool needUpdate() const override { return NeedUpdate; }
    void whenChecked(std::function<void()> f) override;
    void checkAgain() override;
    // Whether the server's answer (or its failure) has come.
    bool checkEnded() const { return checked_; }

    QString NowVersion;
    QString LastVersion = QStringLiteral("0");
    bool NeedUpdate = false;
    // The last check got no answer from the server.
    bool CheckFailed = false;
    QString LFileName;
    // The key an installer's signature must verify against; the publisher's key unless a test says otherwise.
    QByteArray InstallerKey;

    bool downloadRunning() const;

    void done(int r) override;

signals:
    // The installer runs: the program ends now.
    void endingProgram();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    void requestCheck();
    void FormShow();
    void CheckEnded(const QString& text);
    void FormClose();
    void btnDownloadClick();
    void StartDownload();
    void ReceiveDataEvent(qint64 readCount, qint64 contentLength);
    void DoEndDownload(bool completed);
    void btnCancelDownloadClick();
    bool verified(QString* version);
    bool startInstaller();
    void handToSystem(const QString& version);
    void endProgram();

    AppContext& ctx_;
    TDM* dm_ = nullptr;
    std::function<bool()> cardOpen_;
    InstallerDownload* FClient = nullptr;
    bool downloaded_ = false;
    QObject* checkScope_ = nullptr;
    bool checked_ = false;
    bool closing_ = false;
    std::vector<std::function<void()>> whenChecked_;

    QLabel* lblVersion = nullptr;
    QLabel* lblLastVer = nullptr;
    QLabel* lblNewYes = nullptr;
    QLabel* lblNewNo = nullptr;
    QLabel* lblCheckFailed = nullptr;
    QPushButton* btnDownload = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* LabelGlobalSpeed = nullptr;
    QPushButton* btnCancelDownload = nullptr;
    QPushButton* btnClose = nullptr;
};
