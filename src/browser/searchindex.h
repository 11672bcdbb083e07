#pragma once

#include "browser/foldedtext.h"
#include "core/docstore/documentationobject.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

class QRunnable;
class QThreadPool;

namespace browser {

// The texts a search runs over, prepared once when the tree has loaded: the candidates (every
// top-level node, then its direct children) with their names case-folded and their contents
// readable as folded without a second copy of them (FoldedText), prepared on worker threads.
// Deeper nodes are never searched. A text that cannot be prepared within its own size, or whose
// name holds a lone surrogate, stays unprepared and is searched as it is.
class SearchIndex {
public:
    struct Candidate {
        core::DocumentationObjectPtr node;
        // Folded UTF-8 (CaseFolding), valid when nameFolded is set.
        QByteArray name;
        bool nameFolded = false;
        std::optional<FoldedText> content;
        // The name's and the content's UTF-8 size.
        qint64 textBytes = 0;
    };

    // Reads the candidates of the tree at once; preparing them waits for prepare() or a search.
    // The pool is the global one unless given.
    explicit SearchIndex(const std::vector<core::DocumentationObjectPtr> &items, QThreadPool *pool = nullptr);
    // Stops preparing and waits for the workers.
    ~SearchIndex();
    SearchIndex(const SearchIndex &) = delete;
    SearchIndex &operator=(const SearchIndex &) = delete;

    // The nodes searched, in the order a search visits them.
    static std::vector<core::DocumentationObjectPtr>
    candidatesOf(const std::vector<core::DocumentationObjectPtr> &items);

    // Starts folding the texts on the pool and returns at once; later calls do nothing.
    void prepare();
    // Ends preparing early (the window closes) and waits for the workers; what is not folded by
    // then stays unprepared.
    void stop();
    // Every text is prepared (the preparation ran to its end).
    bool isReady() const;
    // Returns once no worker touches the candidates any more: the texts are prepared, or the
    // preparing was stopped. Prepares them on this thread (with the pool's help) when that has not
    // begun, and takes over a preparation still queued behind other work.
    void waitUntilPrepared();

    // Complete only once waitUntilPrepared() has returned.
    const std::vector<Candidate> &candidates() const { return mCandidates; }
    // Candidate indexes, the largest texts first, for sharing a search out among threads.
    const std::vector<int> &largestFirst() const { return mLargestFirst; }
    qint64 textBytes() const { return mTextBytes; }
    // What the prepared names, the contents' folded stretches and the candidate table hold; known
    // once prepared.
    qint64 preparedBytes() const;
    QThreadPool &pool() const { return *mPool; }

private:
    enum class State { Waiting, Running, Done };

    void runPreparation();
    void foldCandidate(Candidate &candidate) const;
    void finish();

    QThreadPool *mPool;
    std::vector<Candidate> mCandidates;
    std::vector<int> mLargestFirst;
    qint64 mTextBytes = 0;
    qint64 mPreparedBytes = 0;

    mutable std::mutex mMutex;
    std::condition_variable mDone;
    State mState = State::Waiting;
    bool mComplete = false;
    std::atomic_bool mStop{false};
    // The queued driver of a preparation, until it starts.
    QRunnable *mDriver = nullptr;
};

} // namespace browser
