// Naming the mistake. The values that differ are explained by a search over
// the choices a student's program makes: pi, SN's first and last index, SE's
// first index, the rule that ends SE and E or a fixed count of terms, and the
// sign of the terms. Each combination is scored by how
// many printed values it reproduces; the best one, fewest departures from the
// correct program first among equals, is reported departure by departure,
// with the values it still leaves unexplained. The rest of what is said of
// the table (another entry's table among it) is diagnosis_table.cpp's; what
// is said about each is in diagnosis_messages.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "diagnosis.h"

namespace {

// A departure is named when taking it away loses at least this many values
// of its column (or the only one left), and this share of those the column
// leaves unexplained without it.
constexpr int kFewestGained = 2;
constexpr double kShareOfLeft = 0.5;
// SE combinations depart from the correct program in at most this many of
// first index, stop and E: all three at once.
constexpr int kMaxSeDepartures = 3;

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
  int shift = 0;  // how far the index ranges move, summed
};

// E = 1: the stop of abs(t), an int's modulus, in a C program.
bool integerAbs(int eChoice) {
  return eChoice != 0 && kUsualE[eChoice - 1] == 1;
}

class Search {
 public:
  // `explained`: the columns some other finding explains already, whose
  // values the search takes as they are.
  Search(Context& ctx, const std::vector<Judged>& judged, const bool (&explained)[kColumnCount])
      : ctx_(ctx) {
    std::copy(std::begin(explained), std::end(explained), std::begin(explained_));
    for (const Judged& j : judged) {
      if (!j.points.valid) continue;
      for (int c = kColumnSn; c < kColumnCount; ++c) {
        NumberStyle style;
        // A value that cannot be checked at its X is no evidence either way.
        if (j.cells[c].verdict == Verdict::Uncheckable || unprintable(j.row->values[c]) ||
            !styleOf(ctx, j.row->values[c], c, &style))
          continue;
        order_[c].push_back(static_cast<int>(cells_[c].size()));
        cells_[c].push_back({&j, c, style});
        if (!settledCell(j, c)) ++differing_[c];
      }
    }
  }

  // Whether a value needs no explaining: accepted, or in a column explained.
  bool settledCell(const Judged& j, int column) const {
    return explained_[column] || accepted(j.cells[column].verdict);
  }

  bool anyDiffering() const {
    return differing_[kColumnSn] + differing_[kColumnSe] + differing_[kColumnY] > 0;
  }
  int differing(int column) const { return differing_[column]; }

  // The score, or less than `need` where it cannot reach `need`: cells are
  // judged while they may, those the last combination failed on first.
  int score(int column, const SeriesRules& rules, int need = 0) {
    std::vector<int>& order = order_[column];
    int count = 0, failed = 0, left = static_cast<int>(order.size());
    for (std::size_t i = 0; i < order.size() && count + left >= need; ++i, --left) {
      if (accepted(judge(cells_[column][static_cast<std::size_t>(order[i])], rules)))
        ++count;
      else
        std::swap(order[i], order[static_cast<std::size_t>(failed++)]);
    }
    return count;
  }

  Verdict judge(const ScoredCell& cell, const SeriesRules& rules) {
    return judgeValue(ctx_, ctx_.k, cell.judged->row->values[cell.column], cell.style, cell.column,
                      cell.judged->points, rules);
  }

  const std::vector<ScoredCell>& cells(int column) const { return cells_[column]; }

  // The best SN choice with the constants fixed.
  // With at most `most` departures (first, last).
  Choice bestSn(const SeriesRules& constants, int most = 2) {
    Choice best = withConstants(kColumnSn, constants);
    if (settled(kColumnSn, constants)) return best;
    for (int first = -kMaxShift; first <= kMaxShift; ++first) {
      for (int last = -kMaxShift; last <= kMaxShift; ++last) {
        SeriesRules rules = constants;
        rules.snFirst = first;
        rules.snLast = last;
        if (rules.snDepartures() == 0 || rules.snDepartures() > most) continue;
        const int shift = std::abs(first) + std::abs(last);
        consider(&best, rules, score(kColumnSn, rules, needed(best, rules.snDepartures(), shift)),
                 rules.snDepartures(), shift);
      }
    }
    return best;
  }

