#include "common/testmain.h"

#include "animation/morvantaanimatorcontainer.h"
#include "animation/morvantaanimatorcontrol.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/unhandled.h"

#include <QWidget>

#include <memory>

using namespace animation;
using E = MorvantaAnimator::Easings;
using OpPtr = MorvantaAnimator::OperationPtr;
using KfPtr = MorvantaAnimator::KeyframePtr;

namespace {

QString number(double value) {
    return QString::number(value, 'g', 10);
}

struct Window {
    QWidget window;
    QWidget *panel;

    Window() : panel(new QWidget(&window)) {
        window.resize(800, 600);
        panel->setObjectName(QStringLiteral("pages"));
        panel->setGeometry(100, 50, 300, 200);
        window.show();
    }
};

template <typename Adapter> struct AdapterKind { using type = Adapter; };

// Runs `body` with the control adapter's type or the container adapter's, as the row says.
template <typename Body> void withAdapter(bool container, Body body) {
    if (container) {
        body(AdapterKind<MorvantaAnimatorContainer>());
    } else {
        body(AdapterKind<MorvantaAnimatorControl>());
    }
}

// A row for each adapter, for the behaviour the two share.
void addAdapterKinds() {
    QTest::addColumn<bool>("container");
    QTest::newRow("control") << false;
    QTest::newRow("container") << true;
}

} // namespace

class AdaptersTest : public QObject {
    Q_OBJECT
private slots:
    void moveToWhereTheTargetIsFinishesAtTheFirstTick() {
        platform::ManualClock clock;
        Window w;
        auto adapter = MorvantaAnimatorControl::Create(w.panel);
        QStringList progress;
        int finished = 0;
        adapter
            ->OnProgress([&](MorvantaAnimatorControl &, const OpPtr &op, double value) {
                progress << op->Name + QLatin1Char(' ') + number(value);
            })
            .OnComplete([&](MorvantaAnimatorControl &a) {
                QCOMPARE(&a, adapter.get());
                ++finished;
            })
            .Move(100, 50, 300, E::SineOut)
            .Play(true);
        adapter->Tick();
        QCOMPARE(progress, (QStringList{"top_pages 50", "left_pages 100"}));
        QCOMPARE(finished, 1);
        QCOMPARE(w.panel->pos(), QPoint(100, 50));
    }

    void writtenValuesAreTruncatedTowardZero_data() {
        QTest::addColumn<QString>("axis");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("expected");
        QTest::newRow("width 99.99") << "width" << 99.99 << 99;
        QTest::newRow("left -3.7") << "left" << -3.7 << -3;
        QTest::newRow("top 12.5") << "top" << 12.5 << 12;
        QTest::newRow("height 140.999") << "height" << 140.999 << 140;
    }

    void writtenValuesAreTruncatedTowardZero() {
        QFETCH(QString, axis);
        QFETCH(double, end);
        QFETCH(int, expected);
        platform::ManualClock clock;
        Window w;
        auto adapter = MorvantaAnimatorControl::Create(w.panel);
        QList<double> values;
        adapter->OnProgress([&](MorvantaAnimatorControl &, const OpPtr &, double value) { values << value; });
        adapter->AddOperation(std::make_shared<MorvantaAnimatorOperation>(axis + QStringLiteral("_pages"), 0,
                                                                          end, 100, E::Linear));
        adapter->Play(true);
        adapter->Tick();
        clock.advanceMilliseconds(100);
        adapter->Tick();
        QCOMPARE(values.last(), end);
        const QRect g = w.panel->geometry();
        const int written = axis == QLatin1String("width")  ? g.width()
                            : axis == QLatin1String("left") ? g.x()
                            : axis == QLatin1String("top")  ? g.y()
                                                            : g.height();
        QCOMPARE(written, expected);
    }

