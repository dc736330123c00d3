// The command-line mode end to end, through the built program. The figures of
// the whole catalogue are checked on the output of `table all --terms`.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file of its own for every capture (ctest runs these tests side by side),
// gone when it goes out of scope. Its path is a fresh unique name with the
// suffix after it; both are removed.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& suffix = "")
      : unique_(::testing::TempDir() + "/serieslab_cli_XXXXXX") {
    const int fd = mkstemp(unique_.data());
    if (fd >= 0) close(fd);
    path_ = unique_ + suffix;
  }
  ~ScratchFile() {
    std::remove(path_.c_str());
    std::remove(unique_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string unique_;
  std::string path_;
};

Outcome serieslab(const std::string& args) {
  const ScratchFile out, err;
  const std::string command = std::string(SERIESLAB_EXE) + " " + args + " >" + out.path() + " 2>" +
                              err.path() + " </dev/null";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out.path()), readFile(err.path())};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// A usage error: status 2, nothing on stdout, one line on stderr.
void expectUsageError(const char* args) {
  const Outcome run = serieslab(args);
  EXPECT_EQ(run.status, 2) << args;
  EXPECT_EQ(run.out, "") << args;
  EXPECT_EQ(lines(run.err).size(), 1u) << args << ": " << run.err;
}

struct Row {
  std::string x, sn, se, y;
  int terms;
};

struct Table {
  std::string header, params;
  std::vector<Row> rows;
};

// Reads one data row of `--terms` output: "X= 0.100000  SN= ...  terms=N".
bool parseRow(const std::string& line, Row* row) {
  char x[32], sn[32], se[32], y[32];
  int terms = 0;
  if (std::sscanf(line.c_str(), "X=%31s SN=%31s SE=%31s Y=%31s terms=%d", x, sn, se, y, &terms) !=
      5)
    return false;
  *row = {x, sn, se, y, terms};
  return true;
}

// Reads the output of `table all --terms` into its 56 tables.
std::vector<Table> parseTables(const std::string& text) {
  std::vector<Table> tables;
  const std::vector<std::string> all = lines(text);
  for (std::size_t i = 0; i < all.size(); ++i) {
    Row row;
    if (all[i].rfind("Таблица значений функции ", 0) == 0) {
      tables.push_back({all[i], i + 2 < all.size() ? all[i + 2] : "", {}});
    } else if (parseRow(all[i], &row) && !tables.empty()) {
      tables.back().rows.push_back(row);
    }
  }
  return tables;
}

const std::vector<Table>& catalogue() {
  static const std::vector<Table> tables = parseTables(serieslab("table all --terms").out);
  return tables;
}

double value(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

TEST(CommandLine, TableThreeIsTheScreenAsText) {
  EXPECT_EQ(serieslab("table 003").out, serieslab("table 3").out);  // leading zeros are fine
  const Outcome run = serieslab("table 3");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "Таблица значений функции 1/(1+x*x):\n"
            "\n"
            "a=-0.7 b=0.9 E=0.010000000 N=35 N0=0\n"
            "\n"
            "X=-0.700000  SN= 0.671141  SE= 0.668910  Y= 0.671141\n"
            "X=-0.540000  SN= 0.774234  SE= 0.775866  Y= 0.774234\n"
            "X=-0.380000  SN= 0.873820  SE= 0.873440  Y= 0.873820\n"
            "X=-0.220000  SN= 0.953834  SE= 0.953943  Y= 0.953834\n"
            "X=-0.060000  SN= 0.996413  SE= 0.996400  Y= 0.996413\n"
            "X= 0.100000  SN= 0.990099  SE= 0.990100  Y= 0.990099\n"
            "X= 0.260000  SN= 0.936680  SE= 0.936970  Y= 0.936680\n"
            "X= 0.420000  SN= 0.850051  SE= 0.849228  Y= 0.850051\n"
            "X= 0.580000  SN= 0.748279  SE= 0.747195  Y= 0.748279\n"
            "X= 0.740000  SN= 0.646162  SE= 0.649023  Y= 0.646162\n"
            "X= 0.900000  SN= 0.552832  SE= 0.556826  Y= 0.552486\n");
}

