// The command-line mode end to end, through the built program: tables,
// search, usage errors, writes, terms, CSV and plots. The catalogue's figures
// are in catalogue_figures_test.cpp.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "command_line_support.h"

namespace {

// The whole output is compared as one string, so spacing counts too: a value takes nine columns,
// which leaves a blank where a minus would stand. The rows run from a to b in ten equal steps,
// here (0.9 + 0.7) / 10 = 0.16, which makes eleven rows with both ends included.
TEST(CommandLine, TableThreeIsTheScreenAsText) {
  EXPECT_EQ(serieslab("table 003").out, serieslab("table 3").out);  // leading zeros are fine
  const CommandResult run = serieslab("table 3");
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
  const CommandResult run = serieslab("table all");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> all = lines(run.out);
  // A table is 15 lines: title, empty line, parameters, empty line and eleven rows. With 55
  // separators between 56 tables that makes 895, so an extra empty line after the last table would
  // fail here. It is an ASSERT because the loop below indexes into the lines.
  ASSERT_EQ(all.size(), 56u * 15 + 55);
  for (int k = 0; k < 56; ++k) {
    EXPECT_EQ(all[k * 16].rfind("Таблица значений функции ", 0), 0u) << k;
    if (k > 0) {
      EXPECT_EQ(all[k * 16 - 1], "") << k;
    }
  }
  EXPECT_EQ(all[0], "Таблица значений функции x/2:");
  EXPECT_EQ(all[2], "a=0.1 b=3.0 E=0.000001000 N=1500 N0=1");

  // The catalogue is parsed from a separate run with --terms and kept for the whole process. The
  // parser skips lines it can't read, so a malformed row shows up here as a wrong count.
  const std::vector<Table>& tables = catalogue();
  ASSERT_EQ(tables.size(), 56u);
  std::size_t rows = 0;
  for (const Table& t : tables) rows += t.rows.size();
  EXPECT_EQ(rows, 616u);
  // The total alone would still be 616 if one table had twelve rows and another ten.
  for (std::size_t k = 0; k < tables.size(); ++k) EXPECT_EQ(tables[k].rows.size(), 11u) << k;
}

TEST(CommandLine, SearchAndListPrintTheLinesOfTheSearch) {
  // The matches come in catalogue order, and the word may stand anywhere in the formula, as in
  // entry 40, where sqrt is inside log.
  CommandResult run = serieslab("search sqrt");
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
  // The numbering starts at 0, so 56 lines end with entry 55, and a line's index here equals its
  // entry number.
  ASSERT_EQ(lines(run.out).size(), 56u);
  EXPECT_EQ(lines(run.out)[0], "0  -  x/2");
  EXPECT_EQ(lines(run.out)[35], "35  -  (x*sin(pi/4))/(1-2*x*cos(pi/4)+x*x)");
}

TEST(CommandLine, SearchWithoutMatchesSaysSoOnStderr) {
  // The search is case-sensitive: entry 35 contains sin, yet SIN finds nothing. Status 1 keeps an
  // empty result apart from a usage error, which gives 2.
  const CommandResult run = serieslab("search SIN");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "По Вашему запросу 'SIN' ничего не найдено\n");
}

TEST(CommandLine, WrongArgumentsGetOneLineAndStatusTwo) {
  // Among the cases: 56 is one past the last entry, and a leading zero does not change that; the
  // twenty-digit number is too large even for 64 bits; '' reaches the program as an empty
  // argument, because the command goes through the shell; and --terms is an option of table that
  // check refuses.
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
  // Without this check the next comparison would also hold if --terms were ignored in both
  // positions.
  EXPECT_NE(table.find("terms="), std::string::npos);
  EXPECT_EQ(serieslab("table --terms 3").out, table);
  // After "--" a word is an operand, and a word with one dash always is.
  EXPECT_EQ(serieslab("search -- --terms").err, "По Вашему запросу '--terms' ничего не найдено\n");
  EXPECT_NE(serieslab("search -x").out.find("pow(e,-x)"), std::string::npos);
}

