// How long the check takes on hostile and on ordinary input: 16 MiB of rows
// of four or of twelve numbers, 16 MiB of Windows-1251 text, rows far outside
// the interval where the series with factorials run for thousands of terms,
// rows where the series diverges or crawls, a student's ordinary table and
// one with three mistakes the search names.
// Each iteration checks from the bytes on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "check.h"

namespace {

std::string repeated(const std::string& line, std::size_t bytes) {
  std::string text;
  while (text.size() + line.size() <= bytes) text += line;
  return text;
}

constexpr std::size_t kLargest = kMaxCheckInput;

std::string farRows() {
  std::string text;
  char line[128];
  for (int i = 0; i < 40; ++i) {
    std::snprintf(line, sizeof line, "X=%f SN=%f SE=%f Y=%f\n", 1.01 + i * 0.0137, 1.5 + i, 2.5 + i,
                  3.5 + i);
    text += line;
  }
  return text;
}

// Entry 4's rows, 1/(1-x) on (-0.9, 0.9), checked as entry 49's: its series in
// powers of 1/x diverges there, so every sum the search tries overflows.
std::string divergingRows() {
  std::string text;
  char line[128];
  for (int i = 0; i <= 10; ++i) {
    const double x = -0.9 + i * 0.18;
    std::snprintf(line, sizeof line, "X=%f SN=%f SE=%f Y=%f\n", x, 1 / (1 - x) + 0.001,
                  1 / (1 - x) - 0.001, 1 / (1 - x));
    text += line;
  }
  return text;
}

// A thousand rows at x from 0 to 0.01, all values 0: off the grid, and for
// some entries where their series converge slowly or not at all.
std::string crawlingRows() {
  std::string text;
  char line[128];
  for (int i = 0; i < 1000; ++i) {
    std::snprintf(line, sizeof line, "%f 0.000000 0.000000 0.000000\n", i * 0.00001);
    text += line;
  }
  return text;
}

std::string ordinaryTable() {
  std::string text = "Вариант 3\n";
  char line[128];
  for (int i = 0; i <= 10; ++i) {
    const double x = -0.7 + i * 0.16;
    std::snprintf(line, sizeof line, "X=%f SN=%f SE=%f Y=%f\n", x, 1 / (1 + x * x), 1 / (1 + x * x),
                  1 / (1 + x * x));
    text += line;
  }
  return text;
}

// Entry 3's table as a student's program with three mistakes prints it: SN
// summed from n = 1, SE with E = 0.001 in place of 0.01 and ended before the
// small term is added (the search tries the sums' rules in combination
// before it names the three).
std::string threeMistakesTable() {
  std::string text;
  char line[128];
  for (int i = 0; i <= 10; ++i) {
    const float x = -0.7f + static_cast<float>(i) * 0.16f;
    float sn = 0, se = 0, t = 1;
    for (int n = 0; n < 35; ++n, t *= -x * x)
      if (n >= 1) sn += t;
    t = 1;
    for (int n = 0; std::fabs(t) >= 0.001f; ++n, t *= -x * x) se += t;
    std::snprintf(line, sizeof line, "%f %f %f %f\n", static_cast<double>(x),
                  static_cast<double>(sn), static_cast<double>(se), 1 / (1 + x * x));
    text += line;
  }
  return text;
}

void check(benchmark::State& state, int entry, const std::string& bytes) {
  for (auto _ : state) {
    InputProblem problem;
    const CheckReport report = checkStudentOutput(entry, bytes, &problem);
    benchmark::DoNotOptimize(report.rows.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void rowsOfFour(benchmark::State& state) {
  check(state, 3, repeated("9 9 9 9\n", kLargest));
}
BENCHMARK(rowsOfFour)->Unit(benchmark::kMillisecond);

void rowsOfTwelve(benchmark::State& state) {
  check(state, 3, repeated("9 9 9 9 9 9 9 9 9 9 9 9\n", kLargest));
}
BENCHMARK(rowsOfTwelve)->Unit(benchmark::kMillisecond);

void windows1251Text(benchmark::State& state) {
  // "Значение функции" in Windows-1251, then a row that is no table's.
  check(state, 3,
        repeated("\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5 \xF4\xF3\xED\xEA\xF6\xE8\xE8 x=1\n", kLargest));
}
BENCHMARK(windows1251Text)->Unit(benchmark::kMillisecond);

void rowsFarOutside(benchmark::State& state) {
  check(state, static_cast<int>(state.range(0)), farRows());
}
BENCHMARK(rowsFarOutside)->Arg(12)->Arg(13)->Arg(36)->Arg(38)->Unit(benchmark::kMillisecond);

void rowsWhereTheSeriesDiverges(benchmark::State& state) {
  check(state, 49, divergingRows());
}
BENCHMARK(rowsWhereTheSeriesDiverges)->Unit(benchmark::kMillisecond);

void rowsWhereTheSeriesCrawls(benchmark::State& state) {
  check(state, static_cast<int>(state.range(0)), crawlingRows());
}
BENCHMARK(rowsWhereTheSeriesCrawls)
    ->Arg(0)
    ->Arg(9)
    ->Arg(48)
    ->Arg(52)
    ->Unit(benchmark::kMillisecond);

void ordinary(benchmark::State& state) {
  check(state, 3, ordinaryTable());
}
BENCHMARK(ordinary)->Unit(benchmark::kMillisecond);

void threeMistakes(benchmark::State& state) {
  check(state, 3, threeMistakesTable());
}
BENCHMARK(threeMistakes)->Unit(benchmark::kMillisecond);

}  // namespace
