/*
 * Runs one search at a time and passes its IDs or error text to a callback, either inside start()
 * or from a std::thread through a queued call to the context's thread. A stop flag shared with the
 * worker asks it to end early, and a generation number shows whether a queued result is still the
 * current one. start() begins with cancel(), so two workers never run side by side.
 */
#include "RegisterSearch.h"

#include <QMetaObject>
#include <QObject>

#include "AppError.h"
#include "Job.h"

RegisterSearch::RegisterSearch(QObject* context) : context_(context) {}

RegisterSearch::~RegisterSearch() {
    cancel();
}

void RegisterSearch::cancel() {
    if (stop_) stop_->store(true, std::memory_order_relaxed);
    // The join must come before start() assigns a new thread: assigning to a joinable std::thread
    // ends the program.
    if (worker_.joinable()) worker_.join();
    stop_.reset();
    // A result already queued still carries the old number and is dropped when it arrives.
    ++generation_;
    busy_ = false;
}

void RegisterSearch::start(Search search, Found found, bool onWorker) {
    cancel();
    if (!onWorker) {
        const std::atomic<bool> never{false};
        std::vector<qint64> ids;
        try {
            ids = search(never);
        } catch (const std::exception& e) {
            found({}, errorText(e));
            return;
        }
        found(std::move(ids), QString());
        return;
    }
    stop_ = std::make_shared<std::atomic<bool>>(false);
    busy_ = true;
    worker_ = std::thread([this, stop = stop_, generation = generation_, search = std::move(search),
                           found = std::move(found)]() mutable {
        std::vector<qint64> ids;
        QString error;
        try {
            ids = search(*stop);
        } catch (const JobCancelled&) {
            return;
        } catch (const std::exception& e) {
            error = errorText(e);
        }
        if (stop->load(std::memory_order_relaxed)) return;
        // Handed over on the window's thread, and only while no later search or cancel came: those
        // change the generation first, and cancel() waits for this thread before the object goes.
        QMetaObject::invokeMethod(
            context_,
            [this, generation, ids = std::move(ids), error, found = std::move(found)]() mutable {
                if (generation != generation_) return;
                busy_ = false;
                found(std::move(ids), error);
            },
            Qt::QueuedConnection);
    });
}
