#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Aborts `reply` when it has not finished within `timeoutMs`, after calling `onTimeout`; returns at once.
void limitReply(QNetworkReply* reply, int timeoutMs, const std::function<void()>& onTimeout);

// Waits for a reply in a local event loop, but never longer than `timeoutMs`: a machine without
// network must not hold the window that waits for the answer. The reply is aborted at the limit.
class BoundedRequest {
public:
    // Takes ownership of `reply` and waits for it to finish.
    BoundedRequest(QNetworkReply* reply, int timeoutMs);
    ~BoundedRequest();
    BoundedRequest(const BoundedRequest&) = delete;
    BoundedRequest& operator=(const BoundedRequest&) = delete;

    QNetworkReply* reply() const { return reply_; }
    bool timedOut() const { return timedOut_; }
    // The HTTP status, 0 when none arrived.
    int status() const;
    // Transport-level failure (no answer, refused, timed out), as opposed to an HTTP error status.
    bool transportFailed() const;
    QString errorText() const;

private:
    QNetworkReply* reply_;
    bool timedOut_ = false;
};
