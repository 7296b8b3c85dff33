#pragma once

// What every benchmark driver needs: the median of its runs, and a dialog service that prints any
// message instead of blocking on a box (a benchmark that shows a message has gone wrong).

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QString>

#include "Dialogs.h"

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The process's peak resident memory so far, in MB.
inline double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// CPU time of this thread: on a machine shared with builds, wall time would measure the neighbours.
inline double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

class PrintingDialogs : public Dialogs {
public:
    int shown = 0;
    void showMessage(const QString& text) override {
        ++shown;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool confirm(const QString&) override { return false; }
    bool offer(const QString&, const QString&) override { return false; }
    Answer ask(const QString&) override { return Answer::No; }
};
