// What of a student's answer is checked, and an online text as plain text.
#include <algorithm>

#include "download.h"

namespace {

// Decides which one file of a student's submission stands for the answer, and turns HTML into
// plain text. A program comes before an output file and an output file before an online text;
// among several programs the choice falls to the only one that defines main. An online text counts
// only if something other than blanks is left after htmlAsText, and that text travels in the
// Answer itself. Where nothing can be chosen, the Answer carries a problem in words instead.
std::string joinedNames(const std::vector<const SubmittedFile*>& files) {
  std::string out;
  for (const SubmittedFile* file : files) out += (out.empty() ? "" : ", ") + file->name;
  return out;
}

// Whether a source defines main: the word, then "(" after blanks. Comments
// and strings are not told apart; a student's second file rarely names it.
bool definesMain(const std::string& source) {
  for (std::size_t at = source.find("main"); at != std::string::npos;
       at = source.find("main", at + 4)) {
    // The characters an identifier may have; one of them before the word means that main is only
    // its tail, as in "domain(".
    const auto word = [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    if (at > 0 && word(source[at - 1])) continue;
    // Only spaces and tabs may stand before the bracket, so "mainly (" and a main with its bracket
    // on the next line are not counted.
    std::size_t next = at + 4;
    while (next < source.size() && (source[next] == ' ' || source[next] == '\t')) ++next;
    if (next < source.size() && source[next] == '(') return true;
  }
  return false;
}

// Gives pointers into s.files in their order there, valid while the submission lives and its file
// list is unchanged.
std::vector<const SubmittedFile*> filesOfKind(const Submission& s,
                                              bool (*kind)(const std::string&)) {
  std::vector<const SubmittedFile*> files;
  for (const SubmittedFile& file : s.files)
    if (kind(file.name)) files.push_back(&file);
  return files;
}

}  // namespace

// Each kind is tried only when the submission has no usable file of the kind before. A note is set
// where one file was picked out of several, so that the student can be told which.
Answer chooseAnswer(const Submission& submission) {
  Answer answer;
  const auto programs = filesOfKind(submission, isProgramName);
  // A single program is taken without a look for main. Headers are not programs by isProgramName,
  // so lab.c with lab.h still counts as one.
  if (programs.size() == 1) {
    answer.kind = AnswerKind::Program;
    answer.file = programs[0]->name;
    return answer;
  }
  if (programs.size() > 1) {
    std::vector<const SubmittedFile*> withMain;
    for (const SubmittedFile* file : programs)
      if (definesMain(file->bytes)) withMain.push_back(file);
    if (withMain.size() == 1) {
      answer.kind = AnswerKind::Program;
      answer.file = withMain[0]->name;
      answer.note = "Программ несколько (" + joinedNames(programs) + "): проверена " + answer.file +
                    ", в ней main";
    } else {
      // Several programs without exactly one main end the search: an output file beside them is
      // not used in their place.
      answer.problem = "программ несколько (" + joinedNames(programs) + "), и main " +
                       (withMain.empty() ? "нет ни в одной" : "в нескольких");
    }
    return answer;
  }
  const auto outputs = filesOfKind(submission, isOutputName);
  if (!outputs.empty()) {
    answer.kind = AnswerKind::Output;
    // The first in the submission's order, which DownloadBuilder::finish() makes the order of
    // names: run10.txt comes before run2.txt.
    answer.file = outputs[0]->name;
    if (outputs.size() > 1)
      answer.note =
          "файлов вывода несколько (" + joinedNames(outputs) + "): проверен " + answer.file;
    return answer;
  }
  for (const SubmittedFile* file : filesOfKind(submission, isOnlineTextName)) {
    std::string text = htmlAsText(file->bytes);
    // An editor's empty page, such as a paragraph with one nbsp, comes out as blanks alone and is
    // passed over.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    answer.kind = AnswerKind::OnlineText;
    answer.file = file->name;
    answer.text = std::move(text);
    return answer;
  }
  answer.problem =
      "в ответе нет ни программы (.c, .cpp), ни файла вывода (.txt), ни текста с выводом";
  // Names what was handed in instead, say a .docx; noteEntry() limits how many such names are
  // kept.
  if (!submission.otherFiles.empty()) {
    std::string names;
    for (const std::string& name : submission.otherFiles)
      names += (names.empty() ? "" : ", ") + name;
    answer.problem += "; в нём только " + names;
  }
  return answer;
}

namespace {

struct Entity {
  const char* name;
  const char* text;
};
// Names are matched with their letter case. The no-break space and the minus sign become their
// plain ASCII counterparts.
constexpr Entity kEntities[] = {{"amp", "&"},   {"lt", "<"},    {"gt", ">"},
                                {"quot", "\""}, {"apos", "'"},  {"nbsp", " "},
                                {"minus", "-"}, {"laquo", "«"}, {"raquo", "»"}};

void appendCodePoint(unsigned long code, std::string* out) {
  // Zero, surrogates and anything past the end of Unicode become U+FFFD, since they cannot stand
  // in the UTF-8 text as characters.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  // Keeps &#160; the same as &nbsp;, which the table turns into a plain space.
  if (code == 0xA0) code = ' ';
  // UTF-8 by size of the code: 0x44F takes the two-byte branch, 0xC0 | 0x11 = 0xD1 and 0x80 | 0x0F
  // = 0x8F.
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The entity at html[at] ('&'): its text into *out and its length; 0 where
// it is none.
std::size_t entity(std::string_view html, std::size_t at, std::string* out) {
  const std::size_t semicolon = html.find(';', at);
  // The limit leaves at most nine characters between & and ;, hence at most eight decimal or seven
  // hexadecimal digits, so code below cannot overflow.
  if (semicolon == std::string_view::npos || semicolon - at > 10) return 0;
  const std::string_view name = html.substr(at + 1, semicolon - at - 1);
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    unsigned long code = 0;
    for (const char c : digits) {
      const int d = c >= '0' && c <= '9'          ? c - '0'
                    : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
      if (d < 0) return 0;
      code = code * (hex ? 16 : 10) + static_cast<unsigned long>(d);
    }
    appendCodePoint(code, out);
    // The length covers both the & and the ;, so the caller lands just after the entity: 4 for
    // "&lt;".
    return semicolon - at + 1;
  }
  for (const Entity& e : kEntities) {
    if (name == e.name) {
      *out += e.text;
      return semicolon - at + 1;
    }
  }
  return 0;
}

// Takes the letters and digits after an optional slash, in lower case: "/P" gives p, "br/" gives
// br, and a comment's "!--" gives an empty name. The cut at 12 characters is longer than the names
// htmlAsText compares with.
std::string tagName(std::string_view tag) {
  std::string name;
  std::size_t i = tag.size() > 0 && tag[0] == '/' ? 1 : 0;
  for (; i < tag.size() && name.size() < 12; ++i) {
    const char c = tag[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) break;
    name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return name;
}

}  // namespace

// One pass in which a tag is dropped or becomes a break or a space, an entity becomes its
// character, and the rest is copied.
std::string htmlAsText(std::string_view html) {
  std::string out;
  std::string skipping;  // a script or style whose text is no text
  for (std::size_t i = 0; i < html.size();) {
    const char c = html[i];
    if (c == '<') {
      const std::size_t close = html.find('>', i);
      // A tag that is never closed ends the text; what was collected before it is kept.
      if (close == std::string_view::npos) break;
      const std::string_view tag = html.substr(i + 1, close - i - 1);
      const std::string name = tagName(tag);
      const bool closing = !tag.empty() && tag[0] == '/';
      // Inside a script or style only its own closing tag matters, so other tags there add no line
      // breaks.
      if (!skipping.empty()) {
        if (closing && name == skipping) skipping.clear();
      } else if (!closing && (name == "script" || name == "style")) {
        skipping = name;
      } else if (name == "br" ||
                 (closing && (name == "p" || name == "div" || name == "li" || name == "tr" ||
                              name == "pre" || name == "h1" || name == "h2" || name == "h3"))) {
        // Blocks break the line at their closing tag only: <p>a</p><p>b</p> gives two lines with
        // no empty one between them.
        out += '\n';
      } else if (name == "td" || name == "th") {
        // Both the opening and the closing tag of a cell add a space, so that neighbouring cells
        // do not run together into one number.
        out += ' ';
      }
      i = close + 1;
      continue;
    }
    if (!skipping.empty()) {
      ++i;
      continue;
    }
    if (c == '&') {
      // entity() adds to out only when it returns a length; on 0 the & is copied below as an
      // ordinary character.
      if (const std::size_t length = entity(html, i, &out); length > 0) {
        i += length;
        continue;
      }
    }
    // CR and CRLF both become one LF, so the text has a single kind of line end.
    out += c == '\r' ? '\n' : c;
    if (c == '\r' && i + 1 < html.size() && html[i + 1] == '\n') ++i;
    ++i;
  }
  return out;
}
