// The variant found from the output: the entry from Y, the grid from X, N and
// E from SN and SE.
#include "variant_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "check.h"
#include "reading.h"

namespace {

// Bounds up to this many decimals are read as typed decimals (0.1, 0.25);
// longer ones are looked for among multiples of pi first (0.628319 is pi/5).
constexpr int kPlainDecimals = 3;
constexpr int kMaxPiDenominator = 60;
constexpr double kUsualLimits[] = {1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
constexpr double kCourseE = 1e-4;

double floatUlpOf(double v) {
  const float f = std::fabs(static_cast<float>(v));
  return std::isfinite(f) ? static_cast<double>(std::nextafter(f, INFINITY) - f) : 0;
}

// Whether a computed value is what was printed: within half a unit of the
// last printed place and a few float ulps (a float program's own rounding).
bool fits(const ReadValue& printed, double v) {
  if (!std::isfinite(printed.value) || !std::isfinite(v))
    return !std::isfinite(printed.value) && !std::isfinite(v);
  return std::fabs(printed.value - v) <= printed.halfUnit + 4 * floatUlpOf(v) + 1e-300;
}

struct Bound {
  float value;
  std::string text;
};

// A bound as a student typed it, from its printed value.
Bound boundOf(const ReadValue& printed) {
  char text[64];
  // The decimals the value needs, at most those printed: 0.100000 is 0.1.
  int decimals = 0;
  const double unit = 2 * printed.halfUnit;
  while (decimals < 12 && std::pow(10.0, -decimals) > unit * 1.0001) {
    const double scale = std::pow(10.0, decimals);
    if (std::fabs(std::round(printed.value * scale) / scale - printed.value) <= printed.halfUnit)
      break;
    ++decimals;
  }
  if (decimals > kPlainDecimals) {
    for (int q = 1; q <= kMaxPiDenominator; ++q) {
      const double p = std::round(printed.value * q / std::numbers::pi);
      if (p == 0 || std::fabs(p) > 1000) continue;
      const double v = p * std::numbers::pi / q;
      if (std::fabs(v - printed.value) > printed.halfUnit + floatUlpOf(v)) continue;
      const long long whole = static_cast<long long>(p);
      std::string t = whole == 1 ? "" : whole == -1 ? "-" : std::to_string(whole) + "*";
      t += "pi";
      if (q > 1) t.append("/").append(std::to_string(q));
      return {static_cast<float>(v), t};
    }
  }
  std::snprintf(text, sizeof text, "%.*f", decimals, printed.value);
  return {static_cast<float>(std::strtod(text, nullptr)), text};
}

// E as a student types it: 0.0001, with as few decimals as give its float.
std::string limitText(double e) {
  char text[64];
  for (int decimals = 0; decimals <= 20; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, e);
    if (std::strtof(text, nullptr) == static_cast<float>(e)) break;
  }
  return text;
}

// The grid the X column shows; false with *problem where it shows none.
bool gridOf(const ReadColumns& t, TableParams* p, Bound* a, Bound* b, std::string* problem) {
  const std::size_t n = t.x.size();
  if (n < 2 || !t.x.front().present || !t.x.back().present) {
    *problem = "в выводе меньше двух строк с x";
    return false;
  }
  *a = boundOf(t.x.front());
  *b = boundOf(t.x.back());
  // x stepped in float drifts by up to half an ulp a step: the last x of a
  // long table may stand a little past a b typed with few decimals.
  const double ulp = floatUlpOf(std::max(std::fabs(a->value), std::fabs(b->value)));
  const double drift = static_cast<double>(n - 1) * ulp;
  for (int decimals = 0; decimals <= kPlainDecimals; ++decimals) {
    const double scale = std::pow(10.0, decimals);
    const double typed = std::round(t.x.back().value * scale) / scale;
    if (std::fabs(typed - t.x.back().value) > t.x.back().halfUnit + drift) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, typed);
    *b = {static_cast<float>(typed), text};
    break;
  }
  const double h = (static_cast<double>(b->value) - a->value) / static_cast<double>(n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const double expected = a->value + static_cast<double>(i) * h;
    const double slack = 2 * t.x[i].halfUnit + 1e-6 + static_cast<double>(i) * ulp;
    if (!t.x[i].present || std::fabs(t.x[i].value - expected) > slack) {
      *problem = "x в выводе идут не равными шагами от a до b";
      return false;
    }
  }
  p->a = a->value;
  p->b = b->value;
  p->rows = static_cast<int>(n);
  TableParams checked = *p;  // the grid alone: any sums will do
  checked.N = checked.N0 + 1;
  checked.E = 1;
  if (!parameterProblem(checked).empty() || tableArguments(*p).size() != n) {
    *problem = "по столбцу x не видно отрезка таблицы";
    return false;
  }
  return true;
}

