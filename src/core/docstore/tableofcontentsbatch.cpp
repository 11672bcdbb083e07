#include "core/docstore/tableofcontentsbatch.h"

#include "core/docstore/documentationobject.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace core {

namespace {
// Below this many entries a second thread costs more than it saves.
constexpr std::size_t kEntriesPerThread = 4096;
constexpr unsigned kMostThreads = 4;
} // namespace

void TableOfContentsBatch::add(DocumentationObject *node, const char *text, std::size_t size) {
    if (!text || size == 0) {
        return; // no table of contents: the node keeps none
    }
    mEntries.push_back({node, mText.size(), size});
    mText.append(text, size);
}

void TableOfContentsBatch::parseAll(const std::atomic_bool &cancelled) {
    const std::size_t count = mEntries.size();
    const unsigned threads = unsigned(
        std::clamp<std::size_t>(count / kEntriesPerThread, 1,
                                std::max(1u, std::min(kMostThreads, std::thread::hardware_concurrency()))));
    if (threads == 1) {
        parseRange(0, count, cancelled);
        return;
    }
    // Each thread writes only its own nodes; an error in one is raised here after all have ended.
    std::vector<std::thread> workers;
    std::vector<std::exception_ptr> errors(threads);
    const std::size_t share = (count + threads - 1) / threads;
    for (unsigned t = 1; t < threads; ++t) {
        workers.emplace_back([this, t, share, count, &errors, &cancelled] {
            try {
                parseRange(std::min(count, t * share), std::min(count, (t + 1) * share), cancelled);
            } catch (...) {
                errors[t] = std::current_exception();
            }
        });
    }
    try {
        parseRange(0, std::min(count, share), cancelled);
    } catch (...) {
        errors[0] = std::current_exception();
    }
    for (std::thread &worker : workers) {
        worker.join();
    }
    for (const std::exception_ptr &error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

void TableOfContentsBatch::parseRange(std::size_t begin, std::size_t end, const std::atomic_bool &cancelled) {
    for (std::size_t i = begin; i < end; ++i) {
        if ((i & 255) == 0 && cancelled.load(std::memory_order_relaxed)) {
            return;
        }
        const Entry &entry = mEntries[i];
        entry.node->TableOfContents =
            DocumentationObject::parseTableOfContents(mText.data() + entry.offset, entry.size);
    }
}

} // namespace core