    void intermediateValuesAreTruncatedTowardZero() {
        platform::ManualClock clock;
        Window w;
        w.panel->move(0, 0);
        auto adapter = MorvantaAnimatorControl::Create(w.panel);
        double last = 0;
        adapter->OnProgress([&](MorvantaAnimatorControl &, const OpPtr &op, double value) {
            if (op->Name.startsWith(QLatin1String("left_"))) {
                last = value;
            }
        });
        adapter->Move(-10, 0, 100, E::Linear).Play(true);
        adapter->Tick();
        clock.advanceMilliseconds(37);
        adapter->Tick();
        QVERIFY(qAbs(last + 3.7) < 1e-9);
        QCOMPARE(w.panel->x(), -3);
        adapter->Destroy(); // the chain is cut off here: let the adapter go with this test
    }

    void secondMoveRetargetsTheFirst() {
        platform::ManualClock clock;
        Window w;
        w.panel->move(0, 0);
        auto adapter = MorvantaAnimatorControl::Create(w.panel);
        adapter->Move(10, 10, 300, E::Linear).Move(50, 50, 300, E::Linear).Play(true);
        adapter->Tick();
        clock.advanceMilliseconds(150);
        adapter->Tick();
        QCOMPARE(w.panel->pos(), QPoint(25, 25));
        clock.advanceMilliseconds(150);
        adapter->Tick();
        QCOMPARE(w.panel->pos(), QPoint(50, 50));
        QCOMPARE(adapter->State(), MorvantaAnimator::States::Stopped);
    }

    void operationBehindAKeyframeStartsFromTheValueAtThatMoment() {
        platform::ManualClock clock;
        Window w;
        auto adapter = MorvantaAnimatorControl::Create(w.panel);
        QStringList firstValues;
        adapter->OnProgress([&](MorvantaAnimatorControl &, const OpPtr &op, double value) {
            if (op->Name.startsWith(QLatin1String("width_")) ||
                op->Name.startsWith(QLatin1String("height_"))) {
                firstValues << op->Name + QLatin1Char(' ') + number(value);
            }
        });
        adapter->Move(200, 50, 100, E::Linear).AddKeyframe(0).Resize(400, 300, 100, E::Linear).Play(true);
        adapter->Tick();
        QCOMPARE(adapter->State(), MorvantaAnimator::States::Running);
        QVERIFY(firstValues.isEmpty());
        w.panel->resize(310, 220); // someone else changes the size while the move runs
        clock.advanceMilliseconds(100);
        adapter->Tick();
        QCOMPARE(w.panel->pos(), QPoint(200, 50));
        adapter->Tick();
        QCOMPARE(firstValues, (QStringList{"height_pages 220", "width_pages 310"}));
        adapter->Destroy();
    }

    void shakeMovesOutAndBack() {
        platform::ManualClock clock;
        Window w;
        auto adapter = MorvantaAnimatorControl::Create(w.panel);
        QList<int> atKeyframes;
        int finishedAt = -1;
        adapter
            ->OnKeyframe([&](const KfPtr &keyframe) {
                QVERIFY(keyframe->Name.isEmpty());
                QCOMPARE(keyframe->WaitTime, 0);
                atKeyframes << w.panel->x();
            })
            .OnComplete([&](MorvantaAnimatorControl &) { finishedAt = w.panel->x(); })
            .Shake(3, 10, 0, 400, E::QuadOut)
            .Play(true);
        qint64 elapsed = 0;
        while (finishedAt < 0 && elapsed < 2000) {
            adapter->Tick();
            clock.advanceMilliseconds(10);
            elapsed += 10;
        }
        QCOMPARE(atKeyframes, (QList<int>{110, 90, 110, 90}));
        QCOMPARE(finishedAt, 100);
        QCOMPARE(w.panel->y(), 50);
        // Five moves of 100 ms, each keyframe taking its own tick.
        QVERIFY2(elapsed >= 500 && elapsed <= 560, qPrintable(QString::number(elapsed)));
    }

