#pragma once

#include <QString>

// The operating system's "open" action: a workbook with its default application, a web address,
// a mail link, a downloaded installer. Returns false and fills `error` when the system refused.
class Shell {
public:
    virtual ~Shell() = default;
    virtual bool open(const QString& target, QString* error = nullptr) = 0;
    // Whether the desktop has an application for files of the kind of `file` (a downloaded package).
    virtual bool canOpen(const QString& file) {
        (void)file;
        return true;
    }
};
