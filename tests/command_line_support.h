// What the command line's end-to-end tests share: running the built program
// with its output captured, scratch files, and the tables of `table all
// --terms` read back.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct CommandResult {
  int status;
  std::string out;
  std::string err;
};

inline std::string readFile(const std::string& path) {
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

inline CommandResult serieslab(const std::string& args) {
  const ScratchFile out, err;
  const std::string command = std::string(SERIESLAB_EXE) + " " + args + " >" + out.path() + " 2>" +
                              err.path() + " </dev/null";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out.path()), readFile(err.path())};
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// A usage error: status 2, nothing on stdout, one line on stderr.
inline void expectUsageError(const char* args) {
  const CommandResult run = serieslab(args);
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
inline bool parseRow(const std::string& line, Row* row) {
  char x[32], sn[32], se[32], y[32];
  int terms = 0;
  if (std::sscanf(line.c_str(), "X=%31s SN=%31s SE=%31s Y=%31s terms=%d", x, sn, se, y, &terms) !=
      5)
    return false;
  *row = {x, sn, se, y, terms};
  return true;
}

// Reads the output of `table all --terms` into its 56 tables.
inline std::vector<Table> parseTables(const std::string& text) {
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

inline const std::vector<Table>& catalogue() {
  static const std::vector<Table> tables = parseTables(serieslab("table all --terms").out);
  return tables;
}

inline double value(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}