    void shakeWithoutRepeatsIsOneMoveOutAndBack() {
        platform::ManualClock clock;
        Window w;
        auto adapter = MorvantaAnimatorControl::Create(w.panel);
        QList<QPoint> atKeyframes;
        QList<double> lengths;
        adapter->OnKeyframe([&](const KfPtr &) { atKeyframes << w.panel->pos(); })
            .OnProgress([&](MorvantaAnimatorControl &, const OpPtr &op, double) {
                if (lengths.isEmpty() || lengths.last() != double(op->Length())) {
                    lengths << double(op->Length());
                }
            })
            .Shake(0, 8, 8, 300, E::Linear)
            .Play(true);
        for (int i = 0; i < 70; ++i) {
            adapter->Tick();
            clock.advanceMilliseconds(10);
        }
        QCOMPARE(atKeyframes, QList<QPoint>{QPoint(108, 58)});
        QCOMPARE(w.panel->pos(), QPoint(100, 50));
        QCOMPARE(lengths, QList<double>{300});
    }

    void keyframeVariants() {
        platform::ManualClock clock;
        Window w;
        auto adapter = MorvantaAnimatorControl::Create(w.panel);
        QStringList seen;
        adapter
            ->OnKeyframe(
                [&](const KfPtr &k) { seen << k->Name + QLatin1Char('/') + QString::number(k->WaitTime); })
            .AddKeyframe(QString(), 0)
            .AddKeyframe(-5)
            .AddKeyframe(0)
            .AddKeyframe(KfPtr())
            .AddKeyframe(QStringLiteral("named"), 20)
            .Play(true);
        for (int i = 0; i < 8; ++i) {
            adapter->Tick();
            clock.advanceMilliseconds(10);
        }
        QCOMPARE(seen, (QStringList{"/0", "/0", "/0", "named/20"}));
    }

    // The browser window hands its navigation target to its keyframe callback this way.
    void keyframeCarriesTheCallersData() {
        platform::ManualClock clock;
        Window w;
        struct Target {
            QString page;
        };
        auto adapter = MorvantaAnimatorControl::Create(w.panel);
        auto switchFrame = std::make_shared<MorvantaAnimatorKeyframe>();
        switchFrame->Name = QStringLiteral("panelSwitch");
        switchFrame->Tag = std::make_shared<Target>(Target{QStringLiteral("Getting started")});
        QString shown;
        adapter
            ->OnKeyframe([&](const KfPtr &keyframe) {
                QCOMPARE(keyframe, switchFrame);
                if (keyframe->Name == QLatin1String("panelSwitch")) {
                    shown = std::any_cast<std::shared_ptr<Target>>(keyframe->Tag)->page;
                }
            })
            .Resize(300, 0, 250, E::SineOut)
            .AddKeyframe(switchFrame)
            .Resize(300, 200, 250, E::SineOut)
            .Play(true);
        for (int i = 0; i < 60; ++i) {
            adapter->Tick();
            clock.advanceMilliseconds(10);
        }
        QCOMPARE(shown, QStringLiteral("Getting started"));
        QCOMPARE(w.panel->size(), QSize(300, 200));
    }

    void addedOperationsDriveOnlyTheirAxis() {
        platform::ManualClock clock;
        Window w;
        auto adapter = MorvantaAnimatorControl::Create(w.panel);
        QStringList progress;
        adapter->OnProgress([&](MorvantaAnimatorControl &, const OpPtr &op, double value) {
            progress << op->Name + QLatin1Char(' ') + number(value);
        });
        adapter
            ->AddOperation(std::make_shared<MorvantaAnimatorOperation>(QStringLiteral("opacity_pages"), 0, 1,
                                                                       0, E::Linear))
            .AddOperation(
                std::make_shared<MorvantaAnimatorOperation>(QStringLiteral("Left_pages"), 0, 7, 0, E::Linear))
            .AddOperation(std::make_shared<MorvantaAnimatorOperation>(QStringLiteral("left_custom"), 0, 7, 0,
                                                                      E::Linear))
            .AddOperation(nullptr)
            .Play(true);
        adapter->Tick();
        QCOMPARE(progress, (QStringList{"left_custom 7", "Left_pages 7", "opacity_pages 1"}));
        QCOMPARE(w.panel->geometry(), QRect(7, 50, 300, 200));
    }

