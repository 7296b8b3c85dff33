#pragma once

#include <QString>

// The start-up question to the update server: the text of its version file. Runs on the calling
// thread and returns within the time limit whatever the network does.
class UpdateCheck {
public:
    UpdateCheck(QString baseUrl, int timeoutMs) : baseUrl_(std::move(baseUrl)), timeoutMs_(timeoutMs) {}
    // The file's text when the server answered 200, at most its first kMaxVersionFileBytes (cut after
    // the last whole line); "недоступно" on any failure.
    QString getUpdateInfo() const;

    // A version and a few lines of notes: anything longer is not read, so that no reply can hold
    // the program or fill its memory.
    static constexpr qint64 kMaxVersionFileBytes = 64 * 1024;

private:
    QString baseUrl_;
    int timeoutMs_;
};
