#pragma once

#include <QtGlobal>

#include <functional>

namespace platform {

// The program's microsecond clock (monotonic). Tests replace the source to drive time by hand.
class MicrosecondClock {
public:
    static qint64 now();
    static void setSource(std::function<qint64()> source); // nullptr restores the real clock
};

// A clock for tests: starts at `start` and moves only when told.
class ManualClock {
public:
    explicit ManualClock(qint64 start = 1'000'000) : mNow(start) {
        MicrosecondClock::setSource([this] { return mNow; });
    }
    ~ManualClock() { MicrosecondClock::setSource(nullptr); }
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    void advanceMicroseconds(qint64 us) { mNow += us; }
    void advanceMilliseconds(qint64 ms) { mNow += ms * 1000; }
    qint64 now() const { return mNow; }

private:
    qint64 mNow;
};

} // namespace platform
