// A small file read whole, for the files a user hands the program by name.
#include <cerrno>
#include <cstdio>
#include <string>

#include "text.h"

bool readWholeFile(const std::string& utf8Name, std::size_t most, std::string* bytes,
                   std::string* error) {
  std::string reason;
  std::FILE* file = openRegularFile(utf8Name, &reason);
  if (file == nullptr) {
    *error = "не удаётся открыть: " + reason;
    return false;
  }
  // One byte more than may be read, to tell that the file has more.
  bytes->assign(most + 1, '\0');
  bytes->resize(std::fread(bytes->data(), 1, bytes->size(), file));
  const bool failed = std::ferror(file) != 0;
  const int failure = errno;
  std::fclose(file);
  if (failed) {
    *error = "не удаётся прочитать: " + fileFailureReason(failure, false);
    return false;
  }
  return true;
}
