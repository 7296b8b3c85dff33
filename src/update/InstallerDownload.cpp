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
    connect(reply_, &QNetworkReply::downloadProgress, this, &InstallerDownload::progress);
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
}

void InstallerDownload::onFinished() {
    if (reply_->error() == QNetworkReply::NoError) onReadyRead(); // what arrived with the end
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // A compressed body is announced in its compressed size; only a plain one can be counted.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const bool countable = announced.isValid() && (encoding.isEmpty() || encoding == "identity");
    bool completed = !cancelled_ && !writeFailed_ && reply->error() == QNetworkReply::NoError &&
                     status == 200 && (!countable || written_ == announced.toLongLong());
    if (completed)
        completed = file_.commit();
    else
        file_.cancelWriting();
    if (file_.isOpen()) file_.commit(); // after cancelWriting this only closes and drops the temporary file
    reply->deleteLater();
    emit ended(completed);
}
