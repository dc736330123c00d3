// Naming the mistake. The values that differ are explained by a search over
// the choices a student's program makes: pi, SN's first and last index, SE's
// first index, the rule that ends SE and E or a fixed count of terms, and the
// sign of the terms. Each combination is scored by how
// many printed values it reproduces; the best one, fewest departures from the
// correct program first among equals, is reported departure by departure,
// with the values it still leaves unexplained. Besides: a table of another
// entry; the rest of what is said of the table is diagnosis_table.cpp's.
// What is said about each is in diagnosis_messages.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "checking.h"

namespace {

constexpr double kOtherEntryShare = 0.75;
// A departure is named when it explains this share of the values that differ
// in its columns, give or take a few.
constexpr double kExplainedShare = 0.75;
constexpr int kFewValues = 1;
constexpr double kShareOfDiffering = 0.25;
// SE combinations depart from the correct program in at most this many of
// first index, stop and E: enough for the pairs real programs hold.
constexpr int kMaxSeDepartures = 2;

// One printed value the search scores.
struct ScoredCell {
  const Judged* judged;
  int column;
  NumberStyle style;
};

struct Choice {
  SeriesRules rules;
  int score = 0;
  int departures = 0;
};

bool catalogueConstants(const SeriesRules& r) {
  return r.pi == ConstantValue::Catalogue && r.e == ConstantValue::Catalogue;
}
int constantDepartures(const SeriesRules& r) {
  return (r.pi != ConstantValue::Catalogue) + (r.e != ConstantValue::Catalogue) +
         (r.sign != SignChoice::Catalogue) + r.intFactorial;
}
int snDepartures(const SeriesRules& r) {
  return (r.snFirst != 0) + (r.snLast != 0);
}
int seDepartures(const SeriesRules& r) {
  return (r.seFirst != 0) + (r.seStop != SeStop::Standard) + (r.limit != 0) + (r.seCount != 0);
}
// E = 1: the stop of abs(t), an int's modulus, in a C program.
bool integerAbs(int eChoice) {
  return eChoice != 0 && kUsualE[eChoice - 1] == 1;
}

class Search {
 public:
  Search(Context& ctx, const std::vector<Judged>& judged) : ctx_(ctx) {
    for (const Judged& j : judged) {
      if (!j.points.valid) continue;
      for (int c = kColumnSn; c < kColumnCount; ++c) {
        NumberStyle style;
        if (unprintable(j.row->values[c]) || !styleOf(ctx, j.row->values[c], c, &style)) continue;
        cells_[c].push_back({&j, c, style});
        if (!accepted(j.cells[c].verdict)) ++differing_[c];
      }
    }
  }

  bool anyDiffering() const {
    return differing_[kColumnSn] + differing_[kColumnSe] + differing_[kColumnY] > 0;
  }
  int differing(int column) const { return differing_[column]; }

  int score(int column, const SeriesRules& rules) {
    int count = 0;
    for (const ScoredCell& cell : cells_[column])
      if (accepted(judge(cell, rules))) ++count;
    return count;
  }

  Verdict judge(const ScoredCell& cell, const SeriesRules& rules) {
    return judgeValue(ctx_, ctx_.k, cell.judged->row->values[cell.column], cell.style, cell.column,
                      cell.judged->points, rules);
  }

  const std::vector<ScoredCell>& cells(int column) const { return cells_[column]; }

  // The best SN choice with the constants fixed.
  Choice bestSn(const SeriesRules& constants) {
    Choice best = withConstants(kColumnSn, constants);
    if (settled(kColumnSn, constants)) return best;
    for (int first = -1; first <= 1; ++first) {
      for (int last = -1; last <= 1; ++last) {
        SeriesRules rules = constants;
        rules.snFirst = first;
        rules.snLast = last;
        if (snDepartures(rules) == 0) continue;
        consider(&best, rules, score(kColumnSn, rules), snDepartures(rules));
      }
    }
    return best;
  }