  // The best SE choice with the constants fixed.
  // With at most `most` departures of the sum's rules.
  Choice bestSe(const SeriesRules& constants, int most = kMaxSeDepartures) {
    Choice best = withConstants(kColumnSe, constants);
    if (settled(kColumnSe, constants)) return best;
    // E = 1 last: where another choice explains the same values as well, a
    // signed stop most often, that is the likelier mistake.
    for (int pass = 0; pass < 2; ++pass) {
      for (int first = -kMaxShift; first <= kMaxShift; ++first) {
        for (int stop = 0; stop < kSeStopCount; ++stop) {
          for (int e = 0; e < kEChoiceCount; ++e) {
            if (integerAbs(e) != (pass == 1)) continue;
            SeriesRules rules = constants;
            rules.seFirst = first;
            rules.seStop = static_cast<SeStop>(stop);
            rules.limit = e;
            const int departures = rules.seDepartures();
            if (departures == 0 || departures > most) continue;
            // A usual E that is the entry's own is no other choice.
            if (e != 0 && static_cast<float>(kUsualE[e - 1]) == ctx_.params.E) continue;
            consider(&best, rules,
                     score(kColumnSe, rules, needed(best, departures, std::abs(first))), departures,
                     std::abs(first));
          }
        }
      }
    }
    // A fixed count only where the stops leave values unexplained: its walk
    // of a thousand terms at every point is the search's dearest.
    if (best.score == static_cast<int>(cells_[kColumnSe].size()) || most < 2) return best;
    SeriesRules fixedCount = constants;
    fixedCount.seCount = likelyCount(constants);
    if (fixedCount.seCount > 0)
      consider(&best, fixedCount, score(kColumnSe, fixedCount, needed(best, 1, 0)), 1);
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
      if (settledCell(*cell.judged, kColumnSe)) continue;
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
    return constants.catalogueConstants() && differing_[column] == 0;
  }

  // The score a choice of these departures and shift needs to replace the
  // best so far (consider's order): below it, its exact score is no matter.
  static int needed(const Choice& best, int departures, int shift) {
    return best.score +
           !(departures < best.departures || (departures == best.departures && shift < best.shift));
  }

  // Among equal scores the fewest departures, then the smallest shift.
  static void consider(Choice* best, const SeriesRules& rules, int score, int departures,
                       int shift = 0) {
    if (score > best->score ||
        (score == best->score && (departures < best->departures ||
                                  (departures == best->departures && shift < best->shift))))
      *best = {rules, score, departures, shift};
  }

  Context& ctx_;
  std::vector<ScoredCell> cells_[kColumnCount];
  std::vector<int> order_[kColumnCount];  // the order score judges cells_ in
  int differing_[kColumnCount] = {};
  bool explained_[kColumnCount] = {};
  int countLow_ = 0, countHigh_ = 0;
};

// Whether what a departure adds to its column is a diagnosis: taking it away
// loses at least kFewestGained values of the column (or every one left, where
// only one is), and a good share of those the column leaves unexplained
// without it, so that one value some rule happens to print among many is
// none. `gain` values of `left` unexplained without it.
bool explains(int gain, int left) {
  return gain > 0 && (gain >= kFewestGained || gain == left) &&
         kShareOfLeft * left <= static_cast<double>(gain);
}

// A column's best combination, and how it was found.
struct ColumnChoice {
  SeriesRules rules;
  int score = -1;
  int departures = 0;
  int ruleDepartures = 0;  // of the sums' rules, not of the formula
  int shift = 0;
};