// A word that reaches a message on the terminal never carries an escape
// sequence or a byte that is not UTF-8 there.
TEST(CommandLine, ControlCharactersInEchoedWordsAreEscaped) {
  // The shell's printf turns the octal escapes into raw bytes, and the double quotes keep the
  // result one argument. The bytes \302\233 are valid UTF-8 for the control character U+009B, so
  // being well formed is not enough to pass unescaped; \377 can't occur in UTF-8 at all. The last
  // case shows that an ordinary Cyrillic letter is left as it is.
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
    const CommandResult run = serieslab(c.args);
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << c.args << ": " << run.err;
    // Finding the escaped form does not rule out a raw copy elsewhere in the message, so the raw
    // bytes are looked for as well.
    EXPECT_EQ(run.err.find('\033'), std::string::npos) << c.args;
    EXPECT_EQ(run.err.find('\377'), std::string::npos) << c.args;
  }
}

TEST(CommandLine, HelpAndVersion) {
  CommandResult run = serieslab("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("serieslab table K"), std::string::npos);
  run = serieslab("--version");
  EXPECT_EQ(run.status, 0);
  // Just the start of the line is compared, so a new version number does not break the test.
  EXPECT_EQ(run.out.rfind("serieslab ", 0), 0u);
}

TEST(CommandLine, WriteErrorsAreReported) {
  // The command is built by hand because serieslab() sends stdout to a scratch file. Writing to
  // /dev/full fails with ENOSPC, as on a full disk.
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
  // strace exits with the status of the program it traces, so this 2 comes from serieslab.
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  // The trace has one line per write call, and a failed one names ENOSPC. Stderr goes to
  // /dev/null, where writes succeed, so an error message does not add to the count.
  int failed = 0;
  for (const std::string& line : lines(readFile(trace.path())))
    if (line.find("ENOSPC") != std::string::npos) ++failed;
  // At least one failure proves that the trace caught the full device; without it the upper limit
  // would pass on an empty trace.
  EXPECT_GE(failed, 1);
  EXPECT_LE(failed, 2);
}

}  // namespace