    void finishCallbackRunsOncePerDrainedQueue() {
        platform::ManualClock clock;
        Window w;
        auto adapter = MorvantaAnimatorControl::Create(w.panel);
        int finished = 0;
        adapter->OnComplete([&](MorvantaAnimatorControl &) { ++finished; })
            .Move(0, 0, 100, E::CubicOut)
            .Resize(10, 10, 100, E::CubicOut)
            .Play(true);
        QCOMPARE(adapter->State(), MorvantaAnimator::States::Running);
        adapter->Tick();
        clock.advanceMilliseconds(100); // all four end in this tick
        adapter->Tick();
        QCOMPARE(finished, 1);
        QCOMPARE(w.panel->geometry(), QRect(0, 0, 10, 10));
        QCOMPARE(adapter->State(), MorvantaAnimator::States::Stopped);
        adapter->Tick();
        QCOMPARE(finished, 1);

        // Played again, the same adapter runs a new chain with the same callbacks.
        adapter->Move(5, 5, 50, E::Linear).Play(true);
        adapter->Tick();
        clock.advanceMilliseconds(50);
        adapter->Tick();
        QCOMPARE(finished, 2);
    }

    void stopLandsWhereTheChainWouldEnd() {
        platform::ManualClock clock;
        Window w;
        auto adapter = MorvantaAnimatorControl::Create(w.panel);
        int finished = 0;
        adapter->OnComplete([&](MorvantaAnimatorControl &) { ++finished; })
            .Move(0, 0, 1000, E::Linear)
            .AddKeyframe(0)
            .Resize(20, 30, 1000, E::Linear)
            .Play(true);
        adapter->Tick();
        adapter->Stop();
        adapter->Tick();
        adapter->Tick();
        QCOMPARE(w.panel->geometry(), QRect(0, 0, 20, 30));
        QCOMPARE(finished, 1);
    }

    void nextKeyframeCutsTheSegmentShort() {
        platform::ManualClock clock;
        Window w;
        auto adapter = MorvantaAnimatorControl::Create(w.panel);
        adapter->Move(0, 0, 1000, E::Linear).AddKeyframe(0).Resize(20, 30, 1000, E::Linear).Play(true);
        adapter->Tick();
        adapter->NextKeyframe();
        adapter->Tick();
        QCOMPARE(w.panel->pos(), QPoint(0, 0));
        QCOMPARE(w.panel->size(), QSize(300, 200));
        adapter->Destroy();
    }

    // How long a played adapter lives: one played with auto-destroy goes inside the tick that
    // finishes its chain, even a chain that ends with a keyframe; one played without stays until
    // it is released.
    void aPlayedAdapterGoesWhenItsChainFinishes_data() {
        QTest::addColumn<bool>("container");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("endsWithKeyframe");
        QTest::addColumn<bool>("autoDestroy");
        QTest::addColumn<int>("finishedAtFirstTick");
        QTest::addColumn<bool>("goneAtSecondTick");
        for (const bool container : {false, true}) {
            const QByteArray kind = container ? "container: " : "control: ";
            QTest::newRow(QByteArray(kind + "auto-destroyed, inside its own completion").constData())
                << container << 50 << false << true << 0 << true;
            QTest::newRow(QByteArray(kind + "without auto-destroy, until released").constData())
                << container << 0 << false << false << 1 << false;
            QTest::newRow(QByteArray(kind + "auto-destroyed, chain ending with a keyframe").constData())
                << container << 0 << true << true << 0 << true;
        }
    }
    void aPlayedAdapterGoesWhenItsChainFinishes() {
        QFETCH(bool, container);
        QFETCH(int, length);
        QFETCH(bool, endsWithKeyframe);
        QFETCH(bool, autoDestroy);
        QFETCH(int, finishedAtFirstTick);
        QFETCH(bool, goneAtSecondTick);
        withAdapter(container, [&](auto kind) {
            using Adapter = typename decltype(kind)::type;
            platform::ManualClock clock;
            Window w;
            std::weak_ptr<Adapter> watch;
            Adapter *raw = nullptr;
            int finished = 0;
            {
                auto adapter = Adapter::Create(w.panel);
                watch = adapter;
                raw = adapter.get();
                adapter->OnComplete([&](Adapter &) { ++finished; }).Move(0, 0, length, E::Linear);
                if (endsWithKeyframe) {
                    adapter->AddKeyframe(0);
                }
                adapter->Play(autoDestroy);
            }
            QVERIFY(!watch.expired()); // its own reference keeps it while it plays
            raw->Tick();
            QCOMPARE(finished, finishedAtFirstTick);
            QVERIFY(!watch.expired());
            clock.advanceMilliseconds(length);
            raw->Tick(); // an auto-destroyed adapter is released in here: the keyframe leaves, the queue
                         // drains
            QCOMPARE(finished, 1);
            QCOMPARE(watch.expired(), goneAtSecondTick);
            if (!goneAtSecondTick) {
                raw->Destroy();
                QVERIFY(watch.expired());
            }
            QCOMPARE(w.panel->pos(), QPoint(0, 0));
        });
    }

