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
    BoundedRequest request(manager.get(QNetworkRequest(url)), timeoutMs_);
    if (request.timedOut() || request.reply()->error() != QNetworkReply::NoError || request.status() != 200)
        return unavailableText();
    return QString::fromUtf8(request.reply()->readAll());
}
