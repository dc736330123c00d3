// Entries 14 to 25: powers of 3, 9 and e with their power series, and two
// exponentials weighted by a cosine. e is always raised with pow.
#include "entry_kit.h"

namespace {
using Real = long double;
// The formulas that use e or pi, with the constants as a parameter.
Real exact16(Real x, const FormulaChoices& c) {
  // The series never uses e, so it converges to the true exponential while this follows c.e. With
  // the catalogue's single-precision e the two differ by about 4.5e-7 at x = 2, far below the
  // entry's E.
  return libm::pow(c.e, x);
}
Real exact17(Real x, const FormulaChoices& c) {
  return libm::pow(c.e, -x);
}
Real exact18(Real x, const FormulaChoices& c) {
  return libm::pow(c.e, 2 * x);
}
Real exact19(Real x, const FormulaChoices& c) {
  // The division is done in long double, so the last bits can differ from those of pow(e, -x*x),
  // which would come back rounded to double.
  return 1 / libm::pow(c.e, x * x);
}
Real exact20(Real x, const FormulaChoices& c) {
  return libm::pow(c.e, x * 0.5) * (x * x * 0.25 + x * 0.5 + 1);
}
Real exact21(Real x, const FormulaChoices& c) {
  return libm::pow(c.e, x * x) * (2 * x * x + 1);
}
Real exact22(Real x, const FormulaChoices& c) {
  return (libm::pow(c.e, -x) + libm::pow(c.e, x)) * 0.5;
}
Real exact23(Real x, const FormulaChoices& c) {
  return (libm::pow(c.e, x) - libm::pow(c.e, -x)) * 0.5;
}
Real exact24(Real x, const FormulaChoices& c) {
  // The real part of e^(e^(ix)), whose power series has the real parts cos(n*x)/n!.
  return libm::pow(c.e, libm::cos(x)) * libm::cos(libm::sin(x));
}
Real exact25(Real x, const FormulaChoices& c) {
  return libm::pow(c.e, x * libm::cos(c.pi * 0.25)) * libm::cos(x * libm::sin(c.pi * 0.25));
}
// For n = 2 the cosine is not quite 0: the catalogue's pi gives about -4.4e-8. At x = 0.1 that
// term is about 2.2e-10, below E, and ends SE there; at x = 2.1 it is about 1e-7 and the sum goes
// on. A more precise pi therefore changes how many terms SE takes.
Real term25(Real x, int n, const FormulaChoices& c) {
  return (libm::pow(x, n) * libm::cos(n * c.pi * 0.25)) / factorial(n, c);
}
}  // namespace

extern const EntryDefinition kExponentialSeries[kExponentialCount] = {
    // 14
    {0.1f, 2.1f, 0.001f, 12, 0, "pow(3,x)",  //
     [](Real x, const FormulaChoices&) { return libm::pow(3, x); },
     [](Real x, int n, const FormulaChoices& c) {
       return libm::pow(libm::log(3) * x, n) / factorial(n, c);
     }},
    // 15
    {-1.5f, 1.5f, 0.001f, 15, 0, "pow(9,x)",  //
     [](Real x, const FormulaChoices&) { return libm::pow(9, x); },
     [](Real x, int n, const FormulaChoices& c) {
       // x may be negative, which pow accepts because n is whole. At x = 1.5 the base is about
       // 3.3, so the terms grow to about 5.97 at n = 3 before they fall.
       return libm::pow(libm::log(9) * x, n) / factorial(n, c);
     }},
    // 16
    {1.0f, 2.0f, 0.001f, 15, 0, "pow(e,x)",  //
     exact16,
     [](Real x, int n, const FormulaChoices& c) { return libm::pow(x, n) / factorial(n, c); }},
    // 17
    {2.0f, 3.0f, 0.0001f, 14, 0, "pow(e,-x)",  //
     exact17,
     [](Real x, int n, const FormulaChoices& c) {
       return (libm::pow(x, n) * libm::pow(-1, n)) / factorial(n, c);
     }},
    // 18
    {1.2f, 2.3f, 0.0001f, 13, 0, "pow(e,2*x)",  //
     exact18,
     [](Real x, int n, const FormulaChoices& c) { return libm::pow(2 * x, n) / factorial(n, c); }},
    // 19
    {-2.3f, -1.2f, 0.0001f, 18, 0, "1/pow(e,x*x)",  //
     exact19,
     [](Real x, int n, const FormulaChoices& c) {
       // At x = -2.3 the terms reach about 34.5 at n = 5, yet the sum is only about 0.005, so
       // nearly everything cancels and rounding in the running sum shows.
       return (libm::pow(x, 2 * n) * libm::pow(-1, n)) / factorial(n, c);
     }},
    // 20
    {0.1f, 2.2f, 0.0001f, 11, 0, "(x*x/4+x/2+1)*pow(e,x/2)",  //
     exact20,
     [](Real x, int n, const FormulaChoices& c) {
       return (libm::pow(x * 0.5, n) * (n * n + 1)) / factorial(n, c);
     }},
    // 21
    {0.1f, 1.0f, 0.001f, 10, 0, "(2*x*x+1)*pow(e,x*x)",  //
     exact21,
     [](Real x, int n, const FormulaChoices& c) {
       return (libm::pow(x, 2 * n) * (2 * n + 1)) / factorial(n, c);
     }},
    // 22
    {0.1f, 1.0f, 0.001f, 3, 0, "(pow(e,-x)+pow(e,x))/2",  //
     exact22,
     [](Real x, int n, const FormulaChoices& c) {
       return libm::pow(x, 2 * n) / factorial(2 * n, c);
     }},
    // 23
    {0.5f, 2.5f, 0.001f, 7, 0, "(pow(e,x)-pow(e,-x))/2",  //
     exact23,
     [](Real x, int n, const FormulaChoices& c) {
       // The factorial's argument grows twice as fast as n, so with intFactorial it already wraps
       // at n = 6, the last term of SN: 13! becomes 1932053504 instead of 6227020800.
       return libm::pow(x, 2 * n + 1) / factorial(2 * n + 1, c);
     }},
    // 24
    {0.3f, 2.3f, 0.001f, 12, 0, "pow(e,cos(x))*cos(sin(x))",  //
     exact24,
     [](Real x, int n, const FormulaChoices& c) { return libm::cos(n * x) / factorial(n, c); }},
    // 25
    {0.1f, 2.1f, 1e-9f, 11, 0, "pow(e,x*cos(pi/4))*cos(x*sin(pi/4))",  //
     exact25, term25},
};
