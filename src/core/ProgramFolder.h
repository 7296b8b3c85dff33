#pragma once

#include <QString>

// The program folder: the executable with templates/ beside it, and db/, files/ and update/ made
// there at run time. Every path the program reads or writes under it comes from here.
class ProgramFolder {
public:
    ProgramFolder() = default;
    // `root` with or without the closing delimiter.
    explicit ProgramFolder(const QString& root);

    // The folder itself, ending with the path delimiter.
    const QString& root() const { return root_; }
    QString templates() const { return root_ + QStringLiteral("templates/"); }
    QString files() const { return root_ + QStringLiteral("files/"); }
    QString update() const { return root_ + QStringLiteral("update/"); }
    QString db() const { return root_ + QStringLiteral("db/"); }

private:
    QString root_;
};
