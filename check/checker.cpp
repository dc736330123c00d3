// The check itself: lines the student's rows up with the reference rows by X,
// judges every printed value, and looks for the mistake that explains the
// values that differ by recomputing the table under that mistake.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "check.h"
#include "evaluation.h"

namespace {

constexpr int kMaxComparedDigits = 100;  // more decimals than this are not compared
constexpr int kMaxStreamDigits = 17;     // a stream never needs more for a double
constexpr int kNearUlps = 2;
constexpr double kOtherEntryShare = 0.75;
// Rows off the grid worked out at their own x. Where SE never stops, one x
// costs a sum of kMaxVariantTerms terms per rule, so a table of hundreds of
// such rows would take minutes; twice the table's rows are enough to say
// whether the student's values are right for the student's x.
constexpr int kMaxOffGridRows = 22;
// A printed X stands for every x that prints so; its values are accepted across
// that interval only while it is narrow next to the table's range (an X printed
// as "2" says little about the x the student had).
constexpr double kMaxXIntervalShare = 1e-4;

// Where one student row is evaluated: the float x of the float table and the
// double x of the double tables.
struct RowPoints {
  bool valid = false;
  float xf = 0;
  std::vector<double> xd;
  std::vector<float> xfStepped;  // the float x of plain float stepping
  // Off the grid: the x that print as the student's X; equal when unknown.
  float xLow = 0, xHigh = 0;
};

struct Grids {
  std::vector<double> reference, multiplied, accumulated, piMultiplied, piAccumulated;
  std::vector<double> floatMultiplied, floatAccumulated;
};

struct Context {
  int k;
  ValueTable reference;
  int significant = 6;
  bool columnVaries[kColumnCount] = {};
  std::map<std::tuple<int, float, int, int, int, bool>, VariantValues> cache;
  std::map<int, Grids> grids;
  int offGridRows = 0;  // worked out at their own x so far
};

const VariantValues& valuesAt(Context& ctx, int k, float x, SeriesRules rules) {
  const auto key =
      std::make_tuple(k, x, static_cast<int>(rules.arithmetic), static_cast<int>(rules.sn),
                      static_cast<int>(rules.se), rules.precisePi);
  auto found = ctx.cache.find(key);
  if (found == ctx.cache.end())
    found = ctx.cache.emplace(key, computeVariantRow(k, x, rules)).first;
  return found->second;
}

const Grids& gridsOf(Context& ctx, int k) {
  auto found = ctx.grids.find(k);
  if (found == ctx.grids.end()) {
    Grids g{xGrid(k, XStepping::Reference),         xGrid(k, XStepping::DoubleMultiplied),
            xGrid(k, XStepping::DoubleAccumulated), xGrid(k, XStepping::PiMultiplied),
            xGrid(k, XStepping::PiAccumulated),     xGrid(k, XStepping::FloatMultiplied),
            xGrid(k, XStepping::FloatAccumulated)};
    found = ctx.grids.emplace(k, std::move(g)).first;
  }
  return found->second;
}

double columnValue(const VariantValues& v, int column) {
  return column == kColumnSn ? v.sn : column == kColumnSe ? v.se : v.y;
}

double floatUlp(double v) {
  if (!std::isfinite(v)) return 0;
  const float f = std::fabs(static_cast<float>(v));
  return static_cast<double>(std::nextafter(f, INFINITY) - f);
}

bool accepted(Verdict v) {
  return v == Verdict::Match || v == Verdict::Near || v == Verdict::Double;
}

bool styleOf(const Context& ctx, const PrintedNumber& n, int column, NumberStyle* style) {
  if (ctx.columnVaries[column]) {
    *style = {NumberStyle::Kind::Significant, ctx.significant};
  } else if (n.kind != PrintedNumber::Kind::Finite) {
    *style = {NumberStyle::Kind::Fixed, 6};
  } else {
    if (n.decimals > kMaxComparedDigits) return false;
    *style = {n.exponentForm ? NumberStyle::Kind::Exponent : NumberStyle::Kind::Fixed, n.decimals};
  }
  return true;
}

// Match, Near or Differs against a float value; Near only when `nearAllowed`.
Verdict judgeFloat(const PrintedNumber& s, NumberStyle style, double v, bool nearAllowed = true) {
  if (printsWithin(s, style, v, v)) return Verdict::Match;
  const double slack = kNearUlps * floatUlp(v);
  if (nearAllowed && slack > 0 && printsWithin(s, style, v - slack, v + slack))
    return Verdict::Near;
  return Verdict::Differs;
}

// Whether some value between entry k's values at `near` and at `far` prints as
// s. Between two close x the values move smoothly, unless SE takes another
// number of terms there: then only the value at `near` counts.
bool printsBetween(Context& ctx, int k, const PrintedNumber& s, NumberStyle style, int column,
                   SeriesRules rules, float near, float far) {
  const VariantValues& atNear = valuesAt(ctx, k, near, rules);
  double low = columnValue(atNear, column), high = low;
  if (far != near) {
    const VariantValues& atFar = valuesAt(ctx, k, far, rules);
    if (column != kColumnSe || atFar.seTerms == atNear.seTerms) {
      low = std::min(low, columnValue(atFar, column));
      high = std::max(high, columnValue(atFar, column));
    }
  }
  return printsWithin(s, style, low, high);
}

// One printed value against the table computed under `rules` (its arithmetic
// is chosen here) at one row's points: the float table exactly, then the double
// tables, then the float table within rounding, then (off the grid) anywhere in
// the interval of x that the student's X stands for.
Verdict judgeValue(Context& ctx, int k, const PrintedNumber& s, NumberStyle style, int column,
                   const RowPoints& points, SeriesRules rules) {
  if (!points.valid) return Verdict::Differs;
  rules.arithmetic = Arithmetic::Float;
  const VariantValues& atX = valuesAt(ctx, k, points.xf, rules);
  const double inFloat = columnValue(atX, column);
  if (judgeFloat(s, style, inFloat, false) == Verdict::Match) return Verdict::Match;
  rules.arithmetic = Arithmetic::Double;
  for (double xd : points.xd) {
    // The catalogue takes x as a float: between the two floats around xd.
    const float x1 = static_cast<float>(xd);
    const float x2 = static_cast<double>(x1) != xd && std::isfinite(xd)
                         ? std::nextafter(x1, static_cast<float>(xd > x1 ? INFINITY : -INFINITY))
                         : x1;
    if (printsBetween(ctx, k, s, style, column, rules, x1, x2)) return Verdict::Double;
  }
  const Verdict near = judgeFloat(s, style, inFloat);
  if (near != Verdict::Differs) return near;
  for (Arithmetic arithmetic : {Arithmetic::Float, Arithmetic::FloatTerms}) {
    rules.arithmetic = arithmetic;
    std::vector<float> xs = points.xfStepped;
    if (arithmetic == Arithmetic::FloatTerms) xs.insert(xs.begin(), points.xf);
    for (float x : xs) {
      if (arithmetic == Arithmetic::Float && x == points.xf) continue;
      if (judgeFloat(s, style, columnValue(valuesAt(ctx, k, x, rules), column)) != Verdict::Differs)
        return Verdict::Near;
    }
  }
  // Where the sums at X itself never stop, neither do they nearby.
  if (points.xLow == points.xHigh || !atX.finished) return Verdict::Differs;
  for (Arithmetic arithmetic : {Arithmetic::Float, Arithmetic::FloatTerms, Arithmetic::Double}) {
    rules.arithmetic = arithmetic;
    for (float end : {points.xLow, points.xHigh}) {
      if (printsBetween(ctx, k, s, style, column, rules, points.xf, end) ||
          printsBetween(ctx, k, s, style, column, rules, end, points.xf))
        return arithmetic == Arithmetic::Double ? Verdict::Double : Verdict::Near;
    }
  }
  return Verdict::Differs;
}

// Half a unit in the last place `number` shows in `style`: the distance from
// the printed value to the edge of the values that print so. 0 for a zero
// printed in significant digits, which stands for zero alone.
double halfUnit(const PrintedNumber& number, NumberStyle style) {
  if (style.kind == NumberStyle::Kind::Fixed) return 0.5 * std::pow(10.0, -style.digits);
  if (number.digits.empty()) return 0;
  const long leading = static_cast<long>(number.digits.size()) + number.exponent - 1;
  const int places = style.kind == NumberStyle::Kind::Exponent ? style.digits : style.digits - 1;
  return 0.5 * std::pow(10.0, static_cast<double>(leading - places));
}

Verdict judgeX(const PrintedNumber& s, NumberStyle style, const Grids& g, std::size_t j) {
  const Verdict inFloat = judgeFloat(s, style, g.reference[j]);
  if (inFloat != Verdict::Differs) return inFloat;
  for (double x : {g.multiplied[j], g.accumulated[j], g.piMultiplied[j], g.piAccumulated[j]})
    if (printsWithin(s, style, x, x)) return Verdict::Double;
  for (double x : {g.floatMultiplied[j], g.floatAccumulated[j]})
    if (printsWithin(s, style, x, x)) return Verdict::Near;
  return Verdict::Differs;
}

RowPoints gridPoints(const Grids& g, std::size_t j) {
  return {
      true,
      static_cast<float>(g.reference[j]),
      {g.multiplied[j], g.accumulated[j], g.piMultiplied[j], g.piAccumulated[j], g.reference[j]},
      {static_cast<float>(g.floatMultiplied[j]), static_cast<float>(g.floatAccumulated[j])}};
}

// Enough significant digits to round any decimal to double correctly, provided
// that a longer one keeps a last non-zero digit standing for the rest.
constexpr std::size_t kDecisiveDigits = 800;

double numberValue(const PrintedNumber& n) {
  if (n.kind != PrintedNumber::Kind::Finite || n.digits.empty()) {
    std::string text = n.text;
    std::replace(text.begin(), text.end(), ',', '.');
    return std::strtod(text.c_str(), nullptr);
  }
  // From the digits, cut to what decides the double: a million printed digits
  // would take some C libraries' strtod minutes.
  std::string text = n.negative ? "-" : "";
  long exponent = n.exponent;
  if (n.digits.size() > kDecisiveDigits) {
    text.append(n.digits, 0, kDecisiveDigits);
    text += '1';
    exponent += static_cast<long>(n.digits.size() - kDecisiveDigits - 1);
  } else {
    text += n.digits;
  }
  text += 'e' + std::to_string(exponent);
  return std::strtod(text.c_str(), nullptr);
}

// nan, inf, or a number past the range of double: no sum of the series prints it.
bool unprintable(const PrintedNumber& n) {
  return n.kind != PrintedNumber::Kind::Finite || !std::isfinite(numberValue(n));
}

std::string shown(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", v);
  return text;
}

// How the student printed each column: the same number of decimals throughout
// (printf), or a varying number (a C++ stream, which drops trailing zeros).
void findStyles(Context& ctx, const std::vector<StudentRow>& rows) {
  int significant = 1;
  for (int c = 0; c < kColumnCount; ++c) {
    bool first = true;
    bool exponentForm = false;
    int decimals = 0;
    for (const StudentRow& row : rows) {
      const PrintedNumber& n = row.values[c];
      if (n.kind != PrintedNumber::Kind::Finite) continue;
      if (n.significant <= kMaxStreamDigits) significant = std::max(significant, n.significant);
      if (!first && (n.exponentForm != exponentForm || n.decimals != decimals))
        ctx.columnVaries[c] = true;
      first = false;
      exponentForm = n.exponentForm;
      decimals = n.decimals;
    }
  }
  ctx.significant = significant;
}

// How many of four numbers read as a row match some reference row.
int fitReference(const PrintedNumber (&values)[kColumnCount], const void* context) {
  const ValueTable& table = *static_cast<const ValueTable*>(context);
  int best = 0;
  for (const ValueRow& row : table.rows) {
    const double reference[kColumnCount] = {row.x, row.sn, row.se, row.y};
    int score = 0;
    for (int c = 0; c < kColumnCount; ++c) {
      const PrintedNumber& n = values[c];
      if (n.kind == PrintedNumber::Kind::Finite && n.decimals > kMaxComparedDigits) continue;
      const NumberStyle style{
          n.exponentForm ? NumberStyle::Kind::Exponent : NumberStyle::Kind::Fixed, n.decimals};
      if (judgeFloat(n, style, reference[c]) != Verdict::Differs) ++score;
    }
    best = std::max(best, score);
  }
  return best;
}

struct Judged {
  int line;
  int gridIndex;  // -1 off the grid
  RowPoints points;
  CellCheck cells[kColumnCount];
  const StudentRow* row;
  bool notWorkedOut = false;  // off the grid past kMaxOffGridRows
};

CellCheck judgeCell(Context& ctx, const StudentRow& row, int column, const RowPoints& points,
                    double reference) {
  CellCheck cell;
  const PrintedNumber& s = row.values[column];
  cell.student = s.text;
  NumberStyle style;
  if (!styleOf(ctx, s, column, &style)) {
    cell.verdict = Verdict::Differs;
    cell.reference = shown(reference);
    return cell;
  }
  cell.reference = formatInStyle(reference, style);
  cell.verdict = judgeValue(ctx, ctx.k, s, style, column, points, SeriesRules{});
  return cell;
}

// Lets the row's values be right anywhere in the interval of x that print as
// its X, where that interval is narrow enough to say something.
void spanPrintedX(Context& ctx, const StudentRow& row, RowPoints* points) {
  const PrintedNumber& printed = row.values[kColumnX];
  NumberStyle style;
  if (!styleOf(ctx, printed, kColumnX, &style)) return;
  const Grids& g = gridsOf(ctx, ctx.k);
  const double x = numberValue(printed), half = halfUnit(printed, style);
  if (half > kMaxXIntervalShare * std::fabs(g.multiplied.back() - g.multiplied.front())) return;
  points->xLow = static_cast<float>(x - half);
  points->xHigh = static_cast<float>(x + half);
}

Judged judgeRow(Context& ctx, const StudentRow& row, std::vector<bool>* used) {
  const Grids& g = gridsOf(ctx, ctx.k);
  Judged judged{row.line, -1, {}, {}, &row};
  NumberStyle xStyle;
  const bool comparable = styleOf(ctx, row.values[kColumnX], kColumnX, &xStyle);
  Verdict xVerdict = Verdict::Differs;
  for (std::size_t j = 0; comparable && j < g.reference.size(); ++j) {
    if ((*used)[j]) continue;
    xVerdict = judgeX(row.values[kColumnX], xStyle, g, j);
    if (xVerdict != Verdict::Differs) {
      judged.gridIndex = static_cast<int>(j);
      (*used)[j] = true;
      break;
    }
  }
  judged.cells[kColumnX].student = row.values[kColumnX].text;
  if (judged.gridIndex >= 0) {
    judged.points = gridPoints(g, static_cast<std::size_t>(judged.gridIndex));
    judged.cells[kColumnX].verdict = xVerdict;
    judged.cells[kColumnX].reference = formatInStyle(g.reference[judged.gridIndex], xStyle);
  } else {
    const double x = numberValue(row.values[kColumnX]);
    judged.notWorkedOut = ctx.offGridRows == kMaxOffGridRows;
    judged.points.valid = !judged.notWorkedOut && std::isfinite(x) && std::fabs(x) <= 3.4e38;
    judged.points.xf = judged.points.xLow = judged.points.xHigh = static_cast<float>(x);
    judged.points.xd = {x};
    if (judged.points.valid) {
      spanPrintedX(ctx, row, &judged.points);
      ++ctx.offGridRows;
    }
    judged.cells[kColumnX].verdict = Verdict::Differs;
  }
  if (!judged.points.valid) {
    for (int c = kColumnSn; c < kColumnCount; ++c) {
      judged.cells[c].student = row.values[c].text;
      judged.cells[c].verdict = Verdict::Differs;
    }
    return judged;
  }
  const VariantValues& at = valuesAt(ctx, ctx.k, judged.points.xf, SeriesRules{});
  for (int c = kColumnSn; c < kColumnCount; ++c)
    judged.cells[c] = judgeCell(ctx, row, c, judged.points, columnValue(at, c));
  return judged;
}

// ---- Diagnoses ----

struct Mistake {
  int column;
  SeriesRules rules;
  const char* name;
  const char* message;  // may hold one %d, N0
};

const Mistake kMistakes[] = {
    {kColumnSn,
     {Arithmetic::Float, SnRule::ThroughN, SeRule::Standard},
     "sn-range",
     "SN: просуммированы члены с номерами от N0 до N включительно, а нужно от N0 до N − 1: "
     "цикл по n должен идти, пока n < N."},
    {kColumnSn,
     {Arithmetic::Float, SnRule::FromZero, SeRule::Standard},
     "sn-range",
     "SN: сумма начата с члена номер 0, а нужно с N0 = %d."},
    {kColumnSn,
     {Arithmetic::Float, SnRule::FromZeroThroughN, SeRule::Standard},
     "sn-range",
     "SN: просуммированы члены с номерами от 0 до N, а нужно от N0 = %d до N − 1."},
    {kColumnSe,
     {Arithmetic::Float, SnRule::Standard, SeRule::SkipsLastTerm},
     "se-skips-last-term",
     "SE: не прибавлен последний член — тот, что первым оказался меньше E по модулю. "
     "Его тоже нужно прибавить к SE и только потом закончить цикл."},
    {kColumnSe,
     {Arithmetic::Float, SnRule::Standard, SeRule::StopsAtOrBelowE},
     "se-stop",
     "SE: цикл остановлен по условию |t| <= E, а нужно по |t| < E."},
    {kColumnSe,
     {Arithmetic::Float, SnRule::Standard, SeRule::OnePastSmallTerm},
     "se-stop",
     "SE: после члена, который первым оказался меньше E по модулю, прибавлен ещё один. "
     "Сумма должна закончиться на этом члене."},
    {kColumnSe,
     {Arithmetic::Float, SnRule::Standard, SeRule::SignedStop},
     "se-no-abs",
     "SE: цикл остановлен на первом члене, который меньше E со знаком: в условии остановки "
     "нужен модуль члена, |t| < E, а не t < E."},
};

std::string formatted(const char* format, double a, double b = 0, int c = 0, int d = 0) {
  char text[512];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

// The rows whose value in `column` differs and is a number.
std::vector<const Judged*> differingIn(const std::vector<Judged>& judged, int column) {
  std::vector<const Judged*> differing;
  for (const Judged& j : judged)
    if (j.points.valid && j.cells[column].verdict == Verdict::Differs &&
        !unprintable(j.row->values[column]))
      differing.push_back(&j);
  return differing;
}

bool explainsAll(Context& ctx, const std::vector<const Judged*>& differing, int column,
                 SeriesRules rules) {
  return std::all_of(differing.begin(), differing.end(), [&](const Judged* j) {
    NumberStyle style;
    return styleOf(ctx, j->row->values[column], column, &style) &&
           accepted(
               judgeValue(ctx, ctx.k, j->row->values[column], style, column, j->points, rules));
  });
}

// The first mistake that explains every differing value of `column`, or none.
const Mistake* explainingMistake(Context& ctx, const std::vector<const Judged*>& differing,
                                 int column) {
  for (const Mistake& m : kMistakes) {
    if (m.column != column) continue;
    const bool fromZero = m.rules.sn == SnRule::FromZero || m.rules.sn == SnRule::FromZeroThroughN;
    if (fromZero && ctx.reference.params.N0 == 0) continue;
    if (explainsAll(ctx, differing, column, m.rules)) return &m;
  }
  return nullptr;
}

std::string mistakeText(const Context& ctx, const Mistake& m) {
  char text[512];
  std::snprintf(text, sizeof text, m.message, ctx.reference.params.N0);
  return text;
}

// Every differing value of `column` explained by one mistake, or none.
void diagnoseColumn(Context& ctx, const std::vector<Judged>& judged, int column,
                    std::vector<Diagnosis>* diagnoses) {
  const std::vector<const Judged*> differing = differingIn(judged, column);
  if (differing.empty()) return;
  if (const Mistake* m = explainingMistake(ctx, differing, column)) {
    diagnoses->push_back({m->name, mistakeText(ctx, *m)});
    return;
  }
  static const char* const kUnexplained[kColumnCount] = {
      "",
      "SN расходится с эталоном, и ни одна из известных ошибок этого не объясняет: "
      "проверьте формулу члена ряда и пределы суммирования.",
      "SE расходится с эталоном, и ни одна из известных ошибок этого не объясняет: "
      "проверьте формулу члена ряда и условие остановки.",
      "Y расходится с эталоном: проверьте формулу функции."};
  diagnoses->push_back({"unexplained", kUnexplained[column]});
}

// pi at double precision (M_PI, acos(-1)) where the table's formulas use the
// float 3.1415927: in entries 25 and 35 the terms with sin(n*pi/4) = 0 or
// cos(n*pi/4) = 0 are about 1e-16 with M_PI and 4e-8 with the float pi, so SE
// stops at another term. Named only when it explains every differing value of
// every column; a mistake that gives the same numbers is mentioned with it,
// since both programs print the same table.
bool diagnosePrecisePi(Context& ctx, const std::vector<Judged>& judged,
                       std::vector<Diagnosis>* out) {
  if (!precisePiVariant(ctx.k)) return false;
  SeriesRules rules;
  rules.precisePi = true;
  std::string alike;
  bool any = false, seDiffers = false;
  for (int c = kColumnSn; c < kColumnCount; ++c) {
    const std::vector<const Judged*> differing = differingIn(judged, c);
    if (differing.empty()) continue;
    if (!explainsAll(ctx, differing, c, rules)) return false;
    any = true;
    seDiffers = seDiffers || c == kColumnSe;
    if (const Mistake* m = explainingMistake(ctx, differing, c))
      alike += " Если же в программе уже 3.1415927f, то те же числа даёт другая ошибка. " +
               mistakeText(ctx, *m);
  }
  if (!any) return false;
  std::string text =
      "В программе число pi точнее, чем в таблице: таблица считает с pi одинарной точности, "
      "3.1415927 (float), а ваши числа получаются с pi = 3.14159265358979 (M_PI или acos(-1)). "
      "Возьмите то же значение, что и таблица: double pi = 3.1415927f; (или (float)M_PI) и "
      "пишите pi вместо M_PI; переменная pi — double, чтобы n*pi/4 считалось в double.";
  if (seDiffers)
    text +=
        " С таким pi члены, которые при точном pi почти равны нулю (sin(pi), cos(pi/2)), "
        "составляют около 1e-8, поэтому SE останавливается на другом члене.";
  out->push_back({"precise-pi", text + alike});
  return true;
}

// The student's table read as entry k2's, row by row in order: accepted values.
int scoreAsEntry(Context& ctx, int k2, const std::vector<StudentRow>& rows) {
  const Grids& g = gridsOf(ctx, k2);
  int score = 0;
  for (std::size_t i = 0; i < rows.size() && i < g.reference.size(); ++i) {
    const RowPoints points{true, static_cast<float>(g.reference[i]), {g.reference[i]}, {}};
    for (int c = 0; c < kColumnCount; ++c) {
      NumberStyle style;
      if (!styleOf(ctx, rows[i].values[c], c, &style)) continue;
      const Verdict v =
          c == kColumnX ? judgeX(rows[i].values[c], style, g, i)
                        : judgeValue(ctx, k2, rows[i].values[c], style, c, points, SeriesRules{});
      if (accepted(v)) ++score;
    }
  }
  return score;
}

bool diagnoseOtherEntry(Context& ctx, const std::vector<StudentRow>& rows, int ownScore,
                        std::vector<Diagnosis>* diagnoses) {
  const int cells = kColumnCount * static_cast<int>(std::min<std::size_t>(rows.size(), 11));
  if (ownScore * 2 >= cells) return false;
  int best = -1, bestScore = 0;
  for (int k2 = 0; k2 < kVariantCount; ++k2) {
    if (k2 == ctx.k) continue;
    const int score = scoreAsEntry(ctx, k2, rows);
    if (score > bestScore) best = k2, bestScore = score;
  }
  if (best < 0 || bestScore < kOtherEntryShare * cells || bestScore <= ownScore) return false;
  variantTable[best](Init, 0, 0);
  char text[512];
  std::snprintf(text, sizeof text,
                "Это таблица варианта %d (%s), а не варианта %d (%s): проверьте формулы члена "
                "ряда и функции и параметры a, b, E, N, N0.",
                best, functionText, ctx.k, ctx.reference.text);
  diagnoses->push_back({"other-entry", text});
  return true;
}

std::string listOfX(const std::vector<double>& xs) {
  std::string list;
  for (std::size_t i = 0; i < xs.size() && i < 5; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%g", i > 0 ? ", " : "", xs[i]);
    list += text;
  }
  if (xs.size() > 5) list += ", …";
  return list;
}

void diagnoseBadNumbers(const std::vector<Judged>& judged, std::vector<Diagnosis>* out) {
  std::string list;
  int count = 0;
  for (const Judged& j : judged) {
    for (int c = 0; c < kColumnCount; ++c) {
      const PrintedNumber& n = j.row->values[c];
      if (j.cells[c].verdict != Verdict::Differs || !unprintable(n)) continue;
      if (++count > 5) continue;
      list += std::string(list.empty() ? "" : "; ") + j.cells[c].student.substr(0, 24) +
              (n.text.size() > 24 ? "…" : "") + " (строка " + std::to_string(j.line) + ")";
    }
  }
  if (count == 0) return;
  if (count > 5) list += "; …";
  out->push_back(
      {"bad-number", "Вместо числа напечатано " + list +
                         ": nan значит, что в вычислениях было 0/0 или корень либо логарифм "
                         "отрицательного числа, inf и числа больше 1e308 — что значение "
                         "переполнило тип. Найдите, с какого члена или шага это началось."});
}

// Whether x lies a whole number of steps (b-a)/10 from a.
bool onStep(const Grids& g, double x) {
  const double h = (g.multiplied.back() - g.multiplied.front()) / 10;
  const double steps = (x - g.multiplied.front()) / h;
  return std::isfinite(steps) && std::fabs(steps - std::round(steps)) < 0.01;
}

// Whether the student stepped x by something other than (b-a)/10: rows between
// the grid's x, or rows on every second grid x, say.
bool stepIsOff(Context& ctx, const std::vector<Judged>& judged) {
  const Grids& g = gridsOf(ctx, ctx.k);
  std::vector<int> indices;
  for (const Judged& j : judged) {
    if (unprintable(j.row->values[kColumnX])) continue;  // told apart as a bad number
    if (j.gridIndex >= 0)
      indices.push_back(j.gridIndex);
    else if (!onStep(g, numberValue(j.row->values[kColumnX])))
      return true;
  }
  if (indices.size() < 2) return false;
  const int d = indices[1] - indices[0];
  for (std::size_t i = 1; i < indices.size(); ++i)
    if (indices[i] - indices[i - 1] != d) return false;
  return std::abs(d) > 1;
}

void diagnoseRows(Context& ctx, const std::vector<Judged>& judged, std::vector<Diagnosis>* out) {
  const SeriesParamsRecord& p = ctx.reference.params;
  const Grids& g = gridsOf(ctx, ctx.k);
  const double h = (g.multiplied.back() - g.multiplied.front()) / 10;
  const bool offStep = stepIsOff(ctx, judged);
  std::vector<int> indices;
  std::vector<double> extra, studentX;
  bool valuesRightAtOwnX = true;
  for (const Judged& j : judged) {
    const double x = numberValue(j.row->values[kColumnX]);
    if (unprintable(j.row->values[kColumnX])) continue;
    studentX.push_back(x);
    if (!j.notWorkedOut) {
      for (int c = kColumnSn; c < kColumnCount; ++c)
        if (!accepted(j.cells[c].verdict)) valuesRightAtOwnX = false;
    }
    if (j.gridIndex >= 0)
      indices.push_back(j.gridIndex);
    else if (onStep(g, x))
      extra.push_back(x);
  }
  if (offStep) {
    const double studentStep = studentX.size() >= 2 ? (studentX.back() - studentX.front()) /
                                                          static_cast<double>(studentX.size() - 1)
                                                    : 0;
    std::string text = formatted(
        "Шаг по x неверный: у вас x меняется на %g, а должен меняться на (b − a)/10 = %g; "
        "строк должно быть 11, у вас %d.",
        studentStep, h, static_cast<int>(judged.size()));
    if (valuesRightAtOwnX) text += " Значения SN, SE и Y для ваших x посчитаны верно.";
    out->push_back({"step", text});
    return;
  }
  std::vector<double> missing;
  for (std::size_t i = 0; i < g.reference.size(); ++i)
    if (std::find(indices.begin(), indices.end(), static_cast<int>(i)) == indices.end())
      missing.push_back(g.reference[i]);
  if (missing.empty() && extra.empty()) return;
  std::string text;
  if (missing.size() == 1 && missing[0] == g.reference.back()) {
    text = formatted(
        "Нет последней строки, x = b = %g: цикл по x кончился раньше. После десяти шагов x "
        "из-за погрешности бывает чуть больше b, поэтому сравнивайте x с b + h/2, а не с b.",
        static_cast<double>(p.b));
  } else if (!missing.empty()) {
    text = "Нет строк для x = " + listOfX(missing) + ".";
  }
  if (!extra.empty()) {
    if (!text.empty()) text += " ";
    text += "Лишние строки для x = " + listOfX(extra) + ": таблица идёт от x = a до x = b, " +
            "строк в ней 11.";
  }
  out->push_back({"rows-missing", text});
}

}  // namespace

const char* verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Match:
      return "match";
    case Verdict::Near:
      return "near";
    case Verdict::Double:
      return "double";
    case Verdict::Differs:
      return "differs";
    case Verdict::Missing:
      return "missing";
  }
  return "differs";
}

