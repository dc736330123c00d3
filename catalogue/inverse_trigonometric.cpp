// Entries 36 to 42: arcsine and arctangent in power series, the last two mixed
// with the inverse hyperbolic tangent written as a logarithm.
#include "entry_kit.h"

namespace {
using Real = long double;

// The arcsine term, shared by entries 36 and 38; the divisor is formed first.
Real arcsineTerm(Real x, int n, const FormulaChoices& c) {
  // The double factorial of -1 comes back as 1, so n = 0 gives x itself; n = 1 gives x^3 / 6 and n
  // = 2 gives 3x^5 / 40.
  return doubleFactorial(2 * n - 1, c) * libm::pow(x, 2 * n + 1) /
         (libm::pow(2, n) * (2 * n + 1) * factorial(n, c));
}
}  // namespace

// An element's position decides its entry number, since registry.cpp appends the array as it
// stands: inserting or moving one renumbers those after it.
extern const EntryDefinition kInverseTrigonometricSeries[kInverseTrigonometricCount] = {
    // 36
    {0.1f, 0.9f, 1e-5f, 9, 0, "asin(x)",  //
     [](Real x, const FormulaChoices&) { return libm::asin(x); }, arcsineTerm},
    // 37
    {0.15f, 0.95f, 0.0001f, 10, 0, "atan(x)",  //
     [](Real x, const FormulaChoices&) { return libm::atan(x); },
     [](Real x, int n, const FormulaChoices&) {
       return libm::pow(-1, n) * libm::pow(x, 2 * n + 1) / (2 * n + 1);
     }},
    // 38
    {0.15f, 0.95f, 0.0001f, 10, 0, "atan(x/sqrt(1-x*x))",  //
     [](Real x, const FormulaChoices&) { return libm::atan(x / libm::sqrt(1 - x * x)); },
     arcsineTerm},
    // 39
    {0.1f, 1.0f, 0.0001f, 15, 1, "(1+x*x)*atan(x)/2-x/2",  //
     [](Real x, const FormulaChoices&) { return (1 + x * x) * libm::atan(x) * 0.5 - x * 0.5; },
     [](Real x, int n, const FormulaChoices&) {
       // The divisor is (2n - 1)(2n + 1): x^3 / 3, then -x^5 / 15. Starting at n = 0 would add a
       // stray x, hence N0 = 1.
       return libm::pow(-1, n + 1) * libm::pow(x, 2 * n + 1) / ((4 * n) * n - 1);
     }},
    // 40
    {0.1f, 1.0f, 0.0001f, 12, 1, "x*atan(x)-log(sqrt(1+x*x))",  //
     [](Real x, const FormulaChoices&) {
       return x * libm::atan(x) - libm::log(libm::sqrt(1 + x * x));
     },
     [](Real x, int n, const FormulaChoices&) {
       // n = 1 gives x^2 / 2 and n = 2 gives -x^4 / 12; at n = 0 the divisor is zero.
       return libm::pow(-1, n + 1) * libm::pow(x, 2 * n) / ((2 * n) * (2 * n - 1));
     }},
    // 41
    {0.1f, 0.9f, 0.001f, 3, 0, "atan(x)/2+log((1+x)/(1-x))/4",  //
     [](Real x, const FormulaChoices&) {
       // Halving both series cancels x^3, x^7 and so on, leaving x + x^5 / 5 + ...; x must stay
       // below 1.
       return libm::atan(x) * 0.5 + libm::log((1 + x) / (1 - x)) * 0.25;
     },
     [](Real x, int n, const FormulaChoices&) { return libm::pow(x, 4 * n + 1) / (4 * n + 1); }},
    // 42
    {0.2f, 0.8f, 0.001f, 6, 1, "log((1+x)/(1-x))/4-atan(x)/2",  //
     [](Real x, const FormulaChoices&) {
       // The difference keeps the powers that entry 41 cancels, from x^3 / 3 at n = 1.
       return libm::log((1 + x) / (1 - x)) * 0.25 - libm::atan(x) * 0.5;
     },
     [](Real x, int n, const FormulaChoices&) { return libm::pow(x, 4 * n - 1) / (4 * n - 1); }},
};
