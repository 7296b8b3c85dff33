#pragma once

#include <QString>

// The operating system's "open" action: a workbook with its default application, a web address,
// a mail link, a downloaded installer. Returns false and fills `error` when the system refused.
class Shell {
public:
    virtual ~Shell() = default;
    virtual bool open(const QString& target, QString* error = nullptr) = 0;
};