// Whether entry k's exact function is the Y column at the grid xs (the
// catalogue's constants or M_PI and M_E, in float or double).
bool yFits(int k, const ReadColumns& t, const std::vector<float>& xs) {
  const EntryDefinition& entry = catalogueEntry(k);
  const FormulaChoices precise{std::numbers::pi, std::numbers::e, false};
  int compared = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (!t.y[i].present) continue;
    const long double x = xs[i];
    const long double own = entry.exact(x);
    const long double other = entry.exactWith(x, precise);
    if (!fits(t.y[i], static_cast<float>(own)) && !fits(t.y[i], static_cast<double>(own)) &&
        !fits(t.y[i], static_cast<float>(other)) && !fits(t.y[i], static_cast<double>(other)))
      return false;
    ++compared;
  }
  return compared >= 2;
}

// The distance of a computed value from the printed one, in half units of
// its last place (the nearer of the float and the double sum).
double distance(const ReadValue& printed, double sf, double sd) {
  const double unit = printed.halfUnit > 0 ? printed.halfUnit : 1e-300;
  return std::min(std::fabs(printed.value - sf), std::fabs(printed.value - sd)) / unit;
}

// How many rows each tried N (SN) and E (SE) explains, float or double sums,
// and how far its sums lie from the printed ones in all.
struct SumFits {
  std::vector<int> ns;
  std::vector<double> es;
  std::vector<int> nRows, eRows;
  std::vector<double> nDistance, eDistance;
  // SN's rows explained by each N where the sum starts a term late: a
  // program's SN from 1 for a series from 0 still shows its N.
  std::vector<int> lateRows;
  int snRows = 0, seRows = 0;  // rows that print the column
};

SumFits sumFits(int k, const ReadColumns& t, const std::vector<float>& xs) {
  const EntryDefinition& entry = catalogueEntry(k);
  SumFits f;
  for (int n = std::max(3, entry.N0 + 1); n <= kMaxSearchedN; ++n) f.ns.push_back(n);
  if (entry.N > kMaxSearchedN) f.ns.push_back(entry.N);
  f.es.assign(std::begin(kUsualLimits), std::end(kUsualLimits));
  if (std::find(f.es.begin(), f.es.end(), typedValue(entry.E)) == f.es.end())
    f.es.push_back(typedValue(entry.E));
  f.nRows.assign(f.ns.size(), 0);
  f.eRows.assign(f.es.size(), 0);
  f.nDistance.assign(f.ns.size(), 0);
  f.lateRows.assign(f.ns.size(), 0);
  f.eDistance.assign(f.es.size(), 0);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const long double x = xs[i];
    if (t.sn[i].present) {
      ++f.snRows;
      for (const int first : {entry.N0, entry.N0 + 1}) {
        const bool late = first != entry.N0;
        float sf = 0;
        double sd = 0;
        std::size_t next = 0;
        for (int n = first; next < f.ns.size(); ++n) {
          for (; next < f.ns.size() && f.ns[next] == n; ++next) {
            if (fits(t.sn[i], sf) || fits(t.sn[i], sd)) ++(late ? f.lateRows : f.nRows)[next];
            if (!late) f.nDistance[next] += distance(t.sn[i], sf, sd);
          }
          if (next == f.ns.size()) break;
          const long double term = entry.term(x, n);
          sf = static_cast<float>(term + sf);
          sd += static_cast<double>(term);
        }
      }
    }
    if (t.se[i].present) {
      ++f.seRows;
      float sf = 0;
      double sd = 0;
      std::vector<bool> done(f.es.size(), false);
      std::size_t left = f.es.size();
      for (int n = entry.N0; left > 0 && n < entry.N0 + kTwiceLongestSe; ++n) {
        const long double term = entry.term(x, n);
        const float tf = static_cast<float>(term);
        sf = static_cast<float>(static_cast<long double>(tf) + sf);
        sd += static_cast<double>(term);
        for (std::size_t e = 0; e < f.es.size(); ++e) {
          if (done[e] || !(std::fabs(static_cast<double>(tf)) < f.es[e])) continue;
          done[e] = true;
          --left;
          if (fits(t.se[i], sf) || fits(t.se[i], sd)) ++f.eRows[e];
          f.eDistance[e] += distance(t.se[i], sf, sd);
        }
        if (std::isnan(sf)) break;
      }
    }
  }
  return f;
}