  // The best SE choice with the constants fixed.
  Choice bestSe(const SeriesRules& constants) {
    Choice best = withConstants(kColumnSe, constants);
    if (settled(kColumnSe, constants)) return best;
    // E = 1 last: where another choice explains the same values as well, a
    // signed stop most often, that is the likelier mistake.
    for (int pass = 0; pass < 2; ++pass) {
      for (int first = -1; first <= 1; ++first) {
        for (int stop = 0; stop < kSeStopCount; ++stop) {
          for (int e = 0; e < kEChoiceCount; ++e) {
            if (integerAbs(e) != (pass == 1)) continue;
            SeriesRules rules = constants;
            rules.seFirst = first;
            rules.seStop = static_cast<SeStop>(stop);
            rules.limit = e;
            const int departures = seDepartures(rules);
            if (departures == 0 || departures > kMaxSeDepartures) continue;
            // A usual E that is the entry's own is no other choice.
            if (e != 0 && static_cast<float>(kUsualE[e - 1]) == ctx_.params.E) continue;
            consider(&best, rules, score(kColumnSe, rules), departures);
          }
        }
      }
    }
    SeriesRules fixedCount = constants;
    fixedCount.seCount = likelyCount(constants);
    if (fixedCount.seCount > 0) consider(&best, fixedCount, score(kColumnSe, fixedCount), 1);
    return best;
  }

  // The largest count of terms that reproduces as many differing SE values
  // as the count likelyCount last gave.
  int countHigh() const { return countHigh_; }

  // The fixed count of terms SE may have summed: the smallest count that
  // reproduces the most differing SE values at their float and double x, each
  // count read off one walk of running sums per point; 0 where none
  // reproduces two.
  int likelyCount(const SeriesRules& constants) {
    std::vector<int> tally(kFixedCountCap + 1, 0);
    SeriesRules rules = constants;
    rules.seCount = 1;
    for (const ScoredCell& cell : cells_[kColumnSe]) {
      if (accepted(cell.judged->cells[kColumnSe].verdict)) continue;
      const RowPoints& points = cell.judged->points;
      const PrintedNumber& printed = cell.judged->row->values[kColumnSe];
      const auto& inFloat = sumsAt(ctx_, ctx_.k, points.xf, rules).fixed[0];
      const std::vector<double>* inDouble =
          points.xd.empty() ? nullptr : &sumsAt(ctx_, ctx_.k, points.xd[0], rules).fixed[1];
      for (std::size_t i = 0; i < inFloat.size() && i < tally.size() - 1; ++i) {
        if (judgeFloat(printed, cell.style, inFloat[i]) != Verdict::Differs ||
            (inDouble && i < inDouble->size() &&
             printsWithin(printed, cell.style, (*inDouble)[i], (*inDouble)[i])))
          ++tally[i + 1];
      }
    }
    const int most = *std::max_element(tally.begin(), tally.end());
    if (most < 2) return countLow_ = countHigh_ = 0;
    countLow_ = static_cast<int>(std::find(tally.begin(), tally.end(), most) - tally.begin());
    countHigh_ = static_cast<int>(tally.rend() - std::find(tally.rbegin(), tally.rend(), most)) - 1;
    return countLow_;
  }

 private:
  // The column's score with these constants and no other departure.
  Choice withConstants(int column, const SeriesRules& constants) {
    return {constants, score(column, constants), 0};
  }
  // With the catalogue's constants and nothing differing, no choice does better.
  bool settled(int column, const SeriesRules& constants) const {
    return catalogueConstants(constants) && differing_[column] == 0;
  }

  static void consider(Choice* best, const SeriesRules& rules, int score, int departures) {
    if (score > best->score || (score == best->score && departures < best->departures))
      *best = {rules, score, departures};
  }

