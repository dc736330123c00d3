// A user's file read whole, within a bound: the one way the program reads a
// roster, a student's output in a group or a program's source.
#include <cerrno>
#include <vector>

#include "text.h"

FileRead readRegularFile(const std::string& utf8Name, std::size_t limit, std::string* bytes,
                         std::string* reason) {
  bytes->clear();
  std::FILE* file = openRegularFile(utf8Name, reason);
  if (file == nullptr) return FileRead::NotOpened;
  // Read in pieces, so that a short file takes little memory whatever the
  // bound; one byte past the bound tells that the file is longer.
  std::vector<char> chunk(1 << 16);
  FileRead result = FileRead::Read;
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
    if (bytes->size() + got > limit) {
      result = FileRead::TooLong;
      break;
    }
    bytes->append(chunk.data(), got);
    if (got < chunk.size()) {
      if (std::ferror(file)) {
        *reason = fileFailureReason(errno, false);
        result = FileRead::NotRead;
      }
      break;
    }
  }
  std::fclose(file);
  if (result != FileRead::Read) bytes->clear();
  return result;
}

bool readRegularFileOr(const std::string& utf8Name, std::size_t limit, std::string* bytes,
                       std::string* error, const std::string& tooLong) {
  std::string reason;
  switch (readRegularFile(utf8Name, limit, bytes, &reason)) {
    case FileRead::Read:
      return true;
    case FileRead::NotOpened:
      *error = "не удаётся открыть: " + reason;
      return false;
    case FileRead::NotRead:
      *error = "не удаётся прочитать: " + reason;
      return false;
    case FileRead::TooLong:
      *error = tooLong;
      return false;
  }
  return false;
}