TEST(CommandLine, TableAllPrintsEveryTableSeparatedByOneEmptyLine) {
  const Outcome run = serieslab("table all");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> all = lines(run.out);
  ASSERT_EQ(all.size(), 56u * 15 + 55);
  for (int k = 0; k < 56; ++k) {
    EXPECT_EQ(all[k * 16].rfind("Таблица значений функции ", 0), 0u) << k;
    if (k > 0) {
      EXPECT_EQ(all[k * 16 - 1], "") << k;
    }
  }
  EXPECT_EQ(all[0], "Таблица значений функции x/2:");
  EXPECT_EQ(all[2], "a=0.1 b=3.0 E=0.000001000 N=1500 N0=1");

  const std::vector<Table>& tables = catalogue();
  ASSERT_EQ(tables.size(), 56u);
  std::size_t rows = 0;
  for (const Table& t : tables) rows += t.rows.size();
  EXPECT_EQ(rows, 616u);
  for (std::size_t k = 0; k < tables.size(); ++k) EXPECT_EQ(tables[k].rows.size(), 11u) << k;
}

// How many terms SE adds, per entry: the fewest and the most over its rows.
TEST(CatalogueFigures, SeTermRanges) {
  struct Case {
    int entry, fewest, most;
  };
  const Case cases[] = {
      {0, 313, 5410}, {14, 4, 12},   {15, 2, 14}, {16, 8, 11},   {17, 12, 15}, {18, 13, 20},
      {19, 10, 22},   {20, 5, 11},   {21, 3, 9},  {22, 3, 5},    {23, 3, 6},   {24, 6, 8},
      {25, 3, 11},    {33, 18, 128}, {51, 2, 4},  {55, 94, 556},
  };
  for (const Case& c : cases) {
    const auto& rows = catalogue().at(c.entry).rows;
    int fewest = rows.at(0).terms, most = rows.at(0).terms;
    for (const Row& r : rows) fewest = std::min(fewest, r.terms), most = std::max(most, r.terms);
    EXPECT_EQ(fewest, c.fewest) << "entry " << c.entry;
    EXPECT_EQ(most, c.most) << "entry " << c.entry;
  }
  // The largest count on one row, family by family.
  const std::map<int, int> most = {{26, 12}, {27, 8},  {28, 12}, {29, 11}, {30, 11},
                                   {31, 4},  {32, 3},  {34, 15}, {35, 16}, {36, 27},
                                   {37, 47}, {38, 30}, {39, 51}, {40, 51}, {41, 9},
                                   {42, 5},  {4, 112}, {5, 156}, {1, 89}};
  for (auto [entry, expected] : most) {
    int seen = 0;
    for (const Row& r : catalogue().at(entry).rows) seen = std::max(seen, r.terms);
    EXPECT_EQ(seen, expected) << "entry " << entry;
  }
  // Every other row of the logarithmic family needs at most 70 terms.
  for (int entry : {43, 46, 47, 48, 49, 50, 53})
    for (const Row& r : catalogue().at(entry).rows) EXPECT_LE(r.terms, 70) << "entry " << entry;
}

