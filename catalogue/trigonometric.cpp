// Entries 26 to 35: sines and cosines in Maclaurin series, one cosine series in
// n*x and one series in pow(x, n) * sin(n*pi/4).
#include "entry_kit.h"

namespace {
using Real = long double;
// Used for bounds only; the formulas of entry 35 take pi from their choices instead.
constexpr Real P = kPi;
// The formulas that use pi, with the constants as a parameter.
Real exact35(Real x, const FormulaChoices& c) {
  return x * libm::sin(c.pi * 0.25) / (1 - 2 * x * libm::cos(c.pi * 0.25) + x * x);
}
Real term35(Real x, int n, const FormulaChoices& c) {
  // At n = 4 the sine is that of pi, zero but for rounding, yet n = 5 is again about 0.7 * x^5 in
  // size: a vanishing term does not end this series.
  return libm::pow(x, n) * libm::sin(n * c.pi * 0.25);
}
}  // namespace

extern const EntryDefinition kTrigonometricSeries[kTrigonometricCount] = {
    // 26
    {0.0f, static_cast<float>(2 * P), 0.001f, 9, 0, "sin(x)",  //
     [](Real x, const FormulaChoices&) { return libm::sin(x); },
     [](Real x, int n, const FormulaChoices& c) {
       // The factorial's argument reaches 13 at n = 6, from where intFactorial changes the terms.
       return libm::pow(-1, n) * libm::pow(x, 2 * n + 1) / factorial(2 * n + 1, c);
     }},
    // 27
    {static_cast<float>(P * kThirtieth), kPi, 0.0001f, 6, 0, "sin(x)/x",  //
     [](Real x, const FormulaChoices&) { return libm::sin(x) / x; },
     [](Real x, int n, const FormulaChoices& c) {
       // Entry 26 divided by x, so it begins with 1; the lower bound stays above zero because the
       // function divides by x.
       return libm::pow(-1, n) * libm::pow(x, 2 * n) / factorial(2 * n + 1, c);
     }},
    // 28
    {kPi, static_cast<float>(2 * P), 0.001f, 11, 0, "cos(x)",  //
     [](Real x, const FormulaChoices&) { return libm::cos(x); },
     [](Real x, int n, const FormulaChoices& c) {
       // Near x = 2 pi the terms first grow, to about 85 in size at n = 3, and then cancel down to
       // a sum near 1.
       return libm::pow(-1, n) * libm::pow(x, 2 * n) / factorial(2 * n, c);
     }},
    // 29
    {0.5f, 4.5f, 0.001f, 11, 0, "(1-x*x/2)*cos(x)-(x*sin(x)/2)",  //
     [](Real x, const FormulaChoices&) {
       return (1 - x * x * 0.5) * libm::cos(x) - x * libm::sin(x) * 0.5;
     },
     [](Real x, int n, const FormulaChoices& c) {
       // The factor 2n^2 + 1 merges the three products: n = 0 gives 1 and n = 1 gives -3x^2 / 2.
       return libm::pow(-1, n) * libm::pow(x, 2 * n) * ((2 * n) * n + 1) / factorial(2 * n, c);
     }},
    // 30
    {0.3f, 3.3f, 0.001f, 13, 1, "2*(cos(x)*cos(x)-1)",  //
     [](Real x, const FormulaChoices&) { return (libm::cos(x) * libm::cos(x) - 1) * 2; },
     [](Real x, int n, const FormulaChoices& c) {
       // The function equals cos(2x) - 1, so this is the cosine series at 2x without its leading
       // 1, starting with -2x^2.
       return libm::pow(-1, n) * libm::pow(2 * x, 2 * n) / factorial(2 * n, c);
     }},
    // 31
    {kPi * 0.0625f, kPi * 0.25f, 0.001f, 11, 0, "cos(x)/(x*x)",  //
     [](Real x, const FormulaChoices&) { return libm::cos(x) / (x * x); },
     [](Real x, int n, const FormulaChoices& c) {
       // At n = 0 the exponent is -2, giving 1 / x^2, so x must not be zero; n = 1 gives -1/2.
       return libm::pow(-1, n) * libm::pow(x, 2 * n - 2) / factorial(2 * n, c);
     }},
    // 32
    {0.4f, 0.8f, 0.001f, 4, 1, "1-cos(x)",  //
     [](Real x, const FormulaChoices&) { return 1 - libm::cos(x); },
     [](Real x, int n, const FormulaChoices& c) {
       // Starts at n = 1 with x^2 / 2; n = 0 would add -1.
       return libm::pow(-1, n + 1) * libm::pow(x, 2 * n) / factorial(2 * n, c);
     }},
    // 33
    {-1.3f, -1.0f, 1e-5f, 1000, 2, "(2-2*x*sin(x)-cos(x))/4",  //
     [](Real x, const FormulaChoices&) { return (2 - 2 * x * libm::sin(x) - libm::cos(x)) * 0.25; },
     [](Real x, int n, const FormulaChoices&) {
       // The divisor is zero at n = 1, hence N0 = 2; the terms begin cos(2x) / 3, -cos(3x) / 8.
       return libm::pow(-1, n) * libm::cos(n * x) / (n * n - 1);
     }},
    // 34
    {0.1f, 10.0f, 0.0001f, 15, 1, "(1-cos(x))/(x*x)",  //
     [](Real x, const FormulaChoices&) { return (1 - libm::cos(x)) / (x * x); },
     [](Real x, int n, const FormulaChoices& c) {
       // Entry 32 divided by x^2, beginning with 1/2. At x = 10 the terms climb to about 27.6 at n
       // = 5, though the sum is only about 0.018.
       return libm::pow(-1, n - 1) * libm::pow(x, 2 * n - 2) / factorial(2 * n, c);
     }},
    // 35
    {0.1f, 0.8f, 1e-8f, 40, 1, "(x*sin(pi/4))/(1-2*x*cos(pi/4)+x*x)",  //
     exact35, term35},
};