CheckReport checkStudentOutput(int k, const std::string& bytes, InputProblem* problem) {
  Context ctx;
  ctx.k = k;
  ctx.reference = computeValueTable(k);
  CheckReport report{k,
                     ctx.reference.text,
                     ctx.reference.params,
                     TextEncoding::Utf8,
                     {},
                     0,
                     static_cast<int>(ctx.reference.rows.size()),
                     0,
                     {}};
  *problem = InputProblem::None;
  if (bytes.empty()) {
    *problem = InputProblem::Empty;
    return report;
  }
  if (bytes.find('\0') != std::string::npos) {
    *problem = InputProblem::NotText;
    return report;
  }
  const std::string text = decodeStudentText(bytes, &report.encoding);
  const std::vector<StudentRow> rows =
      findStudentRows(text, ctx.reference.text, fitReference, &ctx.reference);
  if (rows.empty()) {
    *problem = InputProblem::NoDataRow;
    return report;
  }
  findStyles(ctx, rows);

  std::vector<bool> used(ctx.reference.rows.size(), false);
  std::vector<Judged> judged;
  int ownScore = 0;
  for (const StudentRow& row : rows) judged.push_back(judgeRow(ctx, row, &used));
  // With a wrong step, a row whose X prints like a grid x was still worked out
  // at the student's own x, which only prints so.
  if (stepIsOff(ctx, judged)) {
    for (Judged& j : judged) {
      if (j.gridIndex < 0) continue;
      spanPrintedX(ctx, *j.row, &j.points);
      for (int c = kColumnSn; c < kColumnCount; ++c) {
        NumberStyle style;
        if (!accepted(j.cells[c].verdict) && styleOf(ctx, j.row->values[c], c, &style))
          j.cells[c].verdict =
              judgeValue(ctx, ctx.k, j.row->values[c], style, c, j.points, SeriesRules{});
      }
    }
  }
  for (const Judged& j : judged) {
    for (const CellCheck& cell : j.cells) {
      if (accepted(cell.verdict)) ++ownScore;
      if (cell.verdict == Verdict::Double) ++report.doubleValues;
    }
  }

  // The reference rows in order, each extra row after the rows it follows.
  const Grids& g = gridsOf(ctx, k);
  std::size_t nextMissing = 0;
  const auto emitMissingBefore = [&](std::size_t limit) {
    for (; nextMissing < limit; ++nextMissing) {
      if (used[nextMissing]) continue;
      RowCheck missing{RowStatus::Missing, 0, shown(g.reference[nextMissing]), {}};
      const ValueRow& r = ctx.reference.rows[nextMissing];
      const double values[kColumnCount] = {r.x, r.sn, r.se, r.y};
      for (int c = 0; c < kColumnCount; ++c) missing.cells[c].reference = shown(values[c]);
      report.rows.push_back(missing);
    }
  };
  for (const Judged& j : judged) {
    std::size_t before = static_cast<std::size_t>(std::max(j.gridIndex, 0));
    if (j.gridIndex < 0) {  // an extra row goes after the reference rows it passed
      const double x = numberValue(j.row->values[kColumnX]);
      const bool rising = g.reference.back() >= g.reference.front();
      while (before < g.reference.size() &&
             (rising ? g.reference[before] < x : g.reference[before] > x))
        ++before;
    }
    emitMissingBefore(before);
    RowCheck row{RowStatus::Extra, j.line, j.row->values[kColumnX].text, {}};
    std::copy(std::begin(j.cells), std::end(j.cells), std::begin(row.cells));
    if (j.gridIndex >= 0) {
      const bool all = std::all_of(std::begin(j.cells), std::end(j.cells),
                                   [](const CellCheck& c) { return accepted(c.verdict); });
      row.status = all ? RowStatus::Matched : RowStatus::Differs;
      if (all) ++report.matchedRows;
    }
    report.rows.push_back(row);
  }
  emitMissingBefore(used.size());

  if (!diagnoseOtherEntry(ctx, rows, ownScore, &report.diagnoses)) {
    diagnoseRows(ctx, judged, &report.diagnoses);
    diagnoseBadNumbers(judged, &report.diagnoses);
    if (!diagnosePrecisePi(ctx, judged, &report.diagnoses))
      for (int c = kColumnSn; c < kColumnCount; ++c)
        diagnoseColumn(ctx, judged, c, &report.diagnoses);
  }
  variantTable[k](Init, 0, 0);
  return report;
}

int checkStatus(const CheckReport& report) {
  for (const RowCheck& row : report.rows)
    if (row.status != RowStatus::Matched) return 1;
  return report.matchedRows == report.referenceRows ? 0 : 1;
}
