#include "InstallerDownload.h"

#include <QLocale>
#include <QNetworkReply>
#include <QUrl>

#include "BoundedRequest.h"

namespace {

QString sizeText(qint64 bytes) {
    if (bytes % (qint64(1) << 20) == 0) return QStringLiteral("%1 МБ").arg(bytes >> 20);
    if (bytes % 1024 == 0) return QStringLiteral("%1 КБ").arg(bytes >> 10);
    return QStringLiteral("%1 байт").arg(bytes);
}

} // namespace

InstallerDownload::InstallerDownload(int headTimeoutMs, qint64 maxBytes, int stallMs, QObject* parent)
    : QObject(parent), headTimeoutMs_(headTimeoutMs), maxBytes_(maxBytes), stall_(new QTimer(this)) {
    stall_->setSingleShot(true);
    stall_->setInterval(qMax(stallMs, 1));
    connect(stall_, &QTimer::timeout, this, [this, stallMs] {
        stop(QStringLiteral("Сервер обновлений ничего не присылал %1 с, загрузка отменена.")
                 .arg(QLocale().toString(stallMs / 1000.0)));
    });
}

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
    if (*length > maxBytes_) {
        *error = tooLargeText();
        return false;
    }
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
    failure_.clear();
    started_.start();
    reply_ = manager_.get(QNetworkRequest(QUrl(url)));
    // Any sign of life from the server, headers or body, gives the transfer its time again.
    stall_->start();
    connect(reply_, &QNetworkReply::metaDataChanged, stall_, qOverload<>(&QTimer::start));
    connect(reply_, &QNetworkReply::readyRead, this, &InstallerDownload::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &InstallerDownload::onFinished);
    return true;
}

void InstallerDownload::cancel() {
    if (!reply_) return;
    cancelled_ = true;
    reply_->abort(); // finishes the reply, which ends the download as interrupted
}

QString InstallerDownload::tooLargeText() const {
    return QStringLiteral("Файл обновления больше %1, загрузка остановлена.").arg(sizeText(maxBytes_));
}

// A limit ends the transfer as interrupted, with its reason for the user.
void InstallerDownload::stop(const QString& why) {
    if (!reply_) return;
    failure_ = why;
    reply_->abort();
}

void InstallerDownload::onReadyRead() {
    if (!reply_) return;
    stall_->start();
    const QByteArray chunk = reply_->readAll();
    if (writeFailed_ || !failure_.isEmpty() || chunk.isEmpty()) return;
    // The body is counted as it comes: a server may announce no length, or a false one.
    if (written_ + chunk.size() > maxBytes_) {
        stop(tooLargeText());
        return;
    }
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
    stall_->stop();
    if (reply_->error() == QNetworkReply::NoError && reply_->bytesAvailable() > 0) onReadyRead();
    const qint64 announced = announcedLength();
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Complete means the server said 200, nothing broke on the way and every announced byte is on
    // disk; the reason phrase is not looked at (HTTP/2 has none).
    bool completed = !cancelled_ && !writeFailed_ && failure_.isEmpty() &&
                     reply->error() == QNetworkReply::NoError && status == 200 &&
                     (announced < 0 || written_ == announced);
    if (completed)
        completed = file_.commit();
    else
        file_.cancelWriting();
    if (file_.isOpen()) file_.commit(); // after cancelWriting this only closes and drops the temporary file
    reply->deleteLater();
    emit ended(completed);
}