    void autoDestroyedAdapterGoesOnTheRealTimer() {
        Window w;
        std::weak_ptr<MorvantaAnimatorControl> watch;
        int finished = 0;
        {
            auto adapter = MorvantaAnimatorControl::Create(w.panel);
            watch = adapter;
            adapter->OnComplete([&](MorvantaAnimatorControl &) { ++finished; })
                .Move(20, 30, 60, E::SineOut)
                .Resize(100, 80, 60, E::SineOut)
                .Play(true);
        }
        QTRY_VERIFY(watch.expired());
        QCOMPARE(finished, 1);
        QCOMPARE(w.panel->geometry(), QRect(20, 30, 100, 80));
        QTest::qWait(30); // the released timer goes with the event loop, not under a later case
    }

    // Played again from its finish callback, an auto-destroyed adapter still goes, and the new
    // chain goes with it.
    void replayFromTheFinishCallbackDoesNotKeepTheAdapter() {
        Window w;
        std::weak_ptr<MorvantaAnimatorControl> watch;
        {
            auto adapter = MorvantaAnimatorControl::Create(w.panel);
            watch = adapter;
            adapter
                ->OnComplete(
                    [](MorvantaAnimatorControl &self) { self.Move(500, 500, 40, E::Linear).Play(true); })
                .Move(10, 10, 30, E::Linear)
                .Play(true);
        }
        QTRY_VERIFY(watch.expired());
        QTest::qWait(80); // longer than the new chain: had it run on, the panel would have moved
        QCOMPARE(w.panel->pos(), QPoint(10, 10));
    }

    void failingCallbackIsReportedOnceAndTheAdapterStillGoes() {
        QStringList reports;
        platform::setUnhandledErrorHandler(
            [&](const platform::RuntimeException &e) { reports << e.message(); });
        platform::ManualClock clock;
        Window w;
        std::weak_ptr<MorvantaAnimatorControl> watch;
        MorvantaAnimatorControl *raw = nullptr;
        int finished = 0;
        int leftCalls = 0;
        {
            auto adapter = MorvantaAnimatorControl::Create(w.panel);
            watch = adapter;
            raw = adapter.get();
            adapter
                ->OnProgress([&](MorvantaAnimatorControl &, const OpPtr &op, double) {
                    if (op->Name.startsWith(QLatin1String("left_"))) {
                        ++leftCalls;
                        throw platform::RuntimeException(QStringLiteral("progress failed"));
                    }
                })
                .OnComplete([&](MorvantaAnimatorControl &) {
                    ++finished;
                    throw platform::RuntimeException(QStringLiteral("finish failed"));
                })
                .Move(0, 0, 100, E::Linear)
                .Play(true);
        }
        raw->Tick(); // left's callback fails; it is not called again, and both moves go on
        QCOMPARE(reports, QStringList{"progress failed"});
        QVERIFY(!watch.expired());
        clock.advanceMilliseconds(50);
        raw->Tick();
        QCOMPARE(w.panel->y(), 25);
        QCOMPARE(leftCalls, 1);
        QCOMPARE(reports, QStringList{"progress failed"});
        clock.advanceMilliseconds(50);
        raw->Tick();
        QCOMPARE(finished, 1);
        // Never left half-way.
        QCOMPARE(w.panel->pos(), QPoint(0, 0));
        QCOMPARE(leftCalls, 1);
        QCOMPARE(reports, (QStringList{"progress failed", "finish failed"}));
        QVERIFY(watch.expired());
        platform::setUnhandledErrorHandler(nullptr);
    }