  Context& ctx_;
  std::vector<ScoredCell> cells_[kColumnCount];
  int differing_[kColumnCount] = {};
  int countLow_ = 0, countHigh_ = 0;
};

// Whether what a departure adds explains the values of its columns: (almost)
// every value the other departures leave unexplained, and a good share of all
// that differ, so that one value some rule happens to print is no diagnosis.
// `gain` values of `left` unexplained without it, of `differing` in all.
bool explains(int gain, int left, int differing) {
  return gain > 0 && kExplainedShare * left <= static_cast<double>(gain + kFewValues) &&
         kShareOfDiffering * differing <= static_cast<double>(gain);
}

// The part of the best combination that explains: each departure is kept only
// where it reproduces (almost) every differing value of its columns on top of
// the others. An SN range is about SN, the rules of SE about SE, the constants
// about every column they move.
SeriesRules explainingPart(Search& search, SeriesRules best) {
  // Each departure with how to undo it and the column it is judged on (-1:
  // every column).
  struct Part {
    int column;
    void (*undo)(SeriesRules*);
  };
  const Part parts[] = {
      {-1, [](SeriesRules* r) { r->pi = ConstantValue::Catalogue; }},
      {-1, [](SeriesRules* r) { r->e = ConstantValue::Catalogue; }},
      {-1, [](SeriesRules* r) { r->sign = SignChoice::Catalogue; }},
      {-1, [](SeriesRules* r) { r->intFactorial = false; }},
      {kColumnSn,
       [](SeriesRules* r) {
         r->snFirst = 0;
         r->snLast = 0;
       }},
      {kColumnSe, [](SeriesRules* r) { r->seFirst = 0; }},
      {kColumnSe, [](SeriesRules* r) { r->seStop = SeStop::Standard; }},
      {kColumnSe, [](SeriesRules* r) { r->limit = 0; }},
      {kColumnSe, [](SeriesRules* r) { r->seCount = 0; }},
  };
  for (const Part& part : parts) {
    SeriesRules without = best;
    part.undo(&without);
    if (without == best) continue;
    // The constants are judged on the columns they move.
    int gain = 0, left = 0, differing = 0;
    for (int c = kColumnSn; c < kColumnCount; ++c) {
      if (part.column >= 0 && c != part.column) continue;
      const int withoutScore = search.score(c, without);
      const int moved = search.score(c, best) - withoutScore;
      if (part.column < 0 && moved == 0) continue;
      gain += moved;
      left += static_cast<int>(search.cells(c).size()) - withoutScore;
      differing += search.differing(c);
    }
    if (!explains(gain, left, differing)) best = without;
  }
  return best;
}

// The search, and what it leaves unexplained column by column.
void searchMistakes(Context& ctx, const std::vector<Judged>& judged, std::vector<Diagnosis>* out) {
  Search search(ctx, judged);
  if (!search.anyDiffering()) return;
  // The constants: each the catalogue's, M_PI or M_E, or typed short, where
  // the entry's formulas use it.
  const std::vector<ConstantValue> all{ConstantValue::Catalogue, ConstantValue::Double,
                                       ConstantValue::Short};
  const std::vector<ConstantValue> catalogueOnly{ConstantValue::Catalogue};
  SeriesRules best;
  int bestScore = -1, bestDepartures = 0, bestRuleDepartures = 0;
  // `rules` alone, or with the best choices for SN and SE under them.
  const auto tryChoice = [&](const SeriesRules& rules, bool withSums) {
    const Choice sn =
        withSums ? search.bestSn(rules) : Choice{rules, search.score(kColumnSn, rules)};
    const Choice se =
        withSums ? search.bestSe(rules) : Choice{rules, search.score(kColumnSe, rules)};
    const int yScore = search.score(kColumnY, rules);
    const int score = yScore + sn.score + se.score;
    const int ruleDepartures = sn.departures + se.departures;
    const int departures = constantDepartures(rules) + ruleDepartures;
    // Among equals, constants of the student's own before mistakes in the
    // sums: M_PI is common.
    if (score > bestScore || (score == bestScore && (departures < bestDepartures ||
                                                     (departures == bestDepartures &&
                                                      ruleDepartures < bestRuleDepartures)))) {
      best = rules;
      best.snFirst = sn.rules.snFirst;
      best.snLast = sn.rules.snLast;
      best.seFirst = se.rules.seFirst;
      best.seStop = se.rules.seStop;
      best.limit = se.rules.limit;
      best.seCount = se.rules.seCount;
      bestScore = score;
      bestDepartures = departures;
      bestRuleDepartures = ruleDepartures;
    }
  };
  for (ConstantValue pi : usesPi(ctx.k) ? all : catalogueOnly) {
    for (ConstantValue e : usesE(ctx.k) ? all : catalogueOnly) {
      SeriesRules rules;
      rules.pi = pi;
      rules.e = e;
      tryChoice(rules, true);
    }
  }
  // The sign of the terms, with the catalogue's constants and no other
  // departure, only where the sums keep values unexplained: a walk of its own.
  const auto unexplainedIn = [&](int column) {
    return search.score(column, best) < static_cast<int>(search.cells(column).size());
  };
  if (unexplainedIn(kColumnSn) || unexplainedIn(kColumnSe)) {
    for (SignChoice sign : {SignChoice::Flipped, SignChoice::Dropped, SignChoice::DroppedFlipped}) {
      SeriesRules rules;
      rules.sign = sign;
      tryChoice(rules, false);
    }
    // The factorial in an int, where the entry has one that overflows it.
    if (usesFactorial(ctx.k)) {
      SeriesRules rules;
      rules.intFactorial = true;
      tryChoice(rules, false);
    }
  }
  best = explainingPart(search, best);
  int countHigh = 0;
  if (best.seCount != 0) {
    SeriesRules constants = best;
    constants.seCount = 0;
    search.likelyCount(constants);  // the range under the chosen constants
    countHigh = search.countHigh();
  }
  nameDepartures(ctx.params, best, search.differing(kColumnSe) > 0, countHigh, out);

  std::vector<UnexplainedColumn> unexplained;
  for (int c = kColumnSn; c < kColumnCount; ++c) {
    if (search.differing(c) == 0) continue;
    UnexplainedColumn column{c, {}};
    for (const ScoredCell& cell : search.cells(c)) {
      if (accepted(search.judge(cell, best))) continue;
      const Judged& j = *cell.judged;
      column.values.push_back({j.gridIndex, j.line, shortened(j.row->values[kColumnX].text, 24),
                               shortened(j.row->values[c].text, 24), j.cells[c].reference});
    }
    if (!column.values.empty()) unexplained.push_back(std::move(column));
  }
  if (!unexplained.empty()) out->push_back(unexplainedDiagnosis(unexplained));
}

// The student's table read as entry k2's, row by row in order: accepted values.
int scoreAsEntry(Context& ctx, int k2, const std::vector<StudentRow>& rows) {
  const Grids& g = gridsOf(k2);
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
  const int columns =
      static_cast<int>(std::count(std::begin(ctx.absent), std::end(ctx.absent), false));
  const int cells = columns * static_cast<int>(std::min<std::size_t>(rows.size(), 11));
  // Another entry is looked for at its catalogue parameters only: at a
  // course's, the variant search (found from the output) says which entry.
  if (ownScore * 2 >= cells || !ctx.catalogueParams) return false;
  int best = -1, bestScore = 0;
  for (int k2 = 0; k2 < kVariantCount; ++k2) {
    if (k2 == ctx.k) continue;
    const int score = scoreAsEntry(ctx, k2, rows);
    if (score > bestScore) best = k2, bestScore = score;
  }
  if (best < 0 || bestScore < kOtherEntryShare * cells || bestScore <= ownScore) return false;
  diagnoses->push_back(
      otherEntryDiagnosis(best, catalogueEntry(best).text, ctx.k, ctx.reference.text));
  return true;
}

}  // namespace

void diagnose(Context& ctx, const std::vector<StudentRow>& rows, const std::vector<Judged>& judged,
              int ownScore, CheckReport* report) {
  noteTies(ctx, judged, report);
  if (std::any_of(std::begin(ctx.absent), std::end(ctx.absent), [](bool a) { return a; }))
    report->diagnoses.push_back(missingColumnDiagnosis(ctx.absent));
  if (!diagnoseOtherEntry(ctx, rows, ownScore, &report->diagnoses)) {
    diagnoseRows(ctx, judged, &report->diagnoses);
    diagnoseBadNumbers(judged, &report->diagnoses);
    std::vector<Judged> left = judged;
    diagnoseRunningSums(ctx, &left, &report->diagnoses);
    searchMistakes(ctx, left, &report->diagnoses);
  }
  diagnoseDigits(ctx, rows, &report->diagnoses);
}