// The part of a column's best combination that explains it: each departure
// is kept only where taking it away loses values of this column (explains).
SeriesRules explainingPart(Search& search, int column, SeriesRules best) {
  struct Part {
    int column;  // the column it is about; -1: a choice of the formula, any column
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
    if (part.column >= 0 && part.column != column) continue;
    SeriesRules without = best;
    part.undo(&without);
    if (without == best) continue;
    const int withoutScore = search.score(column, without);
    const int gain = search.score(column, best) - withoutScore;
    const int left = static_cast<int>(search.cells(column).size()) - withoutScore;
    if (!explains(gain, left)) best = without;
  }
  return best;
}

// The columns' explaining parts as one program: the constants of Y first
// (where a constant shows alone), then of SN and of SE; the sign and the
// factorial wherever a sum has them; each sum's own rules.
SeriesRules programOf(const SeriesRules (&columns)[kColumnCount]) {
  SeriesRules program;
  for (int c : {kColumnY, kColumnSn, kColumnSe}) {
    const SeriesRules& r = columns[c];
    if (program.pi == ConstantValue::Catalogue) program.pi = r.pi;
    if (program.e == ConstantValue::Catalogue) program.e = r.e;
    if (program.sign == SignChoice::Catalogue) program.sign = r.sign;
    program.intFactorial = program.intFactorial || r.intFactorial;
  }
  const SeriesRules& sn = columns[kColumnSn];
  program.snFirst = sn.snFirst;
  program.snLast = sn.snLast;
  const SeriesRules& se = columns[kColumnSe];
  program.seFirst = se.seFirst;
  program.seStop = se.seStop;
  program.limit = se.limit;
  program.seCount = se.seCount;
  return program;
}

