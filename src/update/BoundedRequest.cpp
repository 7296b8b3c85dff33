#include "BoundedRequest.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>

void limitReply(QNetworkReply* reply, int timeoutMs, const std::function<void()>& onTimeout) {
    if (reply->isFinished()) return;
    auto* timer = new QTimer(reply);
    // A coarse timer may fire 5 % late: the limit is a promise to the user waiting for the answer.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, onTimeout] {
        if (onTimeout) onTimeout();
        reply->abort();
    });
    timer->start(qMax(timeoutMs, 1));
}

BoundedRequest::BoundedRequest(QNetworkReply* reply, int timeoutMs) : reply_(reply) {
    if (!reply_->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply_, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        limitReply(reply_, timeoutMs, [this] { timedOut_ = true; });
        // Only network events: the user must not start other work in the window that waits.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

BoundedRequest::~BoundedRequest() {
    reply_->deleteLater();
}

int BoundedRequest::status() const {
    return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool BoundedRequest::transportFailed() const {
    if (timedOut_) return true;
    const QNetworkReply::NetworkError e = reply_->error();
    // Codes below 200 are connection and proxy failures; from 200 on the server answered with an error.
    return e != QNetworkReply::NoError && e < QNetworkReply::ContentAccessDenied;
}

QString BoundedRequest::errorText() const {
    if (timedOut_) return QStringLiteral("Сервер обновлений не ответил вовремя.");
    return reply_->errorString();
}
