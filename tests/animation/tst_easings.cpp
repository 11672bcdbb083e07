/*
 * Checks the easing curves of MorvantaAnimator::Ease against known numbers and against each other.
 * One table of 31 curves, each with seven reference values, feeds both the check of the
 * enumeration's numbering and the data-driven check of the curves on the range 0 to 100. A second
 * data set uses other ranges, joints and limits, with a tolerance for each case. The last test
 * needs no table: it derives each Out curve from its In curve, which relies on the enumerators'
 * order that the first test pins down.
 */
#include "common/testmain.h"

#include "animation/morvantaanimator.h"

#include <cmath>

using animation::MorvantaAnimator;
using E = MorvantaAnimator::Easings;

// Lets Qt's meta-type system carry the enum, so that a test data column can hold it and QFETCH can
// read it back. The macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(MorvantaAnimator::Easings)

namespace {

// Reference values from the curves' formulas, start 0 and end 100, at
// t = 0, 0.1, 0.25, 0.5, 0.75, 0.9 and 1. The elastic curves' singular points carry their limits.
struct Row {
    const char *name;
    E easing;
    // The integer the enumerator must have, written out by hand so that a reordered enumeration
    // shows up as a mismatch.
    int value;
    // at[i] is the expected value at times[i]; the two arrays must keep the same length and order.
    double at[7];
};

// Example: QuadInOut at 0.25 is 2 × 0.25² = 0.125, so 12.5 on this scale. The Expo curves miss
// their ends on purpose: ExpoIn at 0 is 100 × 2^-10, about 0.097656, not 0. Back and Elastic
// values may leave the range from 0 to 100.
const Row rows[] = {
    {"Linear", E::Linear, 0, {0, 10, 25, 50, 75, 90, 100}},
    {"QuadIn", E::QuadIn, 1, {0, 1, 6.25, 25, 56.25, 81, 100}},
    {"QuadOut", E::QuadOut, 2, {0, 19, 43.75, 75, 93.75, 99, 100}},
    {"QuadInOut", E::QuadInOut, 3, {0, 2, 12.5, 50, 87.5, 98, 100}},
    {"CubicIn", E::CubicIn, 4, {0, 0.1, 1.5625, 12.5, 42.1875, 72.9, 100}},
    {"CubicOut", E::CubicOut, 5, {0, 27.1, 57.8125, 87.5, 98.4375, 99.9, 100}},
    {"CubicInOut", E::CubicInOut, 6, {0, 0.4, 6.25, 50, 93.75, 99.6, 100}},
    {"QuartIn", E::QuartIn, 7, {0, 0.01, 0.390625, 6.25, 31.640625, 65.61, 100}},
    {"QuartOut", E::QuartOut, 8, {0, 34.39, 68.359375, 93.75, 99.609375, 99.99, 100}},
    {"QuartInOut", E::QuartInOut, 9, {0, 0.08, 3.125, 50, 96.875, 99.92, 100}},
    {"QuintIn", E::QuintIn, 10, {0, 0.001, 0.09765625, 3.125, 23.73046875, 59.049, 100}},
    {"QuintOut", E::QuintOut, 11, {0, 40.951, 76.26953125, 96.875, 99.90234375, 99.999, 100}},
    {"QuintInOut", E::QuintInOut, 12, {0, 0.016, 1.5625, 50, 98.4375, 99.984, 100}},
    {"SineIn", E::SineIn, 13, {0, 1.231166, 7.612047, 29.289322, 61.731657, 84.356553, 100}},
    {"SineOut", E::SineOut, 14, {0, 15.643447, 38.268343, 70.710678, 92.387953, 98.768834, 100}},
    {"SineInOut", E::SineInOut, 15, {0, 2.447174, 14.644661, 50, 85.355339, 97.552826, 100}},
    {"ExpoIn", E::ExpoIn, 16, {0.097656, 0.195312, 0.552427, 3.125, 17.67767, 50, 100}},
    {"ExpoOut", E::ExpoOut, 17, {0, 50, 82.32233, 96.875, 99.447573, 99.804688, 99.902344}},
    {"ExpoInOut", E::ExpoInOut, 18, {0.048828, 0.195312, 1.5625, 50, 98.4375, 99.804688, 99.951172}},
    {"CircIn", E::CircIn, 19, {0, 0.501256, 3.175416, 13.39746, 33.856217, 56.411011, 100}},
    {"CircOut", E::CircOut, 20, {0, 43.588989, 66.143783, 86.60254, 96.824584, 99.498744, 100}},
    {"CircInOut", E::CircInOut, 21, {0, 1.010205, 6.69873, 50, 93.30127, 98.989795, 100}},
    {"ElasticIn", E::ElasticIn, 22, {0, -0.216522, -0.132522, -0.265288, -0.398151, 21.544997, 100}},
    {"ElasticOut", E::ElasticOut, 23, {0, 78.455003, 100.398151, 100.265288, 100.132522, 100.216522, 100}},
    {"ElasticInOut", E::ElasticInOut, 24, {0, 0.456473, -0.132644, 50, 100.132644, 99.543527, 100}},
    {"BackIn", E::BackIn, 25, {0, -1.431422, -6.413656, -8.76975, 18.259031, 59.117202, 100}},
    {"BackOut", E::BackOut, 26, {0, 40.882798, 81.740969, 108.76975, 106.413656, 101.431422, 100}},
    {"BackInOut", E::BackInOut, 27, {0, -2.322528, -4.384875, 50, 104.384875, 102.322528, 100}},
    {"BounceIn", E::BounceIn, 28, {-0.003127, 1.17737, 2.742807, 23.441248, 52.734375, 92.4375, 100}},
    {"BounceOut", E::BounceOut, 29, {0, 7.5625, 47.265625, 76.558752, 97.257193, 98.82263, 100.003127}},
    {"BounceInOut",
     E::BounceInOut,
     30,
     {-0.001563, 3.001122, 11.720624, 50, 88.279376, 96.998878, 100.001563}},
};

const double times[7] = {0, 0.1, 0.25, 0.5, 0.75, 0.9, 1};

} // namespace

