#pragma once

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

class QNetworkReply;

// One installer download: the length from a HEAD request, then a GET whose body is written into the
// file as it arrives. The file appears under its name only once the whole body is there, so a
// cancelled or broken transfer never leaves a half installer to be started.
class InstallerDownload : public QObject {
    Q_OBJECT
public:
    // Installers above `maxBytes` are refused, and a transfer that receives nothing for `stallMs` is
    // cancelled.
    InstallerDownload(int headTimeoutMs, qint64 maxBytes, int stallMs, QObject* parent = nullptr);
    ~InstallerDownload() override;

    // The length the server announces for `url`, -1 when it gives none. Fails (returns false with
    // `error` filled) when the server cannot be reached or announces more than the limit; an HTTP
    // error leaves the length unknown.
    bool head(const QString& url, qint64* length, QString* error);
    // Opens `filePath` for writing and starts the transfer; false with `error` when the file cannot be
    // created.
    bool start(const QString& url, const QString& filePath, QString* error);
    void cancel();
    bool running() const { return !reply_.isNull(); }
    qint64 elapsedMs() const { return started_.elapsed(); }
    // Why the last transfer was stopped by a limit; empty when it was not.
    QString failure() const { return failure_; }

signals:
    // `total` is the announced length, -1 when none was announced.
    void progress(qint64 read, qint64 total);
    // `completed`: status 200, no transfer error, the whole announced length written and the file
    // in place under its name.
    void ended(bool completed);

private:
    void onReadyRead();
    void onFinished();
    qint64 announcedLength() const;
    void stop(const QString& why);
    QString tooLargeText() const;

    int headTimeoutMs_;
    qint64 maxBytes_;
    QTimer* stall_;
    QString failure_;
    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    QSaveFile file_;
    QElapsedTimer started_;
    qint64 written_ = 0;
    bool writeFailed_ = false;
    bool cancelled_ = false;
};
