// The entries whose formulas use pi, with pi at double precision (M_PI) in
// place of the catalogue's single-precision 3.1415927f: a student who writes
// M_PI or acos(-1) computes these. Each formula is the catalogue's own, one
// line apiece; only pi differs. Bounds that are multiples of pi are not here:
// the double x grids take them at their double value already.
#include <numbers>

#include "check.h"
#include "entry_kit.h"

namespace {

using Real = long double;
constexpr Real P = std::numbers::pi;  // M_PI, widened as the catalogue widens kPi
constexpr double kBaseE = kE;

struct PiFormulas {
  int entry;
  Real (*exact)(Real x);
  Real (*term)(Real x, int n);
};

// clang-format off
constexpr PiFormulas kPiFormulas[] = {
    {7, [](Real x) { return (x * x - P * P * kThird) * 0.25; }, nullptr},
    {8, [](Real x) { return P * P * 0.125 - libm::fabs(x) * P * 0.25; }, nullptr},
    {9, [](Real x) { return (3 * x * x - 6 * P * x + 2 * P * P) * kTwelfth; }, nullptr},
    {25, [](Real x) { return libm::pow(kBaseE, x * libm::cos(P * 0.25)) * libm::cos(x * libm::sin(P * 0.25)); },
         [](Real x, int n) { return (libm::pow(x, n) * libm::cos(n * P * 0.25)) / factorial(n); }},
    {35, [](Real x) { return x * libm::sin(P * 0.25) / (1 - 2 * x * libm::cos(P * 0.25) + x * x); },
         [](Real x, int n) { return libm::pow(x, n) * libm::sin(n * P * 0.25); }},
    {53, [](Real x) { return -0.5 * libm::log(1 - libm::cos(P * kThird) * (2 * x) + x * x); },
         [](Real x, int n) { return libm::pow(x, n) * libm::cos((n * P) * kThird) / n; }},
};
// clang-format on

constexpr int kPiFormulaCount = sizeof kPiFormulas / sizeof kPiFormulas[0];

// Entry I of kPiFormulas in the catalogue's shape; a term it leaves out is
// the catalogue's, which does not use pi.
template <int I>
long double withPrecisePi(int mode, float x, int n) {
  const PiFormulas& f = kPiFormulas[I];
  if (mode == Exact) return f.exact(x);
  if (mode == Term && f.term) return f.term(x, n);
  return variantTable[f.entry](mode, x, n);
}

template <int... I>
constexpr VariantFn findPrecisePi(int k, std::integer_sequence<int, I...>) {
  VariantFn found = nullptr;
  ((kPiFormulas[I].entry == k ? found = &withPrecisePi<I> : nullptr), ...);
  return found;
}

}  // namespace

VariantFn precisePiVariant(int k) {
  return findPrecisePi(k, std::make_integer_sequence<int, kPiFormulaCount>());
}