class EasingsTest : public QObject {
    Q_OBJECT
private slots:
    void enumerationHasItsValues() {
        // Ties the table to the enumeration: a curve added without a row, or a changed count,
        // fails here before the values are compared.
        QCOMPARE(int(std::size(rows)), MorvantaAnimator::EasingCount);
        for (const Row &row : rows) {
            QCOMPARE(static_cast<int>(row.easing), row.value);
        }
    }

    // Qt Test pairs this function with the test of the same name without "_data" and runs that
    // test once for each row added here.
    void curveMatchesItsFormula_data() {
        QTest::addColumn<MorvantaAnimator::Easings>("easing");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected");
        for (const Row &row : rows) {
            for (int i = 0; i < 7; ++i) {
                QTest::addRow("%s@%g", row.name, times[i]) << row.easing << times[i] << row.at[i];
            }
        }
    }

    void curveMatchesItsFormula() {
        QFETCH(MorvantaAnimator::Easings, easing);
        QFETCH(double, t);
        QFETCH(double, expected);
        const double value = MorvantaAnimator::Ease(easing, 0, 100, t);
        // A NaN would fail the comparison below as well; testing it first gives a message that
        // names the cause.
        QVERIFY2(std::isfinite(value), "a curve gave a value that is not a finite number");
        // Many table entries are rounded to six decimals and so up to 5e-7 off; 1e-6 leaves room
        // for that and little more.
        QVERIFY2(
            std::abs(value - expected) < 1e-6,
            qPrintable(QStringLiteral("%1 instead of %2").arg(value, 0, 'g', 12).arg(expected, 0, 'g', 12)));
    }

