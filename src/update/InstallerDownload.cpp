#include "InstallerDownload.h"

#include <QNetworkReply>
#include <QUrl>

#include "BoundedRequest.h"

InstallerDownload::InstallerDownload(int headTimeoutMs, QObject* parent)
    : QObject(parent), headTimeoutMs_(headTimeoutMs) {}

InstallerDownload::~InstallerDownload() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
    file_.cancelWriting();
}

bool InstallerDownload::head(const QString& url, qint64* length, QString* error) {
    *length = -1;
    BoundedRequest request(manager_.head(QNetworkRequest(QUrl(url))), headTimeoutMs_);
    if (request.transportFailed()) {
        *error = request.errorText();
        return false;
    }
    const QVariant header = request.reply()->header(QNetworkRequest::ContentLengthHeader);
    if (header.isValid()) *length = header.toLongLong();
    return true;
}

bool InstallerDownload::start(const QString& url, const QString& filePath, QString* error) {
    if (reply_) cancel();
    file_.setFileName(filePath);
    if (!file_.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Не удалось создать файл ") + filePath + QStringLiteral("\r\n") +
                 file_.errorString();
        return false;
    }
    written_ = 0;
    writeFailed_ = false;
    cancelled_ = false;
    started_.start();
    reply_ = manager_.get(QNetworkRequest(QUrl(url)));
    connect(reply_, &QNetworkReply::readyRead, this, &InstallerDownload::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &InstallerDownload::onFinished);
    return true;
}

void InstallerDownload::cancel() {
    if (!reply_) return;
    cancelled_ = true;
    reply_->abort(); // finishes the reply, which ends the download as interrupted
}

void InstallerDownload::onReadyRead() {
    const QByteArray chunk = reply_->readAll();
    if (writeFailed_ || chunk.isEmpty()) return;
    if (file_.write(chunk) != chunk.size()) {
        writeFailed_ = true;
        reply_->abort();
        return;
    }
    written_ += chunk.size();
    // Reported per chunk rather than through downloadProgress, which Qt throttles: a transfer that
    // pauses would leave the label behind what is already on disk.
    emit progress(written_, announcedLength());
}

qint64 InstallerDownload::announcedLength() const {
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    // A compressed body is announced in its compressed size; only a plain one can be counted.
    const QByteArray encoding = reply_->rawHeader("Content-Encoding").trimmed().toLower();
    if (!announced.isValid() || !(encoding.isEmpty() || encoding == "identity")) return -1;
    return announced.toLongLong();
}

void InstallerDownload::onFinished() {
    if (reply_->error() == QNetworkReply::NoError && reply_->bytesAvailable() > 0) onReadyRead();
    const qint64 announced = announcedLength();
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Complete means the server said 200, nothing broke on the way and every announced byte is on
    // disk; the reason phrase is not looked at (HTTP/2 has none).
    bool completed = !cancelled_ && !writeFailed_ && reply->error() == QNetworkReply::NoError &&
                     status == 200 && (announced < 0 || written_ == announced);
    if (completed)
        completed = file_.commit();
    else
        file_.cancelWriting();
    if (file_.isOpen()) file_.commit(); // after cancelWriting this only closes and drops the temporary file
    reply->deleteLater();
    emit ended(completed);
}
