/*
 * Drives an animation queue by hand and compares the exact sequence of events it raises, so a
 * change in order, timing or rounding shows up as a different list of strings. Most tests create a
 * manual clock, an animator and a recorder, queue operations and keyframes, call Play, then
 * alternate between advancing the clock and calling Tick. The clock is not passed to the animator,
 * yet moving it moves the percentages. No event loop runs between those ticks, so the explicit
 * calls alone move the queue. The last two tests use real time and let the event loop deliver the
 * ticks.
 */
#include "common/testmain.h"

#include "animation/morvantaanimator.h"
#include "animation/morvantaanimatorkeyframe.h"
#include "animation/morvantaanimatoroperation.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/unhandled.h"

#include <memory>
#include <optional>

using namespace animation;
using E = MorvantaAnimator::Easings;
using OpPtr = MorvantaAnimator::OperationPtr;
using KfPtr = MorvantaAnimator::KeyframePtr;

namespace {

// The defaults make the arithmetic easy to follow: with a length of 100 ms and linear easing, the
// percent equals the milliseconds since the operation's first tick. From 0 to 10, 50 ms gives 50
// percent and the value 5.
OpPtr op(const QString &name, double start, double end, double length = 100, E easing = E::Linear) {
    return std::make_shared<MorvantaAnimatorOperation>(name, start, end, length, easing);
}

// With the default wait of 0 the entries behind the keyframe start in the tick that fires it; a
// positive wait, in milliseconds, holds them back.
KfPtr keyframe(const QString &name, qint64 wait = 0) {
    return std::make_shared<MorvantaAnimatorKeyframe>(name, wait);
}

QString number(double value) {
    return QString::number(value, 'g', 10);
}

// Writes every event of an animator into a log, one line each.
struct Recorder {
    QStringList log;

    // The handlers capture this recorder's address, so it has to stay in place and alive for as
    // long as the animator may tick. Each event has one handler slot: a test that assigns, say,
    // AnimationStart after building the recorder replaces that part of the recording, and its
    // expected lists then contain no "start" lines.
    explicit Recorder(MorvantaAnimator &animator) {
        animator.AnimationStart = [this](MorvantaAnimator &, const OpPtr &o) {
            log << QStringLiteral("start ") + o->Name;
        };
        animator.AnimationProgress = [this](MorvantaAnimator &, const OpPtr &o, double percent,
                                            double value) {
            log << QStringLiteral("progress %1 %2 %3").arg(o->Name, number(percent), number(value));
        };
        animator.AnimationComplete = [this](MorvantaAnimator &sender, const OpPtr &o) {
            // The count is read inside the handler. Since the last operation logs "left 0", the
            // finished entry must already be out of the queue when its completion is announced.
            log << QStringLiteral("complete %1 left %2").arg(o->Name).arg(sender.OperationCount(false));
        };
        animator.AtKeyframe = [this](MorvantaAnimator &, const KfPtr &k) {
            log << QStringLiteral("keyframe ") + k->Name;
        };
    }

    // Empties the log while returning it, so each comparison sees just the events since the
    // previous call. Tests also call it and drop the result to discard events from their setup.
    QStringList take() { return std::exchange(log, {}); }
};

// Collects what reaches the application's report of unhandled errors.
struct ReportCatcher {
    QStringList reports;
    // The handler is global and captures this object, hence the reset in the destructor: without
    // it, a later report would write into a destroyed list. Tests declare the catcher before the
    // animator, so it is destroyed after it.
    ReportCatcher() {
        platform::setUnhandledErrorHandler(
            [this](const platform::RuntimeException &e) { reports << e.message(); });
    }
    ~ReportCatcher() { platform::setUnhandledErrorHandler(nullptr); }
};

} // namespace

// Qt Test runs each private slot as a test of its own, except those ending in _data, which supply
// the rows for the slot of the same name.
class AnimatorTest : public QObject {
    Q_OBJECT
private slots:
    void valuesFollowTheClock() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        animator->AddAnimation(op(QStringLiteral("a"), 0, 100));
        QCOMPARE(animator->State(), MorvantaAnimator::States::Stopped);
        animator->Play();
        QCOMPARE(animator->State(), MorvantaAnimator::States::Running);