    void aTargetThatGoesDropsTheChain() {
        platform::ManualClock clock;
        auto w = std::make_unique<Window>();
        auto adapter = MorvantaAnimatorControl::Create(w->panel);
        std::weak_ptr<MorvantaAnimatorControl> watch = adapter;
        int finished = 0;
        int progress = 0;
        int keyframes = 0;
        adapter->OnComplete([&](MorvantaAnimatorControl &) { ++finished; })
            .OnProgress([&](MorvantaAnimatorControl &, const OpPtr &, double) { ++progress; })
            .OnKeyframe([&](const KfPtr &) { ++keyframes; })
            .Move(0, 0, 100, E::Linear)
            .AddKeyframe(0)
            .Resize(10, 10, 100, E::Linear)
            .Play(true);
        adapter->Tick();
        QCOMPARE(progress, 2);
        w.reset(); // the window deletes the panel
        QVERIFY(!adapter->Target());
        progress = 0;
        for (int i = 0; i < 25; ++i) {
            clock.advanceMilliseconds(10);
            adapter->Tick();
        }
        QCOMPARE(progress, 0);
        QCOMPARE(keyframes, 0);
        QCOMPARE(finished, 0);
        QCOMPARE(adapter->State(), MorvantaAnimator::States::Stopped);
        // The adapter let go of itself: only the test holds it now.
        adapter.reset();
        QVERIFY(watch.expired());
    }

    void aWindowClosedByItsOwnCallbackGetsNoFurtherCall() {
        platform::ManualClock clock;
        auto w = std::make_unique<Window>();
        std::weak_ptr<MorvantaAnimatorControl> watch;
        QStringList calls;
        {
            auto adapter = MorvantaAnimatorControl::Create(w->panel);
            watch = adapter;
            adapter
                ->OnProgress([&](MorvantaAnimatorControl &, const OpPtr &op, double) {
                    calls << op->Name.section(QLatin1Char('_'), 0, 0);
                    if (calls.size() == 3) {
                        w.reset();
                    }
                })
                .OnKeyframe([&](const KfPtr &) { calls << QStringLiteral("keyframe"); })
                .OnComplete([&](MorvantaAnimatorControl &) { calls << QStringLiteral("finish"); })
                .Move(0, 0, 100, E::Linear)
                .AddKeyframe(0)
                .Resize(10, 10, 100, E::Linear)
                .Play(true);
        }
        auto adapter = watch.lock();
        for (int i = 0; i < 3 && adapter; ++i) {
            adapter->Tick();
            clock.advanceMilliseconds(50);
        }
        adapter.reset();
        QCOMPARE(calls, (QStringList{"top", "left", "top"}));
        QVERIFY(watch.expired());
    }

    void aForgottenAdapterGoesWithItsWindowOnTheRealTimer() {
        auto w = std::make_unique<Window>();
        std::weak_ptr<MorvantaAnimatorControl> watch;
        int calls = 0;
        {
            auto adapter = MorvantaAnimatorControl::Create(w->panel);
            watch = adapter;
            adapter->OnProgress([&](MorvantaAnimatorControl &, const OpPtr &, double) { ++calls; })
                .OnComplete([&](MorvantaAnimatorControl &) { ++calls; })
                .Move(0, 0, 2000, E::Linear)
                .Play(true);
        }
        QTRY_VERIFY(calls > 0);
        w.reset();
        const int before = calls;
        QTRY_VERIFY(watch.expired());
        QTest::qWait(50); // a few ticks: a callback still bound would have run
        QCOMPARE(calls, before);
    }

    void replacedTargetIsDrivenFromTheNextTick() {
        platform::ManualClock clock;
        Window w;
        auto *other = new QWidget(&w.window);
        other->setGeometry(0, 0, 10, 10);
        auto adapter = MorvantaAnimatorControl::Create(w.panel);
        adapter->Move(200, 50, 100, E::Linear).Play(true);
        adapter->Tick();
        clock.advanceMilliseconds(50);
        adapter->Tick();
        QCOMPARE(w.panel->x(), 150);
        adapter->setTarget(other);
        clock.advanceMilliseconds(25);
        adapter->Tick();
        QCOMPARE(other->x(), 175);
        QCOMPARE(w.panel->x(), 150);
        adapter->Destroy();
    }

