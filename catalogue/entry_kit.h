// What the family files share: the shape of one entry's definition and the
// math routines at double precision.
//
// Every routine takes double arguments, so a long double expression is rounded
// to double at the call, and returns its double result widened to long double,
// so that whatever the formula does with it next happens in extended precision.
// Calling std::pow on a long double would quietly pick powl instead.
#pragma once

#include <cmath>

#include "catalogue.h"

namespace libm {
inline long double pow(double base, double exponent) {
  return std::pow(base, exponent);
}
inline long double sin(double v) {
  return std::sin(v);
}
inline long double cos(double v) {
  return std::cos(v);
}
inline long double tan(double v) {
  return std::tan(v);
}
inline long double log(double v) {
  return std::log(v);
}
inline long double sqrt(double v) {
  return std::sqrt(v);
}
inline long double atan(double v) {
  return std::atan(v);
}
inline long double asin(double v) {
  return std::asin(v);
}
inline long double fabs(double v) {
  return std::fabs(v);
}
}  // namespace libm

inline constexpr int kAlgebraicCount = 14;
inline constexpr int kExponentialCount = 12;
inline constexpr int kTrigonometricCount = 10;
inline constexpr int kInverseTrigonometricCount = 7;
inline constexpr int kLogarithmicCount = 13;

extern const EntryDefinition kAlgebraicSeries[kAlgebraicCount];
extern const EntryDefinition kExponentialSeries[kExponentialCount];
extern const EntryDefinition kTrigonometricSeries[kTrigonometricCount];
extern const EntryDefinition kInverseTrigonometricSeries[kInverseTrigonometricCount];
extern const EntryDefinition kLogarithmicSeries[kLogarithmicCount];

// Extended-precision constants that the formulas multiply by instead of dividing.
inline constexpr long double kThird = 1.0L / 3;
inline constexpr long double kTwelfth = 1.0L / 12;
inline constexpr long double kThirtieth = 1.0L / 30;