        // The first tick starts the operation and also reports progress at 0 percent, so one tick
        // gives two events.
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"start a", "progress a 0 0"}));
        clock.advanceMilliseconds(50);
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"progress a 50 50"}));
        clock.advanceMilliseconds(70); // a late tick: the percent passes 100, the value stops at the end
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"progress a 120 100", "complete a left 0"}));
        QCOMPARE(animator->State(), MorvantaAnimator::States::Stopped);
    }

    // 12,345 µs out of 1,000 ms is 1.2345 percent, and 12.345 on a range of 0 to 1000. Time cut to
    // whole milliseconds would give 1.2 and 12 instead.
    void ticksAreCountedInMicroseconds() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        animator->AddAnimation(op(QStringLiteral("a"), 0, 1000, 1000));
        animator->Play();
        animator->Tick();
        events.take();
        clock.advanceMicroseconds(12'345);
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"progress a 1.2345 12.345"}));
    }

    // A segment is the run of entries up to the next keyframe. All of its operations run at the
    // same time, but each tick visits them from the last added to the first, so c reports before b
    // and a. d lies behind the keyframe and stays silent.
    void segmentIsVisitedFromItsLastEntryDown() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        animator->AddAnimation(op(QStringLiteral("a"), 0, 10));
        animator->AddAnimation(op(QStringLiteral("b"), 0, 10));
        animator->AddAnimation(op(QStringLiteral("c"), 0, 10));
        animator->AddKeyframe(keyframe(QStringLiteral("k")));
        animator->AddAnimation(op(QStringLiteral("d"), 0, 10));
        animator->Play();
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"start c", "progress c 0 0", "start b", "progress b 0 0",
                                             "start a", "progress a 0 0"}));
    }

    // The tick that completes a does not go on to the keyframe: "left 2" counts k and b, both
    // still queued. The following tick fires k and starts b. b reports 0 percent although 110 ms
    // have passed since Play, because its time counts from its own first tick.
    void keyframeWithoutWaitStartsTheNextSegmentInItsTick() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        animator->AddAnimation(op(QStringLiteral("a"), 0, 10));
        animator->AddKeyframe(keyframe(QStringLiteral("k")));
        animator->AddAnimation(op(QStringLiteral("b"), 0, 10));
        animator->Play();
        animator->Tick();
        clock.advanceMilliseconds(100);
        animator->Tick();
        QCOMPARE(events.take(),
                 (QStringList{"start a", "progress a 0 0", "progress a 100 10", "complete a left 2"}));
        clock.advanceMilliseconds(10);
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"keyframe k", "start b", "progress b 0 0"}));
    }

    // The keyframe event fires when the keyframe is reached, not when its wait ends. The entry
    // stays queued during the wait, so the count remains 2. At 199,999 µs nothing moves; one more
    // microsecond completes the 200 ms, the keyframe leaves and b starts in that same tick.
    void keyframeWithWaitHoldsTheNextSegment() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        animator->AddKeyframe(keyframe(QStringLiteral("w"), 200));
        animator->AddAnimation(op(QStringLiteral("b"), 0, 10));
        animator->Play();
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"keyframe w"}));
        QCOMPARE(animator->OperationCount(false), 2);
        clock.advanceMicroseconds(199'999);
        animator->Tick();
        QCOMPARE(events.take(), QStringList());
        clock.advanceMicroseconds(1);
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"start b", "progress b 0 0"}));
        QCOMPARE(animator->OperationCount(false), 1);
    }

    // A tick fires at most one keyframe here: the first tick stops in front of k2, even with no
    // wait and no time passing. The second fires k2 and goes on to the operation behind it.
    void twoKeyframesInARowTakeOneTickEach() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        animator->AddKeyframe(keyframe(QStringLiteral("k1")));
        animator->AddKeyframe(keyframe(QStringLiteral("k2")));
        animator->AddAnimation(op(QStringLiteral("a"), 0, 10));
        animator->Play();
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"keyframe k1"}));
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"keyframe k2", "start a", "progress a 0 0"}));
    }

    // The keyframe is the only entry, so the queue has to be looked at again after its handler
    // returns. If the tick decided beforehand that nothing was left, it would stop the animator
    // and "late" would not start in this tick.
    void keyframeHandlerMayQueueWorkForItsOwnTick() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        animator->AtKeyframe = [&](MorvantaAnimator &sender, const KfPtr &) {
            events.log << QStringLiteral("keyframe");
            sender.AddAnimation(op(QStringLiteral("late"), 0, 10));
        };
        animator->AddKeyframe();
        animator->Play();
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"keyframe", "start late", "progress late 0 0"}));
    }

    // The zero-length operation finishes in the first tick, but the keyframe behind it still
    // counts as work: the animator stays Running and QueueDrained is silent. Once the second tick
    // has fired the keyframe, the state is Stopped and QueueDrained has been called exactly once.
    void queueEndingWithAKeyframeDrainsAfterIt() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        int drained = 0;
        animator->QueueDrained = [&](MorvantaAnimator &) { ++drained; };
        animator->AddAnimation(op(QStringLiteral("a"), 0, 10, 0));
        animator->AddKeyframe(keyframe(QStringLiteral("k")));
        animator->Play();
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"start a", "progress a 100 10", "complete a left 1"}));
        QCOMPARE(animator->State(), MorvantaAnimator::States::Running);
        QCOMPARE(drained, 0);
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"keyframe k"}));
        QCOMPARE(animator->State(), MorvantaAnimator::States::Stopped);
        QCOMPARE(drained, 1);
    }

    // Play accepts an empty queue; the first tick then finds no work and sets the state back to
    // Stopped. The recorder does not listen to QueueDrained, so the empty log says nothing about
    // that event.
    void playOnAnEmptyQueueStopsAtTheFirstTick() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        animator->Play();
        animator->Tick();
        QCOMPARE(events.take(), QStringList());
        QCOMPARE(animator->State(), MorvantaAnimator::States::Stopped);
    }

    // With PreserveTimes on, a replacement gives up the time its running predecessor has already
    // used: 300 ms less 100 ms leaves 200 ms. If the predecessor has not started, or the option is
    // off, the full 300 ms stay.
    void sameNameReplacesInTheTrailingRun_data() {
        QTest::addColumn<bool>("preserveTimes");
        QTest::addColumn<int>("ranMs"); // -1: the first one has not started
        QTest::addColumn<qint64>("expectedLength");
        QTest::newRow("preserve, running") << true << 100 << qint64(200);
        QTest::newRow("preserve, not started") << true << -1 << qint64(300);
        QTest::newRow("no preserve, running") << false << 100 << qint64(300);
        QTest::newRow("no preserve, not started") << false << -1 << qint64(300);
    }

    void sameNameReplacesInTheTrailingRun() {
        QFETCH(bool, preserveTimes);
        QFETCH(int, ranMs);
        QFETCH(qint64, expectedLength);
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        animator->PreserveTimes = preserveTimes;
        animator->AddAnimation(op(QStringLiteral("x"), 0, 10, 1000));
        animator->AddAnimation(op(QStringLiteral("other"), 0, 10, 1000));
        // A row with -1 skips Play and Tick altogether, so the first "x" has no start time when it
        // is replaced.
        if (ranMs >= 0) {
            animator->Play();
            animator->Tick();
            clock.advanceMilliseconds(ranMs);
        }
        events.take();
        const OpPtr replacement = op(QStringLiteral("x"), 5, 50, 300);
        animator->AddAnimation(replacement);
        QCOMPARE(animator->OperationCount(false), 2);
        // The replacement takes over the old entry's place at index 0, in front of "other",
        // instead of joining the end. The cast is there because Operation returns the base type
        // shared by operations and keyframes.
        QCOMPARE(animator->Operation(0), std::static_pointer_cast<MorvantaAnimatorObject>(replacement));
        QCOMPARE(replacement->Length(), expectedLength);
        QCOMPARE(events.take(), QStringList()); // the replaced one leaves without a word
    }

    // The search for an equal name ends at the last keyframe. The earlier "x" belongs to another
    // segment, so both remain, with the keyframe between them. This lets a chain animate the same
    // name forward and then back.
    void sameNameAcrossAKeyframeIsKept() {
        auto animator = std::make_shared<MorvantaAnimator>();
        animator->AddAnimation(op(QStringLiteral("x"), 0, 10));
        animator->AddKeyframe();
        animator->AddAnimation(op(QStringLiteral("x"), 10, 0));
        QCOMPARE(animator->OperationCount(false), 3);
    }

    // Stop does not empty the queue at once. The following ticks walk through it segment by
    // segment and send each operation straight to its end value, while the percent still tells the
    // real elapsed time: a has run 10 of 1,000 ms, hence 1 percent with value 100. Keyframes,
    // starts and completions are still announced, so b starts and completes within one tick at 0
    // percent.
    void stopDrainsSegmentBySegmentToEndValues() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        animator->AddAnimation(op(QStringLiteral("a"), 0, 100, 1000));
        animator->AddKeyframe(keyframe(QStringLiteral("k")));
        animator->AddAnimation(op(QStringLiteral("b"), 0, 50, 1000));
        animator->Play();
        animator->Tick();
        events.take();
        animator->Stop();
        clock.advanceMilliseconds(10);
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"progress a 1 100", "complete a left 2"}));
        clock.advanceMilliseconds(10);
        animator->Tick();
        QCOMPARE(events.take(),
                 (QStringList{"keyframe k", "start b", "progress b 0 50", "complete b left 0"}));
        QCOMPARE(animator->State(), MorvantaAnimator::States::Stopped);

        // The drain is over: the next chain runs normally.
        animator->AddAnimation(op(QStringLiteral("c"), 0, 10));
        // A drain mode left switched on would finish c in its first tick with value 10. Instead c
        // starts at 0 and reaches 5 after 50 of its 100 ms.
        animator->Play();
        animator->Tick();
        clock.advanceMilliseconds(50);
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"start c", "progress c 0 0", "progress c 50 5"}));
    }

    // Stop on an empty queue has nothing to drain and must not be remembered. If it were, the
    // first tick would send a to 10 and complete it, instead of reporting 0.
    void stopWithNothingQueuedLeavesTheNextChainAlone() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        animator->Stop();
        animator->AddAnimation(op(QStringLiteral("a"), 0, 10));
        animator->Play();
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"start a", "progress a 0 0"}));
    }

    // NextKeyframe sends the running operations to their end values in the next tick, but unlike
    // Stop it leaves later segments alone. Of five entries, c, b and a leave in turn, giving 4, 3
    // and 2 left; the last two are k and d.
    void nextKeyframeEndsTheRunningSegment() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        for (const char *name : {"a", "b", "c"}) {
            animator->AddAnimation(op(QLatin1String(name), 0, 10, 1000));
        }
        animator->AddKeyframe(keyframe(QStringLiteral("k")));
        animator->AddAnimation(op(QStringLiteral("d"), 0, 10, 1000));
        animator->Play();
        animator->Tick();
        events.take();
        animator->NextKeyframe();
        clock.advanceMilliseconds(10);
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"progress c 1 10", "complete c left 4", "progress b 1 10",
                                             "complete b left 3", "progress a 1 10", "complete a left 2"}));
        // If this call were held over for the next segment, d would jump to 10 in its first tick.
        // It starts normally at 0.
        animator->NextKeyframe(); // a keyframe at the head: nothing to cut short
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"keyframe k", "start d", "progress d 0 0"}));
    }

    // Cancelling by name sets the Cancel flag on matching operations. No tick runs in this test,
    // so the flags are all it looks at. The empty name and the null pointer come first: had either
    // matched everything, the later checks that b and c are untouched would fail.
    void cancelByName() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        const OpPtr a = op(QStringLiteral("x"), 0, 10);
        const OpPtr b = op(QStringLiteral("x"), 0, 10);
        const OpPtr c = op(QStringLiteral("y"), 0, 10);
        animator->AddAnimation(a);
        animator->AddKeyframe();
        animator->AddAnimation(b);
        animator->AddAnimation(c);
        animator->Cancel(QString(), false);
        animator->Cancel(OpPtr());
        // The second argument limits the search to the current segment, the entries before the
        // first keyframe. That reaches a but not b, which has the same name; with false the whole
        // queue is searched.
        animator->Cancel(QStringLiteral("x"), true);
        QVERIFY(a->Cancel);
        QVERIFY(!b->Cancel);
        animator->Cancel(QStringLiteral("x"), false);
        QVERIFY(b->Cancel);
        QVERIFY(!c->Cancel);
        animator->Cancel(c);
        QVERIFY(c->Cancel);
    }

    // A null operation is ignored, whereas a null keyframe still adds an entry: an unnamed one
    // with no wait. Callers can therefore mark a segment boundary without building an object.
    void countsAndEntries() {
        auto animator = std::make_shared<MorvantaAnimator>();
        animator->AddAnimation(nullptr);
        QCOMPARE(animator->OperationCount(false), 0);
        animator->AddKeyframe(nullptr);
        animator->AddAnimation(op(QStringLiteral("a"), 0, 1));
        QCOMPARE(animator->OperationCount(true), 2); // a keyframe at the head: the whole count
        auto unnamed = std::dynamic_pointer_cast<MorvantaAnimatorKeyframe>(animator->Operation(0));
        QVERIFY(unnamed);
        QVERIFY(unnamed->Name.isEmpty());
        QCOMPARE(unnamed->WaitTime, 0);

        auto other = std::make_shared<MorvantaAnimator>();
        other->AddAnimation(op(QStringLiteral("a"), 0, 1));
        other->AddAnimation(op(QStringLiteral("b"), 0, 1));
        other->AddKeyframe(keyframe(QStringLiteral("k")));
        other->AddAnimation(op(QStringLiteral("c"), 0, 1));
        QCOMPARE(other->OperationCount(false), 4);
        // With true, only the entries before the first keyframe are counted: a and b, 2 out of 4.
        QCOMPARE(other->OperationCount(true), 2);
        QCOMPARE(other->Operation(2)->Name, QStringLiteral("k"));
        // An index outside the queue yields a null pointer at both ends: -1, and the count itself,
        // which is one past the last entry.
        QVERIFY(!other->Operation(-1));
        QVERIFY(!other->Operation(other->OperationCount(false)));
    }

    // 0.9 shows that a fraction of a millisecond is not rounded up: a length of 1 ms would report
    // 0 percent in the first tick, not 100.
    void operationsWithoutLengthEndAtOnce_data() {
        QTest::addColumn<double>("length");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -50.0;
        QTest::newRow("below one millisecond") << 0.9;
    }

    // The first tick reports 100 percent and the exact end value, whatever the easing. ElasticOut
    // is used so that a curve evaluated with an unusable length would show in the value.
    void operationsWithoutLengthEndAtOnce() {
        QFETCH(double, length);
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        animator->AddAnimation(op(QStringLiteral("a"), 3, 42, length, E::ElasticOut));
        animator->Play();
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"start a", "progress a 100 42", "complete a left 0"}));
    }

    void firstTickWithoutElapsedTimeGivesAFiniteValue_data() {
        QTest::addColumn<MorvantaAnimator::Easings>("easing");
        // One row per easing, with its number as the row name. The cast relies on the enumerators
        // running from 0 to EasingCount - 1 without gaps.
        for (int i = 0; i < MorvantaAnimator::EasingCount; ++i) {
            QTest::addRow("%d", i) << static_cast<MorvantaAnimator::Easings>(i);
        }
    }

    void firstTickWithoutElapsedTimeGivesAFiniteValue() {
        QFETCH(MorvantaAnimator::Easings, easing);
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        QList<double> values;
        animator->AnimationProgress = [&](MorvantaAnimator &, const OpPtr &, double, double value) {
            values << value;
        };
        animator->AddAnimation(op(QStringLiteral("a"), 0, 100, 100, easing));
        animator->Play();
        // Twelve ticks fall at 0, 10, up to 110 ms. The one at 100 ms completes the operation, so
        // the twelfth finds the queue empty and 11 values are collected. Each curve is thus
        // checked at zero elapsed time and must land on 100 at the end.
        for (int i = 0; i < 12; ++i) {
            animator->Tick();
            clock.advanceMilliseconds(10);
        }
        QCOMPARE(values.size(), 11);
        for (double value : values) {
            QVERIFY(std::isfinite(value));
        }
        QCOMPARE(values.last(), 100.0);
    }

    // An operation with nothing to change completes in its first tick in spite of its 1,000 ms.
    // The comparison has to come after the AnimationStart handler: b is built as 0 to 20 and
    // becomes 20 to 20 only there.
    void equalStartAndEndEndAtTheFirstTick() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        animator->AddAnimation(op(QStringLiteral("a"), 650, 650, 1000));
        // An adapter sets the start value when the operation starts.
        animator->AddAnimation(op(QStringLiteral("b"), 0, 20, 1000));
        animator->AnimationStart = [](MorvantaAnimator &, const OpPtr &o) {
            o->setValueStart(o->ValueEnd());
        };
        animator->Play();
        // Time passes between Play and the first tick, yet both operations report exactly 0
        // percent: their time counts from the tick that starts them.
        clock.advanceMicroseconds(1);
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"progress b 0 20", "complete b left 1", "progress a 0 650",
                                             "complete a left 0"}));
    }

    // A failing handler is reported once and its entry still leaves: nothing is retried every tick.
    void failingKeyframeHandlerIsReportedOnce_data() {
        QTest::addColumn<qint64>("wait");
        QTest::newRow("without wait") << qint64(0);
        QTest::newRow("with wait") << qint64(30);
    }

    // Ten ticks fall at 0 to 90 ms. The keyframe handler throws on its only call, the error
    // reaches the report once, and the queue still moves on to a. By 90 ms, a cannot have
    // completed its 100 ms, so it is the one entry left.
    void failingKeyframeHandlerIsReportedOnce() {
        QFETCH(qint64, wait);
        ReportCatcher catcher;
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        int fired = 0;
        animator->AtKeyframe = [&](MorvantaAnimator &, const KfPtr &) {
            ++fired;
            throw platform::RuntimeException(QStringLiteral("keyframe failed"));
        };
        animator->AddKeyframe(keyframe(QStringLiteral("k"), wait));
        animator->AddAnimation(op(QStringLiteral("a"), 0, 10));
        animator->Play();
        for (int i = 0; i < 10; ++i) {
            animator->Tick();
            clock.advanceMilliseconds(10);
        }
        QCOMPARE(fired, 1);
        QCOMPARE(catcher.reports, QStringList{"keyframe failed"});
        QCOMPARE(events.take().first(), QStringLiteral("start a"));
        QCOMPARE(animator->OperationCount(false), 1);
    }

    // A failed start handler sends a to its end value at once: 0 percent, value 10, then
    // completion. In the other row the completion handler writes its line before it throws, so
    // that line is still expected. Either way b, visited first, is unaffected.
    void failingStartOrCompleteHandlerEndsItsOperation_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("start") << "start"
                               << QStringList{"progress b 0 0", "progress a 0 10", "complete a left 1"};
        QTest::newRow("complete") << "complete"
                                  << QStringList{"progress b 0 0", "progress a 100 10", "complete a left 1"};
    }

    void failingStartOrCompleteHandlerEndsItsOperation() {
        QFETCH(QString, failing);
        QFETCH(QStringList, expected);
        ReportCatcher catcher;
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        QStringList log;
        const auto fail = [&](const OpPtr &o, const QString &event) {
            if (o->Name == QLatin1String("a") && event == failing) {
                throw std::runtime_error("handler failed");
            }
        };
        animator->AnimationStart = [&](MorvantaAnimator &, const OpPtr &o) {
            fail(o, QStringLiteral("start"));
        };
        animator->AnimationProgress = [&](MorvantaAnimator &, const OpPtr &o, double percent, double value) {
            fail(o, QStringLiteral("progress"));
            log << QStringLiteral("progress %1 %2 %3").arg(o->Name, number(percent), number(value));
        };
        animator->AnimationComplete = [&](MorvantaAnimator &sender, const OpPtr &o) {
            log << QStringLiteral("complete %1 left %2").arg(o->Name).arg(sender.OperationCount(false));
            fail(o, QStringLiteral("complete"));
        };
        // The "complete" row needs a length of 0 so that a reaches its completion handler in the
        // first tick, where the log is compared.
        animator->AddAnimation(
            op(QStringLiteral("a"), 0, 10, failing == QLatin1String("complete") ? 0 : 100));
        animator->AddAnimation(op(QStringLiteral("b"), 0, 10, 1000));
        animator->Play();
        animator->Tick();
        QCOMPARE(log, expected);
        // Five more ticks would repeat the report if a were still queued or its handler were
        // called again. b has used only 50 of its 1,000 ms by then.
        for (int i = 0; i < 5; ++i) {
            clock.advanceMilliseconds(10);
            animator->Tick();
        }
        QCOMPARE(catcher.reports, QStringList{"handler failed"});
        QCOMPARE(animator->OperationCount(false), 1); // b goes on
        QCOMPARE(animator->State(), MorvantaAnimator::States::Running);
    }

    void failingProgressHandlerIsSkippedWhileItsOperationRunsToItsEnd_data() {
        QTest::addColumn<int>("failingAtMs");
        QTest::newRow("first tick") << 0;
        QTest::newRow("half-way") << 50;
        QTest::newRow("last tick") << 100;
    }
    // A throwing progress handler does not end its operation. From that tick on a gets no more
    // progress calls, even at times when the handler would not throw, but it still completes on
    // schedule at 100 ms. Failing at 50 gives "b 0", "a 0", "b 5", "b 10", then both completions.
    void failingProgressHandlerIsSkippedWhileItsOperationRunsToItsEnd() {
        QFETCH(int, failingAtMs);
        ReportCatcher catcher;
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        QStringList log;
        int elapsedMs = 0;
        animator->AnimationProgress = [&](MorvantaAnimator &, const OpPtr &o, double, double value) {
            if (o->Name == QLatin1String("a") && elapsedMs == failingAtMs) {
                throw std::runtime_error("progress failed");
            }
            log << QStringLiteral("%1 %2").arg(o->Name, number(value));
        };
        animator->AnimationComplete = [&](MorvantaAnimator &, const OpPtr &o) {
            log << QStringLiteral("complete %1 at %2").arg(o->Name).arg(elapsedMs);
        };
        animator->AddAnimation(op(QStringLiteral("a"), 0, 10, 100));
        animator->AddAnimation(op(QStringLiteral("b"), 0, 10, 100));
        animator->Play();
        QStringList expected;
        // elapsedMs is read by the handlers and has to move in step with the clock, 50 ms at a
        // time; otherwise the failure would hit a different tick from the one the row names.
        for (; elapsedMs <= 100; elapsedMs += 50) {
            animator->Tick();
            // The error is passed on once, after the tick that met it.
            QCOMPARE(catcher.reports.size(), elapsedMs >= failingAtMs ? 1 : 0);
            clock.advanceMilliseconds(50);
        }
        // Values run from 0 to 10 over 100 ms, hence ms / 10. Both completions can be appended at
        // the end because a logs no progress at 100 ms in any row. With a failing time above 100,
        // "a 10" would fall between the two completions and this list would no longer match.
        for (int ms = 0; ms <= 100; ms += 50) {
            expected << QStringLiteral("b %1").arg(ms / 10);
            if (ms < failingAtMs) {
                expected << QStringLiteral("a %1").arg(ms / 10);
            }
        }
        expected << QStringLiteral("complete b at 100") << QStringLiteral("complete a at 100");
        QCOMPARE(log, expected);
        QCOMPARE(catcher.reports, QStringList{"progress failed"});
        QCOMPARE(animator->OperationCount(false), 0);
    }

    // The inner call returns without touching the queue. If it ran, it could visit a again from
    // within its own start, and the log would hold more than this single progress line.
    void nestedTickFromAHandlerDoesNothing() {
        platform::ManualClock clock;
        auto animator = std::make_shared<MorvantaAnimator>();
        Recorder events(*animator);
        animator->AddAnimation(op(QStringLiteral("a"), 0, 10));
        animator->AnimationStart = [](MorvantaAnimator &sender, const OpPtr &) { sender.Tick(); };
        animator->Play();
        animator->Tick();
        QCOMPARE(events.take(), (QStringList{"progress a 0 0"}));
    }

    // b completes first and its handler drops the only owning pointer, yet a still has to be
    // completed in the same tick, hence 2 completions. The animator is gone as soon as Tick
    // returns, so raw must not be used after that call.
    void handlerMayReleaseTheLastReference() {
        platform::ManualClock clock;
        auto holder = std::make_shared<MorvantaAnimator>();
        std::weak_ptr<MorvantaAnimator> watch = holder;
        MorvantaAnimator *raw = holder.get();
        raw->AddAnimation(op(QStringLiteral("a"), 0, 10, 0));
        raw->AddAnimation(op(QStringLiteral("b"), 0, 10, 0));
        int completions = 0;
        raw->AnimationComplete = [&](MorvantaAnimator &, const OpPtr &) {
            ++completions;
            holder.reset(); // the tick keeps the animator until it returns
        };
        raw->Play();
        raw->Tick();
        QCOMPARE(completions, 2);
        QVERIFY(watch.expired());
    }

    // No manual clock here: QTRY_VERIFY runs the event loop, and the animator's own timer delivers
    // the ticks. The completion handler releases the animator while that timer's timeout is still
    // on the stack.
    void realTimerRunsTheQueueAndReleasesFromItsTimeout() {
        auto holder = std::make_shared<MorvantaAnimator>();
        std::weak_ptr<MorvantaAnimator> watch = holder;
        int progress = 0;
        bool completed = false;
        QList<qint64> times;
        holder->AddAnimation(op(QStringLiteral("a"), 0, 100, 60));
        holder->AnimationProgress = [&](MorvantaAnimator &, const OpPtr &, double, double) {
            ++progress;
            times << platform::MicrosecondClock::now();
        };
        holder->AnimationComplete = [&](MorvantaAnimator &, const OpPtr &) {
            completed = true;
            holder.reset();
        };
        holder->Play();
        QTRY_VERIFY(completed);
        QVERIFY(watch.expired());
        QVERIFY(progress >= 3);
        // Single shots re-armed after each tick: never closer than the period.
        for (int i = 1; i < times.size(); ++i) {
            // Times are in microseconds, so neighbouring progress events have to be at least 9 ms
            // apart. On failure the message shows the measured gap.
            QVERIFY2(times[i] - times[i - 1] >= 9'000, qPrintable(QString::number(times[i] - times[i - 1])));
        }
        QTest::qWait(30); // the timer, released from its own timeout, goes with the event loop
    }

    void realTimerTurnsOffWhenTheQueueDrains() {
        auto animator = std::make_shared<MorvantaAnimator>();
        int events = 0;
        animator->AnimationProgress = [&](MorvantaAnimator &, const OpPtr &, double, double) { ++events; };
        animator->AddAnimation(op(QStringLiteral("a"), 0, 100, 20));
        animator->Play();
        animator->Play(); // playing again while it runs changes nothing
        // The animator is still owned here, unlike in the previous test, so reaching Stopped is
        // the queue's doing and not a result of destruction.
        QTRY_COMPARE(animator->State(), MorvantaAnimator::States::Stopped);
        const int seen = events;
        QTest::qWait(40); // a few periods: a timer still on would have ticked
        QCOMPARE(events, seen);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc code has to be included
// after it; without that include its meta-object would be undefined at link time.
CVX_TEST_MAIN(AnimatorTest)
#include "tst_animator.moc"
