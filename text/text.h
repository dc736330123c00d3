// Text encodings: the console's code page 866, Windows-1251 as Windows programs
// save text, and UTF-8, which everything else speaks. The only part of the
// program that knows how a platform converts between them, and what the
// user's screen makes of text: widths, colours, the locale. Of the
// environment it reads NO_COLOR, TERM, LC_ALL, LC_CTYPE and LANG, and
// WT_SESSION on Windows.
#pragma once

#include <cstddef>
#include <cstdio>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

// Code page 866 to UTF-8 and back. Bytes that do not convert come out as '?'.
std::string cp866ToUtf8(const std::string& bytes);
std::string utf8ToCp866(const std::string& text);

// Windows-1251 to UTF-8 and back, the same way.
std::string cp1251ToUtf8(const std::string& bytes);
std::string utf8ToCp1251(const std::string& text);

// Whether bytes are UTF-16: they start with a byte order mark, or, without
// one, their first bytes have NUL on one side of every pair (the high byte of
// the ASCII characters) and none on the other. *bigEndian says which order.
bool isUtf16(std::string_view bytes, bool* bigEndian);

// UTF-16 (as isUtf16 finds it; little endian where it finds nothing) to UTF-8,
// the byte order mark dropped. A unit that makes no character (a surrogate
// without its pair, a last odd byte) is one U+FFFD, and the rest keeps its
// alignment.
std::string utf16ToUtf8(std::string_view bytes);

// Whether bytes are well-formed UTF-8: no stray continuation bytes, no cut-off
// sequences, no overlong forms, no surrogates, nothing past U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// ---------------------------------------------------------------------------
// Text in and out of the program, where platforms differ in the encoding.

// Writes UTF-8 text to a standard stream: the bytes as they are to a file or a
// pipe, the characters themselves to a console window that would misread
// UTF-8 bytes (with no escape sequences where it does not take them).
void writeText(std::FILE* stream, std::string_view utf8);

// Whether a stream is a terminal (a console window on Windows): a person
// types what it reads.
bool isTerminal(std::FILE* stream);

// Whether a stream is a terminal that shows the colours of ANSI escape
// sequences. A Windows console that does not take them is one too: writeText
// turns them into its own colours.
bool showsColours(std::FILE* stream);

// Whether a stream shows every character the program writes (✓, ≠, braille):
// a file or a pipe does, and a terminal with fallback fonts; a classic Windows
// console, one font and no fallback, does not (writeText gives it look-alikes).
bool showsEveryCharacter(std::FILE* stream);

// Makes standard input give its bytes as they are. Windows reads it as text,
// which would end the input at a 0x1A byte (in UTF-16, the first of a
// capital К) and turn CR LF into LF; elsewhere there is nothing to do.
void readStandardInputAsBytes();

// The program's arguments (argv[0] included) as UTF-8.
std::vector<std::string> programArguments(int argc, char** argv);

// std::fopen for a file named in UTF-8.
std::FILE* openFile(const std::string& utf8Name, const char* mode);

// Opens a regular file named in UTF-8 for reading its bytes. Anything else (a
// folder, a FIFO, a device) is not opened, nor waited for: nullptr, with
// *error saying what it is ("это папка, а не файл"), or why the file cannot
// be opened.
std::FILE* openRegularFile(const std::string& utf8Name, std::string* error);

// How reading a user's file whole came out.
enum class FileRead { Read, NotOpened, NotRead, TooLong };

// Reads the whole of a regular file named in UTF-8 (as openRegularFile opens
// it) into *bytes, when it holds at most `limit` bytes; *reason says in words
// why it could not be opened (NotOpened) or read (NotRead). *bytes is empty
// unless it was Read.
FileRead readRegularFile(const std::string& utf8Name, std::size_t limit, std::string* bytes,
                         std::string* reason);
// readRegularFile for a file that must be read: true when it was, else false
// with *error in words ("не удаётся открыть: …", "не удаётся прочитать: …", or
// tooLong past the limit).
bool readRegularFileOr(const std::string& utf8Name, std::size_t limit, std::string* bytes,
                       std::string* error, const std::string& tooLong);

// What makes a file the one it is, whatever name reaches it: the device and
// the file's number on it (the volume and the file index on Windows).
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long file = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of the file named in UTF-8; false where there is no such file.
bool fileIdentity(const std::string& utf8Name, FileIdentity* identity);

// Writes bytes as the whole of the file named in UTF-8: into a new file in the
// same folder, renamed over the old one once all is written, so that a write
// that fails (a full disk) leaves the old file as it was. False, with *error
// the system's reason, when it cannot be written.
bool replaceFile(const std::string& utf8Name, std::string_view bytes, std::string* error);