    void curveAtAWiderRange_data() {
        QTest::addColumn<MorvantaAnimator::Easings>("easing");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected");
        // The largest difference allowed, itself included, so 0.0 asks for the exact number.
        QTest::addColumn<double>("tolerance");
        QTest::newRow("linear half") << E::Linear << 0.0 << 10.0 << 0.5 << 5.0 << 0.0;
        QTest::newRow("sine out half") << E::SineOut << 0.0 << 100.0 << 0.5 << 70.71067811865476 << 1e-12;
        // With the end below the start the change is negative: 100 + (0 - 100) × 0.5² = 75.
        QTest::newRow("falling range") << E::QuadIn << 100.0 << 0.0 << 0.5 << 75.0 << 0.0;
        QTest::newRow("in-out first half") << E::QuadInOut << 100.0 << 300.0 << 0.25 << 125.0 << 0.0;
        QTest::newRow("in-out midpoint") << E::QuadInOut << 100.0 << 300.0 << 0.5 << 200.0 << 0.0;
        QTest::newRow("in-out second half") << E::QuadInOut << 100.0 << 300.0 << 0.75 << 275.0 << 0.0;
        QTest::newRow("back in undershoot") << E::BackIn << 0.0 << 100.0 << 0.42 << -10.000405296 << 1e-8;
        QTest::newRow("back out overshoot") << E::BackOut << 0.0 << 100.0 << 0.58 << 110.000405296 << 1e-8;
        QTest::newRow("back in-out") << E::BackInOut << 0.0 << 100.0 << 0.21 << -5.000202648 << 1e-8;
        // Expo does not start at the start value: 1024 × 2^-10 = 1.
        QTest::newRow("expo in at 0") << E::ExpoIn << 0.0 << 1024.0 << 0.0 << 1.0 << 1e-12;
        QTest::newRow("expo out at 1") << E::ExpoOut << 0.0 << 1024.0 << 1.0 << 1023.0 << 1e-12;
        QTest::newRow("bounce out mid") << E::BounceOut << 0.0 << 1.0 << 0.5 << 0.7655875225 << 1e-12;
        QTest::newRow("bounce out 0.8") << E::BounceOut << 0.0 << 1.0 << 0.8 << 0.939977550625 << 1e-12;
        // The three joint times lie just below 4/11, 8/11 and 10/11, where one bounce arc meets
        // the next at the value 1. At 0.3636 the first arc gives 7.5625 × 0.3636² = 0.9998, hence
        // the wide tolerance.
        QTest::newRow("bounce joint 1") << E::BounceOut << 0.0 << 1.0 << 0.3636 << 1.0 << 2e-4;
        QTest::newRow("bounce joint 2") << E::BounceOut << 0.0 << 1.0 << 0.7272 << 1.0 << 2e-4;
        QTest::newRow("bounce joint 3") << E::BounceOut << 0.0 << 1.0 << 0.909 << 1.0 << 2e-4;
        QTest::newRow("elastic out mid") << E::ElasticOut << 0.0 << 1.0 << 0.5 << 1.002652875894048 << 1e-12;
        QTest::newRow("elastic in mid") << E::ElasticIn << 0.0 << 1.0 << 0.5 << -0.002652875894048 << 1e-12;
        // At these times the elastic curves must give exactly the end, the start and the middle of
        // the range, also when the range does not begin at 0.
        QTest::newRow("elastic in limit") << E::ElasticIn << 20.0 << 80.0 << 1.0 << 80.0 << 0.0;
        QTest::newRow("elastic out limit") << E::ElasticOut << 20.0 << 80.0 << 0.0 << 20.0 << 0.0;
        QTest::newRow("elastic in-out limit") << E::ElasticInOut << 20.0 << 80.0 << 0.5 << 50.0 << 0.0;
        QTest::newRow("panel collapse") << E::SineOut << 633.0 << 0.0 << 0.2 << 437.39 << 0.01;
        // 31 is one past the last enumerator; such a value must behave as Linear, here 10 × 0.3 =
        // 3.
        QTest::newRow("outside the enumeration")
            << static_cast<MorvantaAnimator::Easings>(31) << 0.0 << 10.0 << 0.3 << 3.0 << 1e-12;
    }

    void curveAtAWiderRange() {
        QFETCH(MorvantaAnimator::Easings, easing);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, t);
        QFETCH(double, expected);
        QFETCH(double, tolerance);
        const double value = MorvantaAnimator::Ease(easing, start, end, t);
        QVERIFY2(std::abs(value - expected) <= tolerance, qPrintable(QString::number(value, 'g', 15)));
    }

    // On the scale from 0 to 1, every Out curve mirrors its In curve.
    void outMirrorsIn() {
        // Relies on the numbering: after Linear (0) the curves come in threes, In, Out, InOut, so
        // the In curves are 1, 4, 7 and so on up to 28.
        for (int family = 1; family < MorvantaAnimator::EasingCount; family += 3) {
            const auto in = static_cast<E>(family);
            const auto out = static_cast<E>(family + 1);
            for (double t = 0.05; t < 1; t += 0.05) {
                // Example on the table's scale: QuadIn at 0.75 is 56.25, and 100 - 56.25 = 43.75
                // is QuadOut at 0.25.
                const double mirrored = 1 - MorvantaAnimator::Ease(in, 0, 1, 1 - t);
                QVERIFY2(std::abs(MorvantaAnimator::Ease(out, 0, 1, t) - mirrored) < 1e-9,
                         qPrintable(QStringLiteral("family %1 at %2").arg(family).arg(t)));
            }
        }
    }
};

CVX_TEST_MAIN(EasingsTest)
#include "tst_easings.moc"
