#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>

class QThreadPool;

namespace browser {

// Runs the items of one job on the calling thread and on idle threads of a pool at once. The
// caller works too, so the job finishes even when the pool is busy or the caller is itself one
// of the pool's threads; helpers that start after the job is done leave at once.
class ParallelFor {
public:
    // Calls work(i) once for every i in [0, count) and returns when all have run. Once `stop`
    // is set the items not yet begun are skipped. `helpers` caps the pool threads asked to help.
    static void run(QThreadPool &pool, int count, const std::function<void(int)> &work,
                    const std::atomic_bool *stop = nullptr, int helpers = -1);
};

} // namespace browser
