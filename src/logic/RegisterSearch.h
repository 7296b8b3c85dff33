#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <QString>
#include <QtGlobal>

class QObject;

// A register filter's search through the database. A large register is searched on a thread of its
// own, so that the window keeps answering while a million records are searched; a small one at once,
// the result there before start() returns. Starting a search, or cancel(), stops the one under way and
// drops its result: only the latest search reports.
class RegisterSearch {
public:
    // What a search does, given the flag that asks it to stop (it may throw JobCancelled then).
    using Search = std::function<std::vector<qint64>(const std::atomic<bool>& stop)>;
    // Its result on the thread of `context`: the IDs found, or the text of the error instead.
    using Found = std::function<void(std::vector<qint64> ids, const QString& error)>;

    explicit RegisterSearch(QObject* context);
    ~RegisterSearch();
    RegisterSearch(const RegisterSearch&) = delete;
    RegisterSearch& operator=(const RegisterSearch&) = delete;

    void start(Search search, Found found, bool onWorker);
    // Stops the search under way, waits for its thread and drops its result.
    void cancel();
    // Whether a search on the worker has not reported yet.
    bool busy() const { return busy_; }

private:
    QObject* context_;
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::uint64_t generation_ = 0;
    bool busy_ = false;
};