// The search, column by column: every choice of the formula with the best
// rules of each sum under it, each column's best combination the one that
// explains most of its values with the fewest departures; then what it
// leaves unexplained column by column.
void searchMistakes(Context& ctx, const std::vector<Judged>& judged,
                    const bool (&explainedElsewhere)[kColumnCount], std::vector<Diagnosis>* out) {
  Search search(ctx, judged, explainedElsewhere);
  if (!search.anyDiffering()) return;
  const std::vector<ConstantValue> piChoices =
      usesPi(ctx.k) ? std::vector<ConstantValue>{ConstantValue::Catalogue, ConstantValue::Double,
                                                 ConstantValue::Short, ConstantValue::Rounded,
                                                 ConstantValue::Typed}
                    : std::vector<ConstantValue>{ConstantValue::Catalogue};
  const std::vector<ConstantValue> eChoices =
      usesE(ctx.k) ? std::vector<ConstantValue>{ConstantValue::Catalogue, ConstantValue::Double,
                                                ConstantValue::Short, ConstantValue::Rounded}
                   : std::vector<ConstantValue>{ConstantValue::Catalogue};
  ColumnChoice best[kColumnCount];
  const auto consider = [&](int column, const Choice& choice, const SeriesRules& formula) {
    ColumnChoice& b = best[column];
    const int departures = formula.constantDepartures() + choice.departures;
    // Among equals, constants of the student's own before mistakes in the
    // sums (M_PI is common), then the smallest shift of an index range.
    if (choice.score > b.score ||
        (choice.score == b.score &&
         (departures < b.departures ||
          (departures == b.departures &&
           (choice.departures < b.ruleDepartures ||
            (choice.departures == b.ruleDepartures && choice.shift < b.shift)))))) {
      b = {choice.rules, choice.score, departures, choice.departures, choice.shift};
    }
  };
  int tried = 0;
  // Whether a formula of these departures may still do better in `column`:
  // not where the column is explained whole with fewer (among equals the
  // formula's own choices win).
  const auto open = [&](int column, const SeriesRules& formula) {
    const ColumnChoice& b = best[column];
    return b.score < 0 || (search.differing(column) > 0 &&
                           (b.score < static_cast<int>(search.cells(column).size()) ||
                            b.departures >= formula.constantDepartures()));
  };
  // The sums' whole search (every rule, up to three departures of SE's and
  // two of SN's) where the formula shows by itself: it explains at least
  // kFewestGained SN or SE values more than the catalogue's formula does with
  // no other departure; else each sum's rules one departure at a time.
  const int plainSn = search.score(kColumnSn, SeriesRules{});
  const int plainSe = search.score(kColumnSe, SeriesRules{});
  const auto tryFormula = [&](const SeriesRules& formula, bool whole) {
    ++tried;
    whole = whole || search.score(kColumnSn, formula) >= plainSn + kFewestGained ||
            search.score(kColumnSe, formula) >= plainSe + kFewestGained;
    if (open(kColumnSn, formula))
      consider(kColumnSn, search.bestSn(formula, whole ? 2 : 1), formula);
    if (open(kColumnSe, formula))
      consider(kColumnSe, search.bestSe(formula, whole ? kMaxSeDepartures : 1), formula);
    consider(kColumnY, {formula, search.score(kColumnY, formula), 0, 0}, formula);
  };
  for (ConstantValue pi : piChoices) {
    for (ConstantValue e : eChoices) {
      SeriesRules formula;
      formula.pi = pi;
      formula.e = e;
      tryFormula(formula, true);
    }
  }
  // The sign of the terms and the int factorial, where a sum keeps values
  // unexplained: each with the catalogue's constants and with the sums' best
  // ones so far (a coordinate step, not every product with the constants).
  const auto unexplainedIn = [&](int column) {
    return best[column].score < static_cast<int>(search.cells(column).size());
  };
  if (unexplainedIn(kColumnSn) || unexplainedIn(kColumnSe)) {
    std::vector<SeriesRules> constants{SeriesRules{}};
    for (int c : {kColumnSn, kColumnSe}) {
      SeriesRules own;
      own.pi = best[c].rules.pi;
      own.e = best[c].rules.e;
      if (std::find(constants.begin(), constants.end(), own) == constants.end())
        constants.push_back(own);
    }
    std::vector<bool> factorials{false};
    if (usesFactorial(ctx.k)) factorials.push_back(true);
    for (SignChoice sign : {SignChoice::Catalogue, SignChoice::Flipped, SignChoice::Dropped,
                            SignChoice::DroppedFlipped}) {
      for (bool intFactorial : factorials) {
        if (sign == SignChoice::Catalogue && !intFactorial) continue;
        for (SeriesRules formula : constants) {
          formula.sign = sign;
          formula.intFactorial = intFactorial;
          tryFormula(formula, false);
        }
      }
    }
  }
  SeriesRules explained[kColumnCount];
  for (int c = kColumnSn; c < kColumnCount; ++c)
    explained[c] = search.differing(c) == 0 && best[c].rules.catalogueConstants()
                       ? SeriesRules{}
                       : explainingPart(search, c, best[c].rules);
  const SeriesRules program = programOf(explained);
  int countHigh = 0;
  if (program.seCount != 0) {
    SeriesRules constants = explained[kColumnSe];
    constants.seCount = 0;
    search.likelyCount(constants);  // the range under the chosen constants
    countHigh = search.countHigh();
  }
  nameDepartures(ctx.params, program, search.differing(kColumnSe) > 0, countHigh, out);
  (void)tried;

  std::vector<UnexplainedColumn> unexplained;
  for (int c = kColumnSn; c < kColumnCount; ++c) {
    if (search.differing(c) == 0) continue;
    UnexplainedColumn column{c, {}};
    for (const ScoredCell& cell : search.cells(c)) {
      if (accepted(search.judge(cell, explained[c]))) continue;
      const Judged& j = *cell.judged;
      column.values.push_back({j.gridIndex, j.line, shortened(j.row->values[kColumnX].text, 24),
                               shortened(j.row->values[c].text, 24), j.cells[c].reference});
    }
    if (!column.values.empty()) unexplained.push_back(std::move(column));
  }
  if (!unexplained.empty()) out->push_back(unexplainedDiagnosis(unexplained));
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
    const RunningSums running = diagnoseRunningSums(ctx, judged, &report->diagnoses);
    searchMistakes(ctx, judged, running.columns, &report->diagnoses);
  }
  diagnoseDigits(ctx, rows, &report->diagnoses);
}
