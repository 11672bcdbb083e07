#include "browser/searchindex.h"

#include "browser/casefolding.h"
#include "browser/parallelfor.h"

#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <numeric>

namespace browser {

SearchIndex::SearchIndex(const std::vector<core::DocumentationObjectPtr> &items, QThreadPool *pool)
    : mPool(pool ? pool : QThreadPool::globalInstance()) {
    const std::vector<core::DocumentationObjectPtr> nodes = candidatesOf(items);
    mCandidates.reserve(nodes.size());
    for (const core::DocumentationObjectPtr &node : nodes) {
        Candidate candidate;
        candidate.node = node;
        candidate.textBytes = CaseFolding::utf8Size(node->Name) + node->Content.size();
        mTextBytes += candidate.textBytes;
        mCandidates.push_back(std::move(candidate));
    }
    mLargestFirst.resize(mCandidates.size());
    std::iota(mLargestFirst.begin(), mLargestFirst.end(), 0);
    std::stable_sort(mLargestFirst.begin(), mLargestFirst.end(),
                     [this](int a, int b) { return mCandidates[a].textBytes > mCandidates[b].textBytes; });
}

SearchIndex::~SearchIndex() {
    stop();
}

std::vector<core::DocumentationObjectPtr>
SearchIndex::candidatesOf(const std::vector<core::DocumentationObjectPtr> &items) {
    std::vector<core::DocumentationObjectPtr> nodes;
    for (const core::DocumentationObjectPtr &top : items) {
        if (!top) {
            continue;
        }
        nodes.push_back(top);
        for (const core::DocumentationObjectPtr &child : top->Children) {
            if (child) {
                nodes.push_back(child);
            }
        }
    }
    return nodes;
}

void SearchIndex::prepare() {
    std::lock_guard lock(mMutex);
    if (mState != State::Waiting) {
        return;
    }
    mState = State::Running;
    // The pool deletes the driver after its run; until it starts, tryTake can take it back.
    mDriver = QRunnable::create([this] {
        {
            std::lock_guard started(mMutex);
            mDriver = nullptr;
        }
        runPreparation();
        finish();
    });
    mPool->start(mDriver);
}

void SearchIndex::stop() {
    mStop = true;
    {
        std::lock_guard lock(mMutex);
        if (mState == State::Waiting) {
            mState = State::Done;
            mComplete = false;
            return;
        }
    }
    waitUntilPrepared();
}

bool SearchIndex::isReady() const {
    std::lock_guard lock(mMutex);
    return mState == State::Done && mComplete;
}

void SearchIndex::waitUntilPrepared() {
    std::unique_lock lock(mMutex);
    if (mState == State::Waiting) {
        mState = State::Running;
        lock.unlock();
        runPreparation();
        finish();
        return;
    }
    if (mState == State::Running && mDriver && mPool->tryTake(mDriver)) {
        // Still queued behind other work: do it here instead of waiting for a free thread.
        // The driver, had it started meanwhile, would wait for this lock, so it was still queued.
        delete mDriver;
        mDriver = nullptr;
        lock.unlock();
        runPreparation();
        finish();
        return;
    }
    mDone.wait(lock, [this] { return mState == State::Done; });
}

qint64 SearchIndex::preparedBytes() const {
    std::lock_guard lock(mMutex);
    return mPreparedBytes;
}

void SearchIndex::runPreparation() {
    ParallelFor::run(
        *mPool, static_cast<int>(mCandidates.size()),
        [this](int item) { foldCandidate(mCandidates[mLargestFirst[item]]); }, &mStop);
}

void SearchIndex::foldCandidate(Candidate &candidate) const {
    const core::DocumentationObject &node = *candidate.node;
    if (std::optional<QByteArray> name = CaseFolding::foldedUtf8(node.Name);
        name && name->size() <= CaseFolding::utf8Size(node.Name)) {
        candidate.name = std::move(*name);
        candidate.nameFolded = true;
    }
    candidate.content = FoldedText::of(node.Content);
}

void SearchIndex::finish() {
    qint64 bytes = static_cast<qint64>(mCandidates.capacity() * sizeof(Candidate) +
                                       mLargestFirst.capacity() * sizeof(int));
    for (const Candidate &candidate : mCandidates) {
        bytes += candidate.name.capacity();
        if (candidate.content) {
            bytes += candidate.content->heldBytes();
        }
    }
    std::lock_guard lock(mMutex);
    mPreparedBytes = bytes;
    // Stopped on the way, some texts may have been left as they are.
    mComplete = !mStop;
    mState = State::Done;
    mDone.notify_all();
}

} // namespace browser
