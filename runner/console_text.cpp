// A pseudo console's output as plain text: what the program wrote, without
// the terminal's control sequences the console puts around it.
#include <cstdlib>
#include <string>
#include <string_view>

#include "runner_internal.h"

// Bytes pass one at a time through a state machine that copies ordinary ones to the text and drops
// escape sequences, except cursor moves forward or down, which become spaces and newlines. The
// state, the parameters gathered so far and the cursor's row and column stay in the object between
// calls, so a sequence cut between two pieces resumes with the next. One object must therefore get
// one stream's pieces in order.
void ConsoleText::add(std::string_view bytes, std::string* text) {
  for (char c : bytes) take(c, text);
}

void ConsoleText::take(char c, std::string* text) {
  switch (state_) {
    case State::Text:
      if (c == '\x1b') {
        state_ = State::Escape;
      } else if (c == '\n') {
        text->push_back(c);
        ++row_;
        column_ = 1;
      } else if (c == '\r') {
        text->push_back(c);
        column_ = 1;
      } else if (c == '\a' || c == '\b') {
      } else {
        text->push_back(c);
        // UTF-8 continuation bytes (10xxxxxx) take no column: a two-byte letter counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column_;
      }
      break;
    case State::Escape:
      // An intermediate byte (as in a character set's choice) keeps it going.
      if (c >= 0x20 && c <= 0x2F) break;
      state_ = c == '[' ? State::Csi : c == ']' ? State::Osc : State::Text;
      parameters_.clear();
      break;
    case State::Csi:
      if (c >= 0x40 && c <= 0x7E) {
        sequence(c, text);
        state_ = State::Text;
      } else {
        parameters_.push_back(c);
      }
      break;
    case State::Osc:
      if (c == '\a') state_ = State::Text;
      // May be the first half of ESC \, the other terminator besides the bell.
      if (c == '\x1b') state_ = State::OscEscape;
      break;
    case State::OscEscape:
      state_ = c == '\\' ? State::Text : State::Osc;
      break;
  }
}

// With "5;12", index 1 skips past the first semicolon and gives 12; a missing, empty or zero
// parameter gives `otherwise`.
long ConsoleText::parameter(std::size_t index, long otherwise) const {
  std::size_t at = 0;
  for (std::size_t i = 0; i < index; ++i) {
    at = parameters_.find(';', at);
    if (at == std::string::npos) return otherwise;
    ++at;
  }
  char* end = nullptr;
  const long value = std::strtol(parameters_.c_str() + at, &end, 10);
  return end == parameters_.c_str() + at || value <= 0 ? otherwise : value;
}

void ConsoleText::sequence(char final, std::string* text) {
  if (!parameters_.empty() && parameters_[0] == '?') return;
  if (final == 'C') {  // forward over blanks
    const long n = parameter(0, 1);
    text->append(static_cast<std::size_t>(n), ' ');
    column_ += n;
  } else if (final == 'H' || final == 'f') {  // to a row and column
    const long row = parameter(0, 1);
    const long column = parameter(1, 1);
    // Text already appended cannot be overwritten, so moves up or left add nothing. From row 2,
    // column 5, a move to 4;3 appends two newlines, then two spaces.
    if (row > row_) {
      text->append(static_cast<std::size_t>(row - row_), '\n');
      row_ = row;
      column_ = 1;
    }
    if (row == row_ && column > column_) {
      text->append(static_cast<std::size_t>(column - column_), ' ');
      column_ = column;
    }
  }
}