namespace {

// The data rows of `table all --terms` as printed, in order: 56 x 11.
std::vector<std::string> printedRows() {
  std::vector<std::string> rows;
  Row row;
  // parseRow serves as a filter here: titles, parameters and empty lines fail it, and the rows
  // that pass are kept as printed, spacing included.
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
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before bash reads it. In the script $1 is the program, and ${r##*$'\n'} cuts everything up to
  // the last newline. The $'\n' form is why bash is named below instead of relying on the shell
  // that std::system starts.
  std::ofstream(script.path())
      << "for k in $(seq 0 55); do for i in $(seq 0 10); do\n"
         "  r=$(\"$1\" terms $k --row $i 2>&1) || echo \"status $? at $k $i\"\n"
         "  echo \"${r##*$'\\n'}\"\n"
         "done; done\n";
  EXPECT_EQ(
      std::system(("bash " + script.path() + " " + SERIESLAB_EXE + " >" + out.path()).c_str()), 0);
  const std::vector<std::string> last = lines(readFile(out.path()));
  ASSERT_EQ(last.size(), 616u);
  // Rows lie eleven to an entry, so index 38 is entry 3 (38 / 11), row 5 (38 % 11).
  for (std::size_t i = 0; i < last.size(); ++i)
    EXPECT_EQ(last[i], rows[i]) << "entry " << i / 11 << " row " << i % 11;
}

TEST(TermsCommand, XAsTypedAndOptionsAnywhere) {
  // -0.7 is row 0 of table 3; the options may come first.
  const CommandResult typed = serieslab("terms --double 3 -0.7");
  EXPECT_EQ(typed.status, 0);
  // Equal output means that the typed x was recognised as the table's own row and summed from the
  // same value. It also shows that -0.7, with its single dash, is read as a number and not as an
  // option.
  EXPECT_EQ(typed.out, serieslab("terms 3 --row 0 --double").out);
  EXPECT_NE(typed.out.find("(строка 0 таблицы), в double"), std::string::npos);
  // Redirected, every line is shown, --all or not.
  EXPECT_EQ(serieslab("terms 0 --row 2").out, serieslab("terms 0 --row 2 --all").out);
  EXPECT_EQ(lines(serieslab("terms 0 --row 2").out).size(), 5410u + 7);
}

TEST(TableCommand, CsvValuesPrintAsTheTablesDigits) {
  const std::vector<std::string> rows = printedRows();
  const CommandResult run = serieslab("table all --csv");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> csv = lines(run.out);
  ASSERT_EQ(csv.size(), 617u);
  EXPECT_EQ(csv[0], "entry,x,SN,SE,Y,terms");
  for (std::size_t i = 1; i < csv.size(); ++i) {
    int entry = -1, terms = -1;
    char x[32], sn[32], se[32], y[32];
    // Each %31[^,] stops at the comma or after 31 characters, which with the terminating zero just
    // fills the 32-byte buffers.
    ASSERT_EQ(std::sscanf(csv[i].c_str(), "%d,%31[^,],%31[^,],%31[^,],%31[^,],%d", &entry, x, sn,
                          se, y, &terms),
              6)
        << csv[i];
    EXPECT_EQ(entry, static_cast<int>(i - 1) / 11);
    // Read back as floats and printed as the table prints them.
    char table[200];
    // The text goes through float before it is widened for printf. Parsed straight to double it
    // could keep a slightly different value, and the sixth decimal might then round differently
    // from the table's.
    const auto f = [](const char* text) { return static_cast<double>(std::strtof(text, nullptr)); };
    std::snprintf(table, sizeof table, "X=%9f  SN=%9f  SE=%9f  Y=%9f  terms=%d", f(x), f(sn), f(se),
                  f(y), terms);
    EXPECT_EQ(table, rows[i - 1]) << csv[i];
  }
  const CommandResult three = serieslab("table --csv 3");
  EXPECT_EQ(
      three.out, csv[0] + "\n" + [&] {
        std::string part;
        for (int i = 0; i < 11; ++i) part += csv[1 + 33 + i] + "\n";
        return part;
      }());
}

TEST(SeriesCommands, WrongArgumentsGetOneLineAndStatusTwo) {
  // Among the cases: 1e39 is a finite number but beyond the largest float, about 3.4e38; row 11 is
  // one past the last, as rows count from 0; and x may be given directly or through --row, but not
  // both.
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
  // The suffixes give the two files their usual extensions. Both are reused on the second pass of
  // the loop, where the new picture replaces the old.
  const ScratchFile svgFile(".svg"), pngFile(".png");
  const std::string& svg = svgFile.path();
  const std::string& png = pngFile.path();
  for (const char* kind : {"", " --error"}) {
    SCOPED_TRACE(kind);
    const CommandResult run = serieslab("plot 52" + std::string(kind) + " --svg " + svg);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // With --noout xmllint prints no document, and a nonzero status reports XML that is not well
    // formed.
    EXPECT_EQ(std::system(("xmllint --noout " + svg).c_str()), 0);
    // The table's eleven points on each curve, and one in the legend.
    const CommandResult marks = [&] {
      // serieslab() can run just the program itself, so xmllint's answer is captured through a
      // scratch file here. The query uses local-name() because SVG elements are in a namespace,
      // where a plain //rect would match nothing.
      const ScratchFile out;
      std::system(("xmllint --xpath 'count(//*[local-name()=\"rect\" and @width=\"8\"])' " + svg +
                   " >" + out.path())
                      .c_str());
      return CommandResult{0, readFile(out.path()), ""};
    }();
    EXPECT_EQ(marks.out, "12\n");
    ASSERT_EQ(std::system(("rsvg-convert " + svg + " -o " + png).c_str()), 0);
    const std::string picture = readFile(png);
    // A PNG file begins with the byte 0x89 and the letters PNG. The hex escape ends before P,
    // which is not a hex digit.
    EXPECT_EQ(picture.substr(0, 4), "\x89PNG");
    EXPECT_GT(picture.size(), 10000u);
  }

  // A missing folder is not created: the plot fails with status 2 and a message.
  const CommandResult nowhere = serieslab("plot 3 --svg " + dir + "/no/such/folder/plot.svg");
  EXPECT_EQ(nowhere.status, 2);
  EXPECT_NE(nowhere.err.find("не удаётся записать"), std::string::npos);
}

}  // namespace
