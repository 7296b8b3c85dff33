#include "UpdateCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include "BoundedRequest.h"
#include "UpdateInfo.h"

QString UpdateCheck::getUpdateInfo() const {
    const QUrl url(versionFileUrl(baseUrl_));
    if (!url.isValid() || url.isRelative()) return unavailableText();
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    // The body is taken as it arrives, up to the limit; the rest is refused by ending the transfer.
    QByteArray body;
    bool cut = false;
    const auto take = [reply, &body, &cut] {
        body += reply->read(kMaxVersionFileBytes - body.size());
        if (reply->bytesAvailable() > 0 && !cut) {
            cut = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    BoundedRequest request(reply, timeoutMs_);
    if (request.timedOut() || request.status() != 200) return unavailableText();
    if (!cut) {
        if (reply->error() != QNetworkReply::NoError) return unavailableText();
        take();
    }
    // A cut may fall inside a line, or inside a letter: keep the whole lines.
    if (cut && body.contains('\n')) body.truncate(body.lastIndexOf('\n') + 1);
    return QString::fromUtf8(body);
}
