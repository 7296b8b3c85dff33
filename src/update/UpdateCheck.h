#pragma once

#include <functional>

#include <QString>

class QObject;

// The question to the update server: the text of its version file, within the time limit whatever
// the network does.
class UpdateCheck {
public:
    UpdateCheck(QString baseUrl, int timeoutMs) : baseUrl_(std::move(baseUrl)), timeoutMs_(timeoutMs) {}
    // Sends the request and returns at once; `done` gets the answer later from the event loop (at
    // once when there is no address to ask). Destroying `context` first cancels the request and
    // `done` is never called.
    void requestUpdateInfo(QObject* context, std::function<void(const QString&)> done) const;
    // The same answer, waited for on the calling thread: the file's text when the server answered
    // 200, at most its first kMaxVersionFileBytes (cut after the last whole line); "недоступно" on
    // any failure.
    QString getUpdateInfo() const;

    // A version and a few lines of notes: anything longer is not read, so that no reply can hold
    // the program or fill its memory.
    static constexpr qint64 kMaxVersionFileBytes = 64 * 1024;

private:
    QString baseUrl_;
    int timeoutMs_;
};