    void containerRunsItsSegmentsInTurn() {
        platform::ManualClock clock;
        Window w;
        auto *box = new QWidget(&w.window);
        box->setGeometry(10, 10, 100, 30);
        auto adapter = MorvantaAnimatorContainer::Create(box);
        QList<QStringList> perTick;
        int finished = 0;
        adapter
            ->OnProgress([&](MorvantaAnimatorContainer &, const OpPtr &op, double) {
                perTick.last() << op->Name.section(QLatin1Char('_'), 0, 0);
                QVERIFY(op->Name.section(QLatin1Char('_'), 1).toLongLong() < 10000000);
            })
            .Move(40, 20, 100, E::SineOut)
            .AddKeyframe(0)
            .Resize(200, 60, 100, E::SineOut)
            .Move(0, 0, 300, E::SineOut) // merges into the next Move
            .Move(30, 40, 100, E::SineOut)
            .OnComplete([&](MorvantaAnimatorContainer &a) {
                QCOMPARE(&a, adapter.get());
                ++finished;
            })
            .Play(true);
        for (int i = 0; i < 5; ++i) {
            perTick << QStringList();
            adapter->Tick();
            clock.advanceMilliseconds(50);
        }
        // The first move alone (its last report at 100 ms), the keyframe, then the four together.
        QCOMPARE(perTick, (QList<QStringList>{{"top", "left"},
                                              {"top", "left"},
                                              {"top", "left"},
                                              {"top", "left", "height", "width"},
                                              {"top", "left", "height", "width"}}));
        QCOMPARE(finished, 0);
        perTick << QStringList();
        adapter->Tick();
        QCOMPARE(finished, 1);
        QCOMPARE(box->geometry(), QRect(30, 40, 200, 60));
    }

    void adaptersWithTheirOwnAnimatorsKeepApart_data() { addAdapterKinds(); }
    void adaptersWithTheirOwnAnimatorsKeepApart() {
        QFETCH(bool, container);
        withAdapter(container, [](auto kind) {
            using Adapter = typename decltype(kind)::type;
            platform::ManualClock clock;
            Window w;
            auto *first = new QWidget(&w.window);
            auto *second = new QWidget(&w.window);
            first->setGeometry(0, 0, 10, 10);
            second->setGeometry(0, 0, 10, 10);
            auto a = Adapter::Create(first);
            auto b = Adapter::Create(second);
            a->Move(100, 0, 100, E::Linear).Play(true);
            b->Move(0, 100, 100, E::Linear).Play(true);
            a->Tick();
            b->Tick();
            clock.advanceMilliseconds(100);
            a->Tick();
            b->Tick();
            QCOMPARE(first->pos(), QPoint(100, 0));
            QCOMPARE(second->pos(), QPoint(0, 100));
        });
    }

    void adapterWithoutTargetQueuesNothing_data() { addAdapterKinds(); }
    void adapterWithoutTargetQueuesNothing() {
        QFETCH(bool, container);
        withAdapter(container, [](auto kind) {
            using Adapter = typename decltype(kind)::type;
            platform::ManualClock clock;
            auto adapter = Adapter::Create(nullptr);
            int progress = 0;
            int finished = 0;
            adapter->OnProgress([&](Adapter &, const OpPtr &, double) { ++progress; })
                .OnComplete([&](Adapter &) { ++finished; })
                .Move(1, 1, 10, E::Linear)
                .Resize(1, 1, 10, E::Linear)
                .Shake(1, 1, 1, 10, E::Linear)
                .Play(true);
            adapter->Tick();
            QCOMPARE(progress, 0);
            QCOMPARE(finished, 1);
            QCOMPARE(adapter->State(), MorvantaAnimator::States::Stopped);
        });
    }
};

CVX_TEST_MAIN(AdaptersTest)
#include "tst_adapters.moc"
