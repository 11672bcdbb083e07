// The 31 easing curves. Each depends on its arguments alone; t is not clamped.

#include "animation/morvantaanimator.h"

#include <cmath>

namespace animation {

namespace {
constexpr double halfPi = 1.5707963267948966;
constexpr double backOvershoot = 1.70158;
} // namespace

template <MorvantaAnimator::Curve In, MorvantaAnimator::Curve Out>
double MorvantaAnimator::inOut(double start, double end, double t) {
    const double middle = start + (end - start) / 2;
    if (t <= 0.5) {
        return In(start, middle, 2 * t);
    }
    return Out(middle, end, std::abs(1 - 2 * t));
}

double MorvantaAnimator::easeLinear(double start, double end, double t) {
    return start * (1 - t) + end * t;
}

double MorvantaAnimator::easeQuadIn(double start, double end, double t) {
    return (end - start) * t * t + start;
}

double MorvantaAnimator::easeQuadOut(double start, double end, double t) {
    return -(end - start) * t * (t - 2) + start;
}

double MorvantaAnimator::easeQuadInOut(double start, double end, double t) {
    return inOut<easeQuadIn, easeQuadOut>(start, end, t);
}

double MorvantaAnimator::easeCubicIn(double start, double end, double t) {
    return (end - start) * t * t * t + start;
}

double MorvantaAnimator::easeCubicOut(double start, double end, double t) {
    const double u = t - 1;
    return (end - start) * (u * u * u + 1) + start;
}

double MorvantaAnimator::easeCubicInOut(double start, double end, double t) {
    return inOut<easeCubicIn, easeCubicOut>(start, end, t);
}

double MorvantaAnimator::easeQuartIn(double start, double end, double t) {
    return (end - start) * t * t * t * t + start;
}

double MorvantaAnimator::easeQuartOut(double start, double end, double t) {
    const double u = t - 1;
    return (end - start) * (1 - u * u * u * u) + start;
}

double MorvantaAnimator::easeQuartInOut(double start, double end, double t) {
    return inOut<easeQuartIn, easeQuartOut>(start, end, t);
}

double MorvantaAnimator::easeQuintIn(double start, double end, double t) {
    return (end - start) * t * t * t * t * t + start;
}

double MorvantaAnimator::easeQuintOut(double start, double end, double t) {
    const double u = t - 1;
    return (end - start) * (u * u * u * u * u + 1) + start;
}

double MorvantaAnimator::easeQuintInOut(double start, double end, double t) {
    return inOut<easeQuintIn, easeQuintOut>(start, end, t);
}

double MorvantaAnimator::easeSineIn(double start, double end, double t) {
    return (end - start) * (1 + std::sin(halfPi * t - halfPi)) + start;
}

double MorvantaAnimator::easeSineOut(double start, double end, double t) {
    return (end - start) * std::sin(halfPi * t) + start;
}

double MorvantaAnimator::easeSineInOut(double start, double end, double t) {
    return inOut<easeSineIn, easeSineOut>(start, end, t);
}

double MorvantaAnimator::easeExpoIn(double start, double end, double t) {
    return (end - start) * std::pow(2.0, 10 * (t - 1)) + start;
}

double MorvantaAnimator::easeExpoOut(double start, double end, double t) {
    return (end - start) * (1 - std::pow(2.0, -10 * t)) + start;
}

double MorvantaAnimator::easeExpoInOut(double start, double end, double t) {
    return inOut<easeExpoIn, easeExpoOut>(start, end, t);
}

double MorvantaAnimator::easeCircIn(double start, double end, double t) {
    return -(end - start) * (std::sqrt(1 - t * t) - 1) + start;
}

double MorvantaAnimator::easeCircOut(double start, double end, double t) {
    const double u = t - 1;
    return (end - start) * std::sqrt(1 - u * u) + start;
}

double MorvantaAnimator::easeCircInOut(double start, double end, double t) {
    return inOut<easeCircIn, easeCircOut>(start, end, t);
}

// The elastic formulas divide by zero at one end (zero times infinity); their limit there is
// the end value (In at t = 1) or the start value (Out at t = 0), which is what is returned.
double MorvantaAnimator::easeElasticIn(double start, double end, double t) {
    if (t == 1) {
        return end;
    }
    return (end - start) * (0.04 * t / (t - 1) * std::sin(25 * (t - 1))) + start;
}

double MorvantaAnimator::easeElasticOut(double start, double end, double t) {
    if (t == 0) {
        return start;
    }
    return (end - start) * ((0.04 - 0.04 / t) * std::sin(25 * t) + 1) + start;
}

double MorvantaAnimator::easeElasticInOut(double start, double end, double t) {
    return inOut<easeElasticIn, easeElasticOut>(start, end, t);
}

double MorvantaAnimator::easeBackIn(double start, double end, double t) {
    return (end - start) * (t * t * ((backOvershoot + 1) * t - backOvershoot)) + start;
}

double MorvantaAnimator::easeBackOut(double start, double end, double t) {
    const double u = t - 1;
    return (end - start) * (u * u * ((backOvershoot + 1) * u + backOvershoot) + 1) + start;
}

double MorvantaAnimator::easeBackInOut(double start, double end, double t) {
    return inOut<easeBackIn, easeBackOut>(start, end, t);
}

double MorvantaAnimator::bounce(double u) {
    constexpr double factor = 7.5625;
    if (u < 0.3636) {
        return factor * u * u;
    }
    if (u < 0.7272) {
        const double v = u - 0.5454;
        return factor * v * v + 0.75;
    }
    if (u < 0.909) {
        const double v = u - 0.8181;
        return factor * v * v + 0.9375;
    }
    const double v = u - 0.9545;
    return factor * v * v + 0.984375;
}

double MorvantaAnimator::easeBounceIn(double start, double end, double t) {
    return (end - start) * (1 - bounce(1 - t)) + start;
}

double MorvantaAnimator::easeBounceOut(double start, double end, double t) {
    return (end - start) * bounce(t) + start;
}

double MorvantaAnimator::easeBounceInOut(double start, double end, double t) {
    return inOut<easeBounceIn, easeBounceOut>(start, end, t);
}

const std::array<MorvantaAnimator::Curve, MorvantaAnimator::EasingCount> &
MorvantaAnimator::easingFunctions() {
    // In the order of the enumeration: index = the member's value.
    static const std::array<Curve, EasingCount> table = {
        easeLinear,       easeQuadIn,  easeQuadOut,  easeQuadInOut,  easeCubicIn,   easeCubicOut,
        easeCubicInOut,   easeQuartIn, easeQuartOut, easeQuartInOut, easeQuintIn,   easeQuintOut,
        easeQuintInOut,   easeSineIn,  easeSineOut,  easeSineInOut,  easeExpoIn,    easeExpoOut,
        easeExpoInOut,    easeCircIn,  easeCircOut,  easeCircInOut,  easeElasticIn, easeElasticOut,
        easeElasticInOut, easeBackIn,  easeBackOut,  easeBackInOut,  easeBounceIn,  easeBounceOut,
        easeBounceInOut,
    };
    return table;
}

double MorvantaAnimator::Ease(Easings easing, double start, double end, double t) {
    const int index = static_cast<int>(easing);
    if (index < 0 || index >= EasingCount) {
        return easeLinear(start, end, t);
    }
    return easingFunctions()[static_cast<std::size_t>(index)](start, end, t);
}

} // namespace animation