// Why opening, reading or writing a file failed, from errno, in the program's
// own words ("нет такого файла", "нет прав на чтение", "это папка"); one the
// program has no words for is named by its number.
std::string fileFailureReason(int error, bool writing);

// ---------------------------------------------------------------------------
// Text on the user's screen.

// The columns a UTF-8 text takes, each character one column wide (as every
// character this program writes is): its bytes less the continuation bytes.
std::size_t displayWidth(std::string_view utf8);

// The words of a text (split at blanks, tabs and newlines) laid into lines no
// wider than `width` columns (the first no wider than `firstWidth`, where that
// is given), as many to a line as fit; a word wider than that has a line of
// its own. One empty line for a text without words.
std::vector<std::string> wrapWords(std::string_view text, std::size_t width,
                                   std::size_t firstWidth = 0);

// A UTF-8 text cut to at most `width` columns, an ellipsis at the cut; one
// that fits stays as it is.
std::string cutToWidth(std::string_view utf8, std::size_t width);

// A UTF-8 text with blanks after it up to `width` columns; one as wide or
// wider stays as it is.
std::string paddedToWidth(std::string_view utf8, std::size_t width);

// What, besides the user's word, decides whether colours go to a stream.
enum class ColourTest {
  userOnly,       // the caller knows what its terminal shows (curses does)
  stream,         // the stream shows the colours of escape sequences (showsColours)
  streamAndTerm,  // that, and TERM is set and is not "dumb"
};

// The value of an environment variable, "" where it is not set.
std::string environmentValue(const char* name);

// Whether colours are wanted on a stream: never where NO_COLOR is set and not
// empty; otherwise as `test` says.
bool coloursWanted(std::FILE* stream, ColourTest test);

// Whether the locale the user's environment names (LC_ALL, LC_CTYPE, LANG, the
// first set) is UTF-8. One that names no character set (C, POSIX, unset) says
// nothing, and nearly every terminal today takes UTF-8: that counts as yes.
bool localeNamesUtf8();

// Recodes a zero-terminated Windows-1251 text to code page 866, the screen's.
// The result lives in one growing buffer and stays valid until the next call.
const char* toConsoleText(const char* text);

// Russian texts are written in the source as UTF-8 and held by the screen
// program in Windows-1251, converted here at compile time. A character that
// Windows-1251 cannot hold stops the build.
template <std::size_t N>
struct Cp1251Text {
  char bytes[N] = {};  // the converted text, zero-terminated, never longer than its UTF-8

  consteval Cp1251Text(const char8_t (&utf8)[N]) {
    std::size_t out = 0;
    for (std::size_t i = 0; i + 1 < N;) {
      const unsigned char lead = utf8[i];
      char32_t code = 0;
      std::size_t length = 1;
      if (lead < 0x80) {
        code = lead;
      } else if ((lead & 0xE0) == 0xC0) {
        code = lead & 0x1F;
        length = 2;
      } else if ((lead & 0xF0) == 0xE0) {
        code = lead & 0x0F;
        length = 3;
      } else {
        throw "unsupported UTF-8 sequence";
      }
      for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
      bytes[out++] = static_cast<char>(fromUnicode(code));
      i += length;
    }
  }

  static consteval unsigned char fromUnicode(char32_t code) {
    if (code < 0x80) return static_cast<unsigned char>(code);
    if (code >= 0x410 && code <= 0x44F) return static_cast<unsigned char>(code - 0x410 + 0xC0);
    if (code == 0x401) return 0xA8;   // Ё
    if (code == 0x451) return 0xB8;   // ё
    if (code == 0x2116) return 0xB9;  // №
    throw "character outside Windows-1251's Russian letters";
  }

  constexpr const char* c_str() const { return bytes; }
};

// ---------------------------------------------------------------------------
// Text from outside (a file name, a typed word) for a message: valid UTF-8
// with no control characters in it, so that nothing of it reaches a terminal
// as a command. Control characters and bytes that are not UTF-8 are shown as
// \xHH, everything else as it is.
std::string printableText(std::string_view bytes);

// A word from outside (a file's name, an argument) as a message shows it:
// quoted, as printableText makes it.
std::string shown(std::string_view word);

// A JSON document as every JSON output of the program prints it: one blank
// of indent a level, UTF-8 as it is, a byte that is not UTF-8 as U+FFFD, and
// a newline after it.
std::string jsonText(const nlohmann::ordered_json& json);
// Text for an HTML or SVG page: &, <, > and " as their entities.
std::string markupEscaped(std::string_view text);