// The candidate of entry k at the grid p, its N and E chosen from the fits.
VariantCandidate candidateOf(int k, TableParams p, const Bound& a, const Bound& b,
                             const SumFits& f) {
  VariantCandidate c;
  c.entry = k;
  c.aText = a.text;
  c.bText = b.text;
  const EntryDefinition& entry = catalogueEntry(k);
  p.N0 = entry.N0;
  p.N = entry.N;
  p.E = entry.E;
  int bestN = 0, bestE = 0;
  for (std::size_t i = 0; i < f.ns.size(); ++i) {
    if (f.snRows > 0 && f.nRows[i] == f.snRows) c.fittingN.push_back(f.ns[i]);
    if (f.nRows[i] > bestN) bestN = f.nRows[i], p.N = f.ns[i];
  }
  // No N explains SN from the series' first term: one from the next term
  // may (the check then names the range); the smallest that does.
  for (std::size_t i = 0; c.fittingN.empty() && i < f.ns.size(); ++i)
    if (f.snRows > 0 && f.lateRows[i] == f.snRows && f.lateRows[i] > bestN) {
      p.N = f.ns[i];
      break;
    }
  for (std::size_t i = 0; i < f.es.size(); ++i) {
    if (f.seRows > 0 && f.eRows[i] == f.seRows) c.fittingE.push_back(f.es[i]);
    if (f.eRows[i] > bestE) bestE = f.eRows[i], p.E = static_cast<float>(f.es[i]);
  }
  // An E that explains fewer than half the rows is chance (SE stopped by a
  // wrong rule, which the check names): the E nearly every course sets.
  if (2 * bestE < f.seRows) p.E = static_cast<float>(kCourseE), bestE = 0;
  c.nRows = bestN;
  c.snRows = f.snRows;
  c.eRows = bestE;
  c.seRows = f.seRows;
  std::sort(c.fittingE.begin(), c.fittingE.end(), std::greater<>());
  // Of those that fit, the entry's own where it is among them, else the
  // nearest (a float program's sums lie within ulps of its own N and E).
  const auto nearest = [](const auto& tried, const std::vector<double>& distances,
                          const auto& fitting, auto own) {
    if (std::find(fitting.begin(), fitting.end(), own) != fitting.end()) return own;
    auto best = fitting.front();
    double least = INFINITY;
    for (std::size_t i = 0; i < tried.size(); ++i)
      if (std::find(fitting.begin(), fitting.end(), tried[i]) != fitting.end() &&
          distances[i] < least)
        least = distances[i], best = tried[i];
    return best;
  };
  if (!c.fittingN.empty()) p.N = nearest(f.ns, f.nDistance, c.fittingN, entry.N);
  if (!c.fittingE.empty())
    p.E = static_cast<float>(nearest(f.es, f.eDistance, c.fittingE, typedValue(entry.E)));
  c.nFound = !c.fittingN.empty();
  c.eFound = !c.fittingE.empty();
  c.params = p;
  return c;
}

// The table read bottom up where it runs from b down to a.
ReadColumns ascending(ReadColumns t) {
  if (t.x.size() >= 2 && t.x.front().value > t.x.back().value)
    for (auto* column : {&t.x, &t.sn, &t.se, &t.y}) std::reverse(column->begin(), column->end());
  return t;
}

bool hasY(const ReadColumns& t) {
  return std::any_of(t.y.begin(), t.y.end(), [](const ReadValue& v) { return v.present; });
}

std::string entryList(const std::vector<VariantCandidate>& candidates, bool course) {
  std::string list;
  for (const VariantCandidate& c : candidates)
    list += (list.empty() ? "" : ", ") + std::to_string(course ? c.variant : c.entry);
  return list;
}

// The table read from a to b and the grid its X column shows.
struct Prepared {
  ReadColumns t;
  TableParams grid{};
  Bound a, b;
};

bool prepare(const ReadColumns& read, Prepared* p, std::string* problem) {
  p->t = ascending(read);
  if (!hasY(p->t)) {
    *problem = "в выводе нет столбца Y, по которому узнаётся функция";
    return false;
  }
  return gridOf(p->t, &p->grid, &p->a, &p->b, problem);
}

}  // namespace

VariantSearch searchCatalogue(const ReadColumns& read) {
  VariantSearch search;
  Prepared prepared;
  if (!prepare(read, &prepared, &search.problem)) return search;
  const auto& [t, grid, a, b] = prepared;
  const std::vector<float> xs = tableArguments(grid);
  std::vector<VariantCandidate> all;
  int bestScore = -1;
  for (int k = 0; k < kVariantCount; ++k) {
    if (!yFits(k, t, xs)) continue;
    VariantCandidate c = candidateOf(k, grid, a, b, sumFits(k, t, xs));
    // Entries with the same function are told apart by their series, and
    // where those are the same too, by the catalogue's own parameters.
    const int score = 2 * ((c.nFound ? 1 : 0) + (c.eFound ? 1 : 0)) +
                      (sameParams(c.params, entryParams(k)) ? 1 : 0);
    if (score > bestScore) all.clear(), bestScore = score;
    if (score == bestScore) all.push_back(std::move(c));
  }
  if (all.empty())
    search.problem = "столбец Y не совпадает ни с одной функцией каталога на этих x";
  else if (all.size() > 1)
    search.problem = "вывод подходит к нескольким вариантам каталога: " + entryList(all, false);
  search.candidates = std::move(all);
  return search;
}

