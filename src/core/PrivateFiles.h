#pragma once

#include <QString>

// Tax records are private: the files the program makes to hold them (the database, its copies, the
// workbooks) are readable by their owner alone, and the folders it makes for them open to their owner
// alone, whatever the umask.

// Creates `dir` and every missing folder above it with the owner's permissions only; folders that
// exist keep theirs. True when the folder exists afterwards.
bool makePrivatePath(const QString& dir);

// Creates `file` empty with the owner's permissions only when it does not exist; an existing file is
// left as it is. Says nothing when it cannot: opening the file afterwards reports why.
void createPrivateFile(const QString& file);
