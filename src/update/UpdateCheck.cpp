#include "UpdateCheck.h"

#include <memory>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include "BoundedRequest.h"
#include "UpdateInfo.h"

void UpdateCheck::requestUpdateInfo(QObject* context, std::function<void(const QString&)> done) const {
    const QUrl url(versionFileUrl(baseUrl_));
    if (!url.isValid() || url.isRelative()) return done(unavailableText());
    // The manager lives as long as the request, or until `context` goes, which cancels it unanswered.
    auto* manager = new QNetworkAccessManager(context);
    QNetworkReply* reply = manager->get(QNetworkRequest(url));
    struct Answer {
        QByteArray body;
        bool cut = false;
        bool timedOut = false;
    };
    auto answer = std::make_shared<Answer>();
    // The body is taken as it arrives, up to the limit; the rest is refused by ending the transfer.
    const auto take = [reply, answer] {
        answer->body += reply->read(kMaxVersionFileBytes - answer->body.size());
        if (reply->bytesAvailable() > 0 && !answer->cut) {
            answer->cut = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    limitReply(reply, timeoutMs_, [answer] { answer->timedOut = true; });
    QObject::connect(reply, &QNetworkReply::finished, manager, [manager, reply, answer, take, done] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        bool failed = answer->timedOut || status != 200;
        if (!failed && !answer->cut) {
            failed = reply->error() != QNetworkReply::NoError;
            if (!failed) take();
        }
        QByteArray& body = answer->body;
        // A cut may fall inside a line, or inside a letter: keep the whole lines.
        if (answer->cut && body.contains('\n')) body.truncate(body.lastIndexOf('\n') + 1);
        const QString text = failed ? unavailableText() : QString::fromUtf8(body);
        manager->deleteLater();
        done(text);
    });
}

QString UpdateCheck::getUpdateInfo() const {
    QEventLoop loop;
    QString text;
    bool ended = false;
    requestUpdateInfo(&loop, [&](const QString& t) {
        text = t;
        ended = true;
        loop.quit();
    });
    // Only network events: the user must not start other work in the window that waits.
    if (!ended) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return text;
}
