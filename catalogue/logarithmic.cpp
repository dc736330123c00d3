// Entries 43 to 55: logarithms in power series (in x, 1 + x, 1/x or (x - 1)/x)
// and three in Fourier cosine series.
#include "entry_kit.h"

namespace {
using Real = long double;
// Held in long double so that the bounds of entry 54 are multiplied at that precision and rounded
// to float once, by their casts.
constexpr Real P = kPi;

// Entries 47 and 50 are the same function and series with other E and N.
Real areaTangentExact(Real x, const FormulaChoices&) {
  // Needs x strictly between -1 and 1: at either end the quotient is zero or divides by zero.
  return 0.5 * libm::log((1 + x) / (1 - x));
}
Real areaTangentTerm(Real x, int n, const FormulaChoices&) {
  return libm::pow(x, 2 * n + 1) / (2 * n + 1);
}
// The formulas that use pi, with the constants as a parameter.
Real exact53(Real x, const FormulaChoices& c) {
  // pi comes from the choices, not from P, so that another pi changes this value and term53
  // together. The cosine is about 0.5, so x = 0.8 gives -log(0.84) / 2, about 0.087.
  return -0.5 * libm::log(1 - libm::cos(c.pi * kThird) * (2 * x) + x * x);
}
Real term53(Real x, int n, const FormulaChoices& c) {
  // The cosine runs through 1/2, -1/2, -1, -1/2, 1/2, 1, so the terms begin x / 2, -x^2 / 4, -x^3
  // / 3.
  return libm::pow(x, n) * libm::cos((n * c.pi) * kThird) / n;
}
}  // namespace

extern const EntryDefinition kLogarithmicSeries[kLogarithmicCount] = {
    // 43
    {1.1f, 5.1f, 0.0001f, 13, 1, "log(x)",  //
     [](Real x, const FormulaChoices&) { return libm::log(x); },
     [](Real x, int n, const FormulaChoices&) {
       // This is ((x - 1) / x)^n / n, which shrinks for x above 1/2; x = 2 gives 1/2, 1/8, 1/24,
       // adding up towards log 2.
       return libm::pow(x - 1, n) / (n * libm::pow(x, n));
     }},
    // 44
    {0.5f, 1.0f, 0.001f, 100, 1, "log(1+x)",  //
     [](Real x, const FormulaChoices&) { return libm::log(1 + x); },
     [](Real x, int n, const FormulaChoices&) {
       // At the upper bound x = 1 the term is just 1/n in size: 0.01 at n = 100, and down to E =
       // 0.001 only at n = 1000.
       return libm::pow(-1, n + 1) * libm::pow(x, n) / n;
     }},
    // 45
    {0.3f, 1.0f, 0.0001f, 80, 1, "log(1+x)/x",  //
     [](Real x, const FormulaChoices&) { return libm::log(1 + x) / x; },
     [](Real x, int n, const FormulaChoices&) {
       return libm::pow(-1, n + 1) * libm::pow(x, n - 1) / n;
     }},
    // 46
    {0.3f, 0.9f, 0.0001f, 27, 1, "-log(1-x)",  //
     [](Real x, const FormulaChoices&) { return -libm::log(1 - x); },
     [](Real x, int n, const FormulaChoices&) { return libm::pow(x, n) / n; }},
    // 47
    {0.1f, 0.9f, 0.0001f, 18, 0, "log((1+x)/(1-x))/2", areaTangentExact, areaTangentTerm},
    // 48
    {-1.9f, -0.1f, 0.0001f, 18, 1, "log(1/(2+2*x+x*x))",  //
     [](Real x, const FormulaChoices&) { return libm::log(1 / ((2 * x + 2) + x * x)); },
     [](Real x, int n, const FormulaChoices&) {
       // The argument of the logarithm is 1 / (1 + (1 + x)^2), so the series runs in (1 + x)^2. At
       // x = -1 both the terms and the function are zero.
       return libm::pow(-1, n) * libm::pow(1 + x, 2 * n) / n;
     }},
    // 49
    {1.1f, 9.1f, 0.001f, 17, 0, "log((x+1)/(x-1))/2",  //
     [](Real x, const FormulaChoices&) { return 0.5 * libm::log((x + 1) / (x - 1)); },
     [](Real x, int n, const FormulaChoices&) {
       // Entry 47's series taken at 1/x, so it needs x above 1; x = 2 gives 1/2, then 1/24.
       return 1 / (libm::pow(x, 2 * n + 1) * (2 * n + 1));
     }},
    // 50
    {0.1f, 0.9f, 0.001f, 16, 0, "log((1+x)/(1-x))/2", areaTangentExact, areaTangentTerm},
    // 51
    {-0.4f, 0.5f, 0.001f, 5, 0, "log(x+sqrt(1+x*x))",  //
     [](Real x, const FormulaChoices&) { return libm::log(libm::sqrt(x * x + 1) + x); },
     [](Real x, int n, const FormulaChoices& c) {
       // The arcsine term with an alternating sign: x, -x^3 / 6, 3x^5 / 40.
       return doubleFactorial(2 * n - 1, c) * libm::pow(-1, n) * libm::pow(x, 2 * n + 1) /
              (factorial(n, c) * libm::pow(2, n) * (2 * n + 1));
     }},
    // 52
    {-1.5f, 1.5f, 0.0001f, 300, 1, "log(2*cos(x/2))",  //
     [](Real x, const FormulaChoices&) { return libm::log(2 * libm::cos(x * 0.5)); },
     [](Real x, int n, const FormulaChoices&) {
       // The cosine can pass near zero at a small n, so one small term does not mean that the
       // later ones are small too.
       return libm::pow(-1, n + 1) * libm::cos(n * x) / n;
     }},
    // 53
    {0.1f, 0.8f, 0.0001f, 21, 1, "-log(1-2*x*cos(pi/3)+x*x)/2",  //
     exact53, term53},
    // 54
    {static_cast<float>(2 * P * 0.2L), static_cast<float>(8 * P * 0.2L), 0.0001f, 4000, 1,
     "-log(abs(2*sin(x/2)))",  //
     [](Real x, const FormulaChoices&) { return -libm::log(libm::fabs(2 * libm::sin(x * 0.5))); },
     [](Real x, int n, const FormulaChoices&) { return libm::cos(n * x) / n; }},
    // 55
    {0.3f, 1.4f, 0.00001f, 3000, 1, "log(1/tan(x/2))/2",  //
     [](Real x, const FormulaChoices&) { return 0.5 * libm::log(1 / libm::tan(x * 0.5)); },
     [](Real x, int n, const FormulaChoices&) {
       // Turns n = 1, 2, 3 into the odd multiples 1, 3, 5; starting at n = 0 would bring in m =
       // -1.
       const int m = 2 * n - 1;
       return libm::cos(m * x) / m;
     }},
};