// Term counts and values on particular rows (1-based).
TEST(CatalogueFigures, NamedRows) {
  struct Case {
    int entry, row;
    int terms;      // -1: not stated
    const char* x;  // nullptr: not stated
  };
  const Case cases[] = {
      {0, 3, 5410, "0.680000"},   {0, 10, 313, "2.710000"},   {9, 1, 2, "0.785398"},
      {9, 6, 4, "1.963495"},      {9, 11, 3163, "3.141593"},  {8, 1, 3, "0.314159"},
      {10, 6, 1, "0.050000"},     {10, 11, -1, "1.000000"},   {5, 1, 156, "-0.900000"},
      {5, 11, 156, "0.900000"},   {4, 11, 112, "0.900000"},   {1, 1, 89, "-0.900000"},
      {1, 11, 89, "0.900000"},    {19, 1, 22, "-2.300000"},   {25, 1, 3, "0.100000"},
      {26, 1, 1, "0.000000"},     {33, 3, 18, "-1.240000"},   {33, 5, 128, "-1.180000"},
      {34, 11, 15, "9.999999"},   {35, 7, 4, "0.520000"},     {35, 8, 8, "0.590000"},
      {35, 9, 8, "0.660000"},     {35, 10, 12, "0.730000"},   {35, 11, 16, "0.800000"},
      {44, 11, 1001, "1.000000"}, {45, 11, 9995, "1.000000"}, {52, 6, 10001, "-0.000000"},
      {54, 1, 3091, "1.256637"},  {54, 11, 3089, "5.026548"}, {54, 6, 10000, "3.141593"},
      {48, 6, 1, "-1.000000"},    {15, 6, 2, "-0.000000"},    {49, 11, -1, "9.100001"},
      {24, 1, 6, "0.300000"},
  };
  for (const Case& c : cases) {
    const Row& r = catalogue().at(c.entry).rows.at(c.row - 1);
    if (c.terms >= 0) {
      EXPECT_EQ(r.terms, c.terms) << "entry " << c.entry << " row " << c.row;
    }
    EXPECT_EQ(r.x, c.x) << "entry " << c.entry << " row " << c.row;
  }
  for (int entry : {1, 2, 5, 11, 12, 13}) {  // x of about 3.3e-8 on the sixth row
    const Row& r = catalogue().at(entry).rows.at(5);
    EXPECT_EQ(r.terms, 2) << entry;
    EXPECT_EQ(r.x + r.sn + r.se + r.y, "0.0000001.0000001.0000001.000000") << entry;
  }
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(catalogue().at(35).rows.at(row - 1).terms, 4);
  for (int row = 2; row <= 7; ++row) EXPECT_EQ(catalogue().at(25).rows.at(row - 1).terms, 7);
  for (int row = 8; row <= 11; ++row) EXPECT_EQ(catalogue().at(25).rows.at(row - 1).terms, 11);
}

// Stated approximate values: |column - expected| <= tolerance.
TEST(CatalogueFigures, ApproximateValues) {
  enum Column { SN, SE, Y };
  struct Case {
    int entry, row;
    Column column;
    double expected, tolerance;
  };
  const Case cases[] = {
      {9, 1, SE, 0.707, 0.001},
      {9, 1, Y, 0.565, 0.001},
      {8, 1, SE, 1.02, 0.005},
      {8, 1, Y, 0.987, 0.001},
      {1, 1, SN, 9.85, 0.005},
      {1, 1, Y, 10.0, 0.001},
      {13, 11, SN, 3.03, 0.005},
      {13, 11, Y, 3.16, 0.005},
      {7, 11, SN, 1.61, 0.005},
      {7, 11, SE, 1.61, 0.005},
      {7, 11, Y, 1.64, 0.005},
      {18, 11, Y, 99.5, 0.05},
      {19, 1, SN, 3.8e-3, 0.05e-3},
      {19, 1, Y, 5.0e-3, 0.05e-3},
      {26, 11, SN, 0.011, 0.0005},
      {44, 11, SN, 0.6982, 0.00005},
      {44, 11, Y, 0.6931, 0.00005},
      {52, 2, SE, 0.4964, 0.00005},
      {52, 2, Y, 0.5012, 0.00005},
      {52, 10, SE, 0.4964, 0.00005},
      {55, 4, SE, 0.5570, 0.00005},
      {55, 4, Y, 0.5607, 0.00005},
      {26, 1, Y, 0, 0},
      {15, 6, Y, 1, 0},
  };
  for (const Case& c : cases) {
    const Row& r = catalogue().at(c.entry).rows.at(c.row - 1);
    const std::string& text = c.column == SN ? r.sn : c.column == SE ? r.se : r.y;
    EXPECT_NEAR(value(text), c.expected, c.tolerance)
        << "entry " << c.entry << " row " << c.row << " column " << c.column;
  }
  // Differences the series leave against the exact value.
  const auto diff = [](int entry, int row, Column a, Column b) {
    const Row& r = catalogue().at(entry).rows.at(row - 1);
    const auto pick = [&](Column c) { return value(c == SN ? r.sn : c == SE ? r.se : r.y); };
    return pick(a) - pick(b);
  };
  EXPECT_NEAR(diff(5, 1, Y, SN), 0.28, 0.005);
  EXPECT_NEAR(diff(18, 11, Y, SN), 9.7e-2, 0.05e-2);
  EXPECT_LT(std::abs(diff(18, 11, SE, Y)), 1e-5);
  EXPECT_LT(std::abs(diff(19, 1, SE, Y)), 1e-5);
  EXPECT_NEAR(diff(22, 11, Y, SN), 1.4e-3, 0.05e-3);
  EXPECT_NEAR(diff(24, 1, SE, Y), 4.4e-4, 0.05e-4);
  EXPECT_NEAR(diff(25, 1, SE, Y), 1.2e-4, 0.05e-4);
  EXPECT_NEAR(std::abs(diff(25, 7, SE, Y)), 1.1e-3, 0.05e-3);
  EXPECT_NEAR(diff(41, 11, Y, SN), 0.041, 0.0005);
  EXPECT_NEAR(diff(41, 11, Y, SE), 0.0014, 0.00005);
  EXPECT_NEAR(std::abs(diff(35, 7, SE, Y)), 0.05, 0.001);
  EXPECT_NEAR(std::abs(diff(39, 11, SN, Y)), 6e-4, 0.5e-4);
  EXPECT_NEAR(std::abs(diff(40, 11, SN, Y)), 1e-3, 0.05e-3);
  for (int row = 1; row <= 11; ++row) {
    EXPECT_LT(std::abs(diff(25, row, SN, Y)), 1e-4) << row;
    EXPECT_LT(std::abs(diff(35, row, SN, Y)), 1.5e-4) << row;
    EXPECT_LT(std::abs(diff(33, row, SE, Y)), 1.1e-3) << row;
    for (int entry : {52, 54, 55}) EXPECT_LT(std::abs(diff(entry, row, SN, Y)), 0.0023);
  }
  // Entries 37 and 38 share their parameters, and with them the X column.
  for (int row = 1; row <= 11; ++row)
    EXPECT_EQ(catalogue().at(37).rows.at(row - 1).x, catalogue().at(38).rows.at(row - 1).x);
}

