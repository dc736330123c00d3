// Entries 0 to 13: rational functions and square roots in geometric and
// binomial series, and polynomials in x, pi and |x| in Fourier series.
#include "entry_kit.h"

namespace {
using Real = long double;
// Serves only the left ends of entries 7 and 8, so that the product is taken in long double and
// rounded to float once. The formulas take c.pi instead, so another choice of pi leaves the
// intervals where they are.
constexpr Real P = kPi;  // pi widened, for the formulas that use it

// Over binomialDivisor this gives (2n-1)!!/(n! * 2^n), for n = 3 15/48 = 0.3125. Entries 11 to 13
// start at n = 0 and so ask for the double factorial of -1, which must be 1 for their first term
// to be 1.
Real binomialCoefficient(int n, const FormulaChoices& c) {
  return doubleFactorial(2 * n - 1, c);
}
// Only n! follows c.intFactorial. The power of two is a double and does not wrap.
Real binomialDivisor(int n, const FormulaChoices& c) {
  return factorial(n, c) * libm::pow(2, n);
}
// The formulas that use pi, with the constants as a parameter.
Real exact7(Real x, const FormulaChoices& c) {
  // At x = 0 this is -pi*pi/12, about -0.822, the sum of -1 + 1/4 - 1/9 + ... that entry 7's terms
  // give there.
  return (x * x - c.pi * c.pi * kThird) * 0.25;
}
Real exact8(Real x, const FormulaChoices& c) {
  return c.pi * c.pi * 0.125 - libm::fabs(x) * c.pi * 0.25;
}
// Equals the cosine series of entry 9 only for x from 0 to 2*pi; the parabola itself does not
// repeat.
Real exact9(Real x, const FormulaChoices& c) {
  return (3 * x * x - 6 * c.pi * x + 2 * c.pi * c.pi) * kTwelfth;
}
}  // namespace

extern const EntryDefinition kAlgebraicSeries[kAlgebraicCount] = {
    // 0
    {0.1f, 3.0f, 0.000001f, 1500, 1, "x/2",  //
     [](Real x, const FormulaChoices&) { return x * 0.5; },
     [](Real x, int n, const FormulaChoices&) {
       // Terms shrink no faster than 1/n, so SE usually ends where sin(n * x) happens to pass
       // close to 0, long before 1/n itself is below E.
       return libm::pow(-1, n - 1) * libm::sin(n * x) / n;
     }},
    // 1
    {-0.9f, 0.9f, 0.0001f, 40, 0, "1/(1+x)",  //
     [](Real x, const FormulaChoices&) { return 1 / (1 + x); },
     [](Real x, int n, const FormulaChoices&) { return libm::pow(-1, n) * libm::pow(x, n); }},
    // 2
    {-0.9f, 0.9f, 0.001f, 45, 0, "1/(1-x)",                      //
     [](Real x, const FormulaChoices&) { return 1 / (1 - x); },  //
     [](Real x, int n, const FormulaChoices&) { return libm::pow(x, n); }},
    // 3
    {-0.7f, 0.9f, 0.01f, 35, 0, "1/(1+x*x)",  //
     [](Real x, const FormulaChoices&) { return 1 / (x * x + 1); },
     [](Real x, int n, const FormulaChoices&) { return libm::pow(-1, n) * libm::pow(x, 2 * n); }},
    // 4
    {-0.8f, 0.9f, 0.001f, 70, 0, "1/pow(1+x,2)",  //
     [](Real x, const FormulaChoices&) { return 1 / libm::pow(1 + x, 2); },
     [](Real x, int n, const FormulaChoices&) {
       return libm::pow(-1, n) * (n + 1) * libm::pow(x, n);
     }},
    // 5
    {-0.9f, 0.9f, 0.001f, 120, 0, "1/pow(1+x,3)",  //
     [](Real x, const FormulaChoices&) { return 1 / libm::pow(1 + x, 3); },
     [](Real x, int n, const FormulaChoices&) {
       // The long double power comes first, so n + 1 and n + 2 are never multiplied as ints. For n
       // = 2 the factor is 3 * 4 / 2 = 6.
       return libm::pow(-1, n) * (n + 1) * (n + 2) * libm::pow(x, n) * 0.5;
     }},
    // 6
    {-0.8f, 0.7f, 0.0001f, 80, 1, "(x*(3-x))/pow(1-x,3)",  //
     [](Real x, const FormulaChoices&) { return (3 - x) * x / libm::pow(1 - x, 3); },
     [](Real x, int n, const FormulaChoices&) { return libm::pow(x, n) * (n * (n + 2)); }},
    // 7
    {static_cast<float>(0.2L * P), kPi, 0.001f, 30, 1, "(x*x-pi*pi/3)/4",  //
     exact7,
     [](Real x, int n, const FormulaChoices&) {
       return libm::pow(-1, n) * libm::cos(n * x) / libm::pow(n, 2);
     }},
    // 8
    {static_cast<float>(0.1L * P), kPi, 0.0001f, 40, 1, "pi*pi/8-pi*abs(x)/4",  //
     exact8,
     [](Real x, int n, const FormulaChoices&) {
       // Odd multiples only: n = 1, 2, 3 gives m = 1, 3, 5.
       const int m = 2 * n - 1;
       return libm::cos(m * x) / libm::pow(m, 2);
     }},
    // 9
    {kPi * 0.25f, kPi, 0.0000001f, 50, 1, "(3*x*x-6*pi*x+2*pi*pi)/12",  //
     exact9,
     [](Real x, int n, const FormulaChoices&) { return libm::cos(n * x) / libm::pow(n, 2); }},
    // 10
    {-0.9f, 1.0f, 0.001f, 30, 2, "sqrt(1+x)-1-x/2",  //
     [](Real x, const FormulaChoices&) { return (libm::sqrt(1 + x) - 1) - x * 0.5; },
     [](Real x, int n, const FormulaChoices& c) {
       // N0 is 2 because the exact value has already taken off 1 + x/2, the terms for n = 0 and 1.
       // The first term is -1!!/(2 * 4) * x^2 = -x^2/8.
       return libm::pow(-1, n - 1) * doubleFactorial(2 * n - 3, c) / binomialDivisor(n, c) *
              libm::pow(x, n);
     }},
    // 11
    {-0.9f, 0.9f, 0.001f, 40, 0, "1/sqrt(1+x)",  //
     [](Real x, const FormulaChoices&) { return 1 / libm::sqrt(1 + x); },
     [](Real x, int n, const FormulaChoices& c) {
       return binomialCoefficient(n, c) * libm::pow(-1, n) * libm::pow(x, n) /
              binomialDivisor(n, c);
     }},
    // 12
    {-0.9f, 0.9f, 0.0001f, 25, 0, "1/sqrt(1-x*x)",  //
     [](Real x, const FormulaChoices&) { return 1 / libm::sqrt(1 - x * x); },
     [](Real x, int n, const FormulaChoices& c) {
       return binomialCoefficient(n, c) * libm::pow(x, 2 * n) / binomialDivisor(n, c);
     }},
    // 13
    {-0.9f, 0.9f, 0.0001f, 20, 0, "1/sqrt(1-x)",  //
     [](Real x, const FormulaChoices&) { return 1 / libm::sqrt(1 - x); },
     [](Real x, int n, const FormulaChoices& c) {
       // Entry 11's coefficients without the alternating sign: 1, 1/2, 3/8, ...
       return binomialCoefficient(n, c) * libm::pow(x, n) / binomialDivisor(n, c);
     }},
};
