// Text in and out on a POSIX system, where streams, arguments and file names
// already speak UTF-8; files read whole and written whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "text.h"

void writeText(std::FILE* stream, std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

bool isTerminal(std::FILE* stream) {
  return isatty(fileno(stream)) != 0;
}

bool showsColours(std::FILE* stream) {
  return isTerminal(stream);
}

bool showsEveryCharacter(std::FILE*) {
  return true;
}

void readStandardInputAsBytes() {}

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::FILE* openFile(const std::string& utf8Name, const char* mode) {
  return std::fopen(utf8Name.c_str(), mode);
}

std::FILE* openRegularFile(const std::string& utf8Name, std::string* error) {
  // Not waiting to open: a FIFO with no writer would hold the open itself.
  const int fd = open(utf8Name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = fileFailureReason(errno, false);
    return nullptr;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int reason = errno;
    *error = S_ISDIR(status.st_mode)    ? "это папка, а не файл"
             : S_ISFIFO(status.st_mode) ? "это канал (FIFO), а не файл"
             : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "это устройство, а не файл"
             : status.st_mode != 0 ? "это не обычный файл"
                                   : fileFailureReason(reason, false);
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    *error = fileFailureReason(errno, false);
    close(fd);
  }
  return file;
}

bool fileIdentity(const std::string& utf8Name, FileIdentity* identity) {
  struct stat status {};
  if (stat(utf8Name.c_str(), &status) != 0) return false;
  *identity = {static_cast<unsigned long long>(status.st_dev),
               static_cast<unsigned long long>(status.st_ino)};
  return true;
}

namespace {

// Writes all the bytes to fd; 0, or the system's reason why not.
int writeAll(int fd, std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n > 0)
      at += static_cast<std::size_t>(n);
    else if (n == 0 || errno != EINTR)
      return n == 0 ? EIO : errno;
  }
  return 0;
}

}  // namespace

bool replaceFile(const std::string& utf8Name, std::string_view bytes, std::string* error) {
  struct stat old {};
  const bool exists = stat(utf8Name.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    *error = "это папка, а не файл";
    return false;
  }
  if (exists && !S_ISREG(old.st_mode)) {
    // A terminal, a pipe, /dev/null: there is nothing to keep whole, and no
    // folder to write a file beside it in.
    const int fd = open(utf8Name.c_str(), O_WRONLY | O_CLOEXEC);
    int reason = fd < 0 ? errno : writeAll(fd, bytes);
    if (fd >= 0 && close(fd) != 0 && reason == 0) reason = errno;
    if (reason == 0) return true;
    *error = fileFailureReason(reason, true);
    return false;
  }
  // Through a symbolic link, the file it names is the one replaced.
  std::string target = utf8Name;
  if (char* real = exists ? realpath(utf8Name.c_str(), nullptr) : nullptr) {
    target = real;
    std::free(real);
  }
  std::string temporary = target + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    *error = fileFailureReason(errno, true);
    return false;
  }
  // The new file gets the old one's permissions, or a new file's: mkstemp
  // makes it readable by its owner alone.
  mode_t mode = old.st_mode & 07777;
  if (!exists) {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  int reason = fchmod(fd, mode) == 0 ? writeAll(fd, bytes) : errno;
  if (reason == 0 && fsync(fd) != 0) reason = errno;
  if (close(fd) != 0 && reason == 0) reason = errno;
  if (reason == 0 && rename(temporary.c_str(), target.c_str()) == 0) return true;
  *error = fileFailureReason(reason != 0 ? reason : errno, true);
  unlink(temporary.c_str());
  return false;
}