TEST(CommandLine, SearchAndListPrintTheLinesOfTheSearch) {
  Outcome run = serieslab("search sqrt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "10  -  sqrt(1+x)-1-x/2\n11  -  1/sqrt(1+x)\n12  -  1/sqrt(1-x*x)\n"
            "13  -  1/sqrt(1-x)\n38  -  atan(x/sqrt(1-x*x))\n40  -  x*atan(x)-log(sqrt(1+x*x))\n"
            "51  -  log(x+sqrt(1+x*x))\n");

  run = serieslab("search x");
  EXPECT_EQ(lines(run.out).size(), 56u);  // all of them, past the screen's last row
  EXPECT_EQ(lines(run.out).back(), "55  -  log(1/tan(x/2))/2");

  run = serieslab("list");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(lines(run.out).size(), 56u);
  EXPECT_EQ(lines(run.out)[0], "0  -  x/2");
  EXPECT_EQ(lines(run.out)[35], "35  -  (x*sin(pi/4))/(1-2*x*cos(pi/4)+x*x)");
}

TEST(CommandLine, SearchWithoutMatchesSaysSoOnStderr) {
  const Outcome run = serieslab("search SIN");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "По Вашему запросу 'SIN' ничего не найдено\n");
}

TEST(CommandLine, WrongArgumentsGetOneLineAndStatusTwo) {
  for (const char* args : {"table 56",
                           "table -1",
                           "table x",
                           "table 3.0",
                           "table",
                           "table 3 4",
                           "table 3 --bogus",
                           "search",
                           "search a b",
                           "list x",
                           "frobnicate",
                           "table 056",
                           "table 99999999999999999999",
                           "--help table",
                           "--version 1",
                           "-h x",
                           "check 3 ''",
                           "check --json 3 ''",
                           "table --bogus 3",
                           "check 3 --terms"}) {
    expectUsageError(args);
  }
}

TEST(CommandLine, OptionsStandAnywhere) {
  const std::string table = serieslab("table 3 --terms").out;
  EXPECT_NE(table.find("terms="), std::string::npos);
  EXPECT_EQ(serieslab("table --terms 3").out, table);
  // After "--" a word is an operand, and a word with one dash always is.
  EXPECT_EQ(serieslab("search -- --terms").err, "По Вашему запросу '--terms' ничего не найдено\n");
  EXPECT_NE(serieslab("search -x").out.find("pow(e,-x)"), std::string::npos);
}

