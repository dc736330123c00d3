// What the check's tests share: a fixture's bytes, a report's mistake names,
// and a row fit that prefers no reading.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check.h"
#include "reading.h"

inline std::string fixture(const std::string& name) {
  std::ifstream in(std::string(CHECK_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline std::vector<std::string> diagnosisNames(const CheckReport& report) {
  std::vector<std::string> names;
  for (const Diagnosis& d : report.diagnoses) names.push_back(mistakeName(d.mistake));
  return names;
}

// The table a student's output comes to by the reading's own choices alone.
inline StudentTable readOwn(const std::string& text, const std::string& ignore = "") {
  return chooseReading(readStudentTable(text, ignore), nullptr);
}
