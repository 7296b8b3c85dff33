/*
 * Forks a child that sends its result back through a pipe, which the parent reads to the end
 * before collecting the exit status.
 */
#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

std::pair<QByteArray, bool> inChildProcess(const std::function<QByteArray()>& work) {
    int out[2];
    if (pipe(out) != 0) return {QByteArray(), false};
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        const QByteArray result = work();
        (void)!write(out[1], result.constData(), size_t(result.size()));
        _exit(0);
    }
    // While the parent kept its own write end open, read would never report the end of the data.
    close(out[1]);
    QByteArray result;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        result.append(buf, n);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {result, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}