// A word that reaches a message on the terminal never carries an escape
// sequence or a byte that is not UTF-8 there.
TEST(CommandLine, ControlCharactersInEchoedWordsAreEscaped) {
  const struct {
    const char* args;
    const char* shown;
  } cases[] = {
      {"table \"$(printf '\\033[2J')\"", "'\\x1B[2J'"},
      {"search \"$(printf 'a\\007b')\"", "'a\\x07b'"},
      {"check 3 \"$(printf '/nonexistent/\\033]0;x\\377')\"", "/nonexistent/\\x1B]0;x\\xFF"},
      {"table \"$(printf '\\302\\233')31m\"", "'\\xC2\\x9B31m'"},
      {"table \"$(printf 'ж')\"", "'ж'"},
  };
  for (const auto& c : cases) {
    const Outcome run = serieslab(c.args);
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << c.args << ": " << run.err;
    EXPECT_EQ(run.err.find('\033'), std::string::npos) << c.args;
    EXPECT_EQ(run.err.find('\377'), std::string::npos) << c.args;
  }
}

TEST(CommandLine, HelpAndVersion) {
  Outcome run = serieslab("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("serieslab table K"), std::string::npos);
  run = serieslab("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("serieslab ", 0), 0u);
}

TEST(CommandLine, WriteErrorsAreReported) {
  const int raw =
      std::system((std::string(SERIESLAB_EXE) + " list >/dev/full 2>/dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 2);
}

// After the first write that fails, nothing more is computed or written: on
// a full device, the one write of the line that met the error (a line may
// take two system calls: the buffer, then the rest) and not one for every
// buffer of output, ten of them.
TEST(CommandLine, WritingStopsAtTheFirstError) {
  if (std::system("command -v strace >/dev/null") != 0) GTEST_SKIP() << "strace is not installed";
  const ScratchFile trace;
  // LeakSanitizer cannot run under strace's ptrace: off here in the sanitizer build.
  const int raw =
      std::system(("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -o " + trace.path() +
                   " -e trace=write " + SERIESLAB_EXE + " table all >/dev/full 2>/dev/null")
                      .c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  int failed = 0;
  for (const std::string& line : lines(readFile(trace.path())))
    if (line.find("ENOSPC") != std::string::npos) ++failed;
  EXPECT_GE(failed, 1);
  EXPECT_LE(failed, 2);
}

}  // namespace

namespace {

// The data rows of `table all --terms` as printed, in order: 56 x 11.
std::vector<std::string> printedRows() {
  std::vector<std::string> rows;
  Row row;
  for (const std::string& line : lines(serieslab("table all --terms").out))
    if (parseRow(line, &row)) rows.push_back(line);
  return rows;
}

TEST(TermsCommand, EveryRowEndsWithTheTablesRow) {
  const std::vector<std::string> rows = printedRows();
  ASSERT_EQ(rows.size(), 616u);
  // One shell runs all 616 and keeps the last line of each; a run that fails
  // adds a line of its own.
  const ScratchFile script, out;
  std::ofstream(script.path())
      << "for k in $(seq 0 55); do for i in $(seq 0 10); do\n"
         "  r=$(\"$1\" terms $k --row $i 2>&1) || echo \"status $? at $k $i\"\n"
         "  echo \"${r##*$'\\n'}\"\n"
         "done; done\n";
  EXPECT_EQ(
      std::system(("bash " + script.path() + " " + SERIESLAB_EXE + " >" + out.path()).c_str()), 0);
  const std::vector<std::string> last = lines(readFile(out.path()));
  ASSERT_EQ(last.size(), 616u);
  for (std::size_t i = 0; i < last.size(); ++i)
    EXPECT_EQ(last[i], rows[i]) << "entry " << i / 11 << " row " << i % 11;
}

TEST(TermsCommand, XAsTypedAndOptionsAnywhere) {
  // -0.7 is row 0 of table 3; the options may come first.
  const Outcome typed = serieslab("terms --double 3 -0.7");
  EXPECT_EQ(typed.status, 0);
  EXPECT_EQ(typed.out, serieslab("terms 3 --row 0 --double").out);
  EXPECT_NE(typed.out.find("(строка 0 таблицы), в double"), std::string::npos);
  // Redirected, every line is shown, --all or not.
  EXPECT_EQ(serieslab("terms 0 --row 2").out, serieslab("terms 0 --row 2 --all").out);
  EXPECT_EQ(lines(serieslab("terms 0 --row 2").out).size(), 5410u + 7);
}

TEST(TableCommand, CsvValuesPrintAsTheTablesDigits) {
  const std::vector<std::string> rows = printedRows();
  const Outcome run = serieslab("table all --csv");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> csv = lines(run.out);
  ASSERT_EQ(csv.size(), 617u);
  EXPECT_EQ(csv[0], "entry,x,SN,SE,Y,terms");
  for (std::size_t i = 1; i < csv.size(); ++i) {
    int entry = -1, terms = -1;
    char x[32], sn[32], se[32], y[32];
    ASSERT_EQ(std::sscanf(csv[i].c_str(), "%d,%31[^,],%31[^,],%31[^,],%31[^,],%d", &entry, x, sn,
                          se, y, &terms),
              6)
        << csv[i];
    EXPECT_EQ(entry, static_cast<int>(i - 1) / 11);
    // Read back as floats and printed as the table prints them.
    char table[200];
    const auto f = [](const char* text) { return static_cast<double>(std::strtof(text, nullptr)); };
    std::snprintf(table, sizeof table, "X=%9f  SN=%9f  SE=%9f  Y=%9f  terms=%d", f(x), f(sn), f(se),
                  f(y), terms);
    EXPECT_EQ(table, rows[i - 1]) << csv[i];
  }
  const Outcome three = serieslab("table --csv 3");
  EXPECT_EQ(
      three.out, csv[0] + "\n" + [&] {
        std::string part;
        for (int i = 0; i < 11; ++i) part += csv[1 + 33 + i] + "\n";
        return part;
      }());
}

TEST(SeriesCommands, WrongArgumentsGetOneLineAndStatusTwo) {
  for (const char* args : {"terms",
                           "terms 3",
                           "terms 56 0.1",
                           "terms 3 abc",
                           "terms 3 nan",
                           "terms 3 inf",
                           "terms 3 -inf",
                           "terms 3 1e39",
                           "terms 3 0.1x",
                           "terms 3 ''",
                           "terms 3 0.1 0.2",
                           "terms 3 0.1 --row 2",
                           "terms 3 --row 11",
                           "terms 3 --row -1",
                           "terms 3 --row x",
                           "terms 3 --row",
                           "terms 3 0.1 --bogus",
                           "plot",
                           "plot 56",
                           "plot 3 4",
                           "plot 3 --svg",
                           "plot 3 --bogus",
                           "table 3 --csv --bogus"}) {
    expectUsageError(args);
  }
}

// The SVG is XML, and an SVG renderer draws it.
TEST(PlotCommand, SvgParsesAndRenders) {
  const std::string dir = ::testing::TempDir();
  const ScratchFile svgFile(".svg"), pngFile(".png");
  const std::string& svg = svgFile.path();
  const std::string& png = pngFile.path();
  for (const char* kind : {"", " --error"}) {
    SCOPED_TRACE(kind);
    const Outcome run = serieslab("plot 52" + std::string(kind) + " --svg " + svg);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::system(("xmllint --noout " + svg).c_str()), 0);
    // The table's eleven points on each curve, and one in the legend.
    const Outcome marks = [&] {
      const ScratchFile out;
      std::system(("xmllint --xpath 'count(//*[local-name()=\"rect\" and @width=\"8\"])' " + svg +
                   " >" + out.path())
                      .c_str());
      return Outcome{0, readFile(out.path()), ""};
    }();
    EXPECT_EQ(marks.out, "12\n");
    ASSERT_EQ(std::system(("rsvg-convert " + svg + " -o " + png).c_str()), 0);
    const std::string picture = readFile(png);
    EXPECT_EQ(picture.substr(0, 4), "\x89PNG");
    EXPECT_GT(picture.size(), 10000u);
  }

  const Outcome nowhere = serieslab("plot 3 --svg " + dir + "/no/such/folder/plot.svg");
  EXPECT_EQ(nowhere.status, 2);
  EXPECT_NE(nowhere.err.find("cannot write"), std::string::npos);
}

}  // namespace