VariantSearch searchCourse(const ReadColumns& read,
                           const std::vector<CourseVariantChoice>& course) {
  VariantSearch search;
  Prepared prepared;
  if (!prepare(read, &prepared, &search.problem)) return search;
  const auto& [t, grid, a, b] = prepared;
  // A bound is the course's where it prints as the X column prints it.
  const auto near = [](float bound, const ReadValue& x) {
    return std::fabs(static_cast<double>(bound) - x.value) <= x.halfUnit + floatUlpOf(bound);
  };
  for (const CourseVariantChoice& v : course) {
    if (v.params.rows != grid.rows || !near(v.params.a, t.x.front()) ||
        !near(v.params.b, t.x.back()))
      continue;
    const std::vector<float> xs = tableArguments(v.params);
    if (!yFits(v.entry, t, xs)) continue;
    VariantCandidate c;
    c.entry = v.entry;
    c.variant = v.variant;
    c.params = v.params;
    c.aText = a.text;
    c.bText = b.text;
    c.nFound = c.eFound = true;
    search.candidates.push_back(std::move(c));
  }
  if (search.candidates.empty())
    search.problem = "ни один вариант курса не совпадает с выводом по x и Y";
  else if (search.candidates.size() > 1)
    search.problem =
        "вывод подходит к нескольким вариантам курса: " + entryList(search.candidates, true);
  return search;
}

bool readColumns(const std::string& bytes, ReadColumns* table, std::string* problem) {
  TextEncoding encoding = TextEncoding::Utf8;
  const std::string text = decodeStudentText(bytes, &encoding);
  const StudentTable read = chooseReading(readStudentTable(text, ""), nullptr);
  if (read.rows.empty()) {
    *problem =
        read.noRowsReason.empty() ? "в выводе нет ни одной строки таблицы" : read.noRowsReason;
    return false;
  }
  *table = {};
  for (const StudentRow& row : read.rows) {
    std::vector<ReadValue>* columns[] = {&table->x, &table->sn, &table->se, &table->y};
    for (int c = 0; c < kColumnCount; ++c) {
      const PrintedNumber& n = row.values[c];
      ReadValue v;
      v.present = !read.absent[c] && !n.text.empty() && n.kind == PrintedNumber::Kind::Finite;
      v.value = v.present ? n.value : NAN;
      const NumberStyle style{
          n.exponentForm ? NumberStyle::Kind::Exponent : NumberStyle::Kind::Fixed, n.decimals};
      v.halfUnit = v.present ? printedHalfUnit(n, style) : 0;
      columns[c]->push_back(v);
    }
  }
  return true;
}

std::string describeCandidate(const VariantCandidate& c) {
  std::string out = c.variant >= 0 ? "похоже на вариант " + std::to_string(c.variant) + " курса (" +
                                         std::to_string(c.entry) + " каталога)"
                                   : "похоже на вариант " + std::to_string(c.entry) + " каталога";
  out += ": a=" + c.aText + " b=" + c.bText + " N=" + std::to_string(c.params.N) +
         " E=" + limitText(c.params.E);
  if (c.params.rows != kCatalogueRows) out += " строк=" + std::to_string(c.params.rows);
  out += ".";
  if (c.variant >= 0) return out;
  if (c.fittingN.size() > 1)
    out += " N по выводу не различить: подходят N от " + std::to_string(c.fittingN.front()) +
           " до " + std::to_string(c.fittingN.back()) +
           "; проверено при N = " + std::to_string(c.params.N) + ".";
  else if (!c.nFound)
    out += " Ни одно N от 3 до " + std::to_string(kMaxSearchedN) +
           " не даёт SN во всех строках; проверено при N = " + std::to_string(c.params.N) +
           (c.nRows > 0 ? " (SN совпадает в " + std::to_string(c.nRows) + " строках из " +
                              std::to_string(c.snRows) + ")"
                        : "") +
           ".";
  if (c.fittingE.size() > 1) {
    out += " E по выводу не различить: подходят";
    for (double e : c.fittingE) out.append(" ").append(limitText(e));
    out += "; проверено при E = " + limitText(c.params.E) + ".";
  } else if (!c.eFound) {
    out += " Ни одно обычное E (0.1 … 1e-9) не даёт SE во всех строках; проверено при E = " +
           limitText(c.params.E) +
           (c.eRows > 0 ? " (SE совпадает в " + std::to_string(c.eRows) + " строках из " +
                              std::to_string(c.seRows) + ")"
                        : "") +
           ".";
  }
  return out;
}
