#pragma once

#include <functional>
#include <utility>

#include <QByteArray>

// Runs `work` in a child process of its own (fork), as another start of the program or a process under
// limits of its own would run it; returns the bytes it gave back and whether the child ended normally.
// The child ends with _exit: nothing of this process's test machinery runs there.
std::pair<QByteArray, bool> inChildProcess(const std::function<QByteArray()>& work);
