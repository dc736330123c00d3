// Fuzzes the check's reading of a student's output: the first byte picks the
// entry, the rest is what the student's program printed. Whatever it is, the
// check answers with a problem or a report; the report's counts agree with its
// rows, and both the text report and the JSON are well-formed UTF-8, the JSON
// a single valid document whatever the student printed.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue.h"
#include "check.h"
#include "text.h"
#include "fuzz_check.h"

namespace {


// A strict reader of JSON text: true when `json` is exactly one value.
class JsonReader {
 public:
  explicit JsonReader(std::string_view json) : json_(json) {}
  bool document() {
    if (!value(0)) return false;
    blanks();
    return at_ == json_.size();
  }

 private:
  static constexpr int kMaxDepth = 64;
  std::string_view json_;
  size_t at_ = 0;

  void blanks() {
    while (at_ < json_.size() &&
           (json_[at_] == ' ' || json_[at_] == '\n' || json_[at_] == '\r' || json_[at_] == '\t'))
      ++at_;
  }
  bool take(char c) {
    blanks();
    if (at_ < json_.size() && json_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    if (json_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  bool string() {
    if (!take('"')) return false;
    while (at_ < json_.size()) {
      const auto c = static_cast<unsigned char>(json_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (at_ >= json_.size()) return false;
      const char escaped = json_[at_++];
      if (escaped == 'u') {
        for (int k = 0; k < 4; ++k)
          if (at_ >= json_.size() || !std::isxdigit(static_cast<unsigned char>(json_[at_++])))
            return false;
      } else if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }
  bool number() {
    const size_t start = at_;
    if (at_ < json_.size() && json_[at_] == '-') ++at_;
    const size_t digits = at_;
    while (at_ < json_.size() && std::isdigit(static_cast<unsigned char>(json_[at_]))) ++at_;
    if (at_ == digits || (json_[digits] == '0' && at_ - digits > 1)) return false;
    if (at_ < json_.size() && json_[at_] == '.') {
      const size_t fraction = ++at_;
      while (at_ < json_.size() && std::isdigit(static_cast<unsigned char>(json_[at_]))) ++at_;
      if (at_ == fraction) return false;
    }
    if (at_ < json_.size() && (json_[at_] == 'e' || json_[at_] == 'E')) {
      ++at_;
      if (at_ < json_.size() && (json_[at_] == '+' || json_[at_] == '-')) ++at_;
      const size_t exponent = at_;
      while (at_ < json_.size() && std::isdigit(static_cast<unsigned char>(json_[at_]))) ++at_;
      if (at_ == exponent) return false;
    }
    return at_ > start;
  }
  bool value(int depth) {
    if (depth > kMaxDepth) return false;
    blanks();
    if (at_ >= json_.size()) return false;
    switch (json_[at_]) {
      case '{':
        ++at_;
        if (take('}')) return true;
        do {
          if (!string() || !take(':') || !value(depth + 1)) return false;
        } while (take(','));
        return take('}');
      case '[':
        ++at_;
        if (take(']')) return true;
        do {
          if (!value(depth + 1)) return false;
        } while (take(','));
        return take(']');
      case '"':
        return string();
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        return number();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int k = data[0] % kVariantCount;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  TextEncoding encoding;
  FUZZ_CHECK(isValidUtf8(decodeStudentText(bytes, &encoding)));

  InputProblem problem = InputProblem::None;
  const CheckReport report = checkStudentOutput(k, bytes, &problem);
  if (bytes.empty()) FUZZ_CHECK(problem == InputProblem::Empty);
  if (!bytes.empty() && bytes.find('\0') != std::string::npos)
    FUZZ_CHECK(problem == InputProblem::NotText);
  if (problem != InputProblem::None) return 0;

  FUZZ_CHECK(report.entry == k);
  FUZZ_CHECK(report.referenceRows == 11);
  int matched = 0, references = 0;
  for (const RowCheck& row : report.rows) {
    if (row.status == RowStatus::Matched) ++matched;
    if (row.status != RowStatus::Extra) ++references;
  }
  FUZZ_CHECK(references == report.referenceRows);
  FUZZ_CHECK(matched == report.matchedRows);
  const int status = checkStatus(report);
  FUZZ_CHECK(status == 0 || status == 1);
  if (status == 0) FUZZ_CHECK(matched == report.referenceRows);

  for (const bool colour : {false, true}) FUZZ_CHECK(isValidUtf8(formatCheckReport(report, colour)));
  const std::string json = formatCheckJson(report);
  FUZZ_CHECK(isValidUtf8(json));
  FUZZ_CHECK(JsonReader(json).document());
  return 0;
}
