// Text as the user's screen shows it: its width in columns, whether colours
// are wanted, what the locale says, the console's own code page, and the
// system's reasons in the program's words.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "text.h"

// An unset variable and one set to nothing both come back as an empty string, so callers test only
// for empty.
std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

namespace {

char* recodingBuffer = nullptr;  // grows on demand, lives until the program ends
unsigned recodingBufferCapacity = 0;

}  // namespace

// Counts the bytes that do not continue a UTF-8 character (10xxxxxx), one column for each
// character: the two bytes D0 96 give 1.
std::size_t displayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  return width;
}

// Fills each line greedily and collapses runs of blanks to one space. A firstWidth of 0 means the
// first line is as wide as the rest. With width 5, "aa bb cc" gives "aa bb" (2 + 1 + 2 fits) and
// "cc". Blank text gives one empty line, not an empty list.
std::vector<std::string> wrapWords(std::string_view text, std::size_t width,
                                   std::size_t firstWidth) {
  std::vector<std::string> out(1);
  std::size_t at = 0;
  while (at < text.size()) {
    at = text.find_first_not_of(" \t\n", at);
    if (at == std::string_view::npos) break;
    // The last word has no blank after it: npos is brought down to the end of the text.
    const std::size_t end = std::min(text.find_first_of(" \t\n", at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end;
    const std::size_t used = displayWidth(out.back());
    const std::size_t room = out.size() == 1 && firstWidth > 0 ? firstWidth : width;
    // A word wider than the room is never split; the used > 0 test keeps it from leaving an empty
    // line before it.
    if (used > 0 && used + 1 + displayWidth(word) > room) out.emplace_back();
    if (!out.back().empty()) out.back() += ' ';
    out.back() += word;
  }
  return out;
}

std::string cutToWidth(std::string_view utf8, std::size_t width) {
  if (displayWidth(utf8) <= width) return std::string(utf8);
  std::string out;
  std::size_t columns = 0;
  // One column is kept for the ellipsis: "abcdef" at width 4 becomes "abc…". Whole characters are
  // copied, so no UTF-8 sequence is cut.
  for (std::size_t i = 0; i < utf8.size() && columns + 1 < width; ++columns) {
    std::size_t length = 1;
    while (i + length < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80)
      ++length;
    out.append(utf8.substr(i, length));
    i += length;
  }
  return out + "…";
}

std::string paddedToWidth(std::string_view utf8, std::size_t width) {
  std::string text(utf8);
  const std::size_t used = displayWidth(utf8);
  // Pads by columns, not bytes; text already wide enough is returned uncut.
  if (used < width) text.append(width - used, ' ');
  return text;
}

// NO_COLOR overrules every test. After it, userOnly ignores the stream, stream asks only the
// stream, and any other test also needs a TERM that is set and not "dumb".
bool coloursWanted(std::FILE* stream, ColourTest test) {
  if (!environmentValue("NO_COLOR").empty()) return false;
  if (test == ColourTest::userOnly) return true;
  if (!showsColours(stream)) return false;
  if (test == ColourTest::stream) return true;
  const std::string term = environmentValue("TERM");
  return !term.empty() && term != "dumb";
}

// The first non-empty variable decides, in the order POSIX gives them. No locale, "C" and "POSIX"
// count as UTF-8.
bool localeNamesUtf8() {
  std::string locale = environmentValue("LC_ALL");
  if (locale.empty()) locale = environmentValue("LC_CTYPE");
  if (locale.empty()) locale = environmentValue("LANG");
  if (locale.empty() || locale == "C" || locale == "POSIX") return true;
  std::string lower;
  for (char c : locale) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// Recodes Windows-1251 to code page 866. The result lives in the shared buffer, so the next call
// overwrites or frees it: use or copy it first.
const char* toConsoleText(const char* text) {
  const std::size_t length = std::strlen(text);
  if (length + 1 > recodingBufferCapacity) {
    std::free(recodingBuffer);
    recodingBufferCapacity = static_cast<unsigned>(length + 1);
    recodingBuffer = static_cast<char*>(std::malloc(recodingBufferCapacity));
    if (recodingBuffer == nullptr) std::abort();
  }
  // Runs through i == length to copy the terminating zero too.
  for (std::size_t i = 0; i <= length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned char out = c;
    // The Cyrillic letters sit in two blocks in 866: 0xC0 becomes 0x80, while 0xF0 becomes 0xE0.
    if (c >= 0xC0 && c <= 0xEF)
      out = c - 0x40;
    else if (c >= 0xF0)
      out = c - 0x10;
    else if (c == 0xA8)
      out = 0xF0;
    else if (c == 0xB8)
      out = 0xF1;
    else if (c == 0xB9)
      out = 0xFC;
    recodingBuffer[i] = static_cast<char>(out);
  }
  return recodingBuffer;
}

std::string fileFailureReason(int error, bool writing) {
  switch (error) {
    case ENOENT:
      // Writing can create a missing file, so ENOENT then means that its folder is missing.
      return writing ? "нет такой папки" : "нет такого файла";
    case EACCES:
    case EPERM:
      return writing ? "нет прав на запись" : "нет прав на чтение";
    case EISDIR:
      return "это папка";
    case ENOTDIR:
      return "часть пути — не папка";
    case ENOSPC:
      return "на диске нет места";
    case EROFS:
      return "диск только для чтения";
    case ENAMETOOLONG:
      return "слишком длинное имя";
    case EMFILE:
    case ENFILE:
      return "открыто слишком много файлов";
    default:
      return "системная ошибка " + std::to_string(error);
  }
}
