#include "browser/parallelfor.h"

#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace browser {

namespace {

// Shared with the helpers, which may outlive the call that made it.
struct Job {
    std::atomic_int next{0};
    std::atomic_int done{0};
    int count = 0;
    const std::function<void(int)> *work = nullptr;
    const std::atomic_bool *stop = nullptr;
    std::mutex mutex;
    std::condition_variable finished;

    // Takes items until none is left. `work` is only reached for an item taken before the job
    // is done, so while its caller still waits.
    void drain() {
        for (int item = next.fetch_add(1); item < count; item = next.fetch_add(1)) {
            if (!(stop && stop->load(std::memory_order_relaxed))) {
                (*work)(item);
            }
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }
};

} // namespace

void ParallelFor::run(QThreadPool &pool, int count, const std::function<void(int)> &work,
                      const std::atomic_bool *stop, int helpers) {
    if (count <= 0) {
        return;
    }
    auto job = std::make_shared<Job>();
    job->count = count;
    job->work = &work;
    job->stop = stop;
    int wanted = std::min(pool.maxThreadCount(), count - 1);
    if (helpers >= 0) {
        wanted = std::min(wanted, helpers);
    }
    for (int h = 0; h < wanted; ++h) {
        pool.start([job] { job->drain(); });
    }
    job->drain();
    std::unique_lock lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done.load(std::memory_order_acquire) == count; });
}

} // namespace browser
