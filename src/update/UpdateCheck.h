#pragma once

#include <QString>

// The start-up question to the update server: the text of its version file. Runs on the calling
// thread and returns within the time limit whatever the network does.
class UpdateCheck {
public:
    UpdateCheck(QString baseUrl, int timeoutMs) : baseUrl_(std::move(baseUrl)), timeoutMs_(timeoutMs) {}
    // The file's text when the server answered 200; "недоступно" on any failure.
    QString getUpdateInfo() const;

private:
    QString baseUrl_;
    int timeoutMs_;
};
