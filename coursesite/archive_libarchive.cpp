// A zip of an assignment read with libarchive, in memory: nothing of it is
// written to a disk. Names come as the archive has them: UTF-8 where the
// archiver marks them so, else the bytes, which Windows archivers write in
// the console's code page (866 for Russian).
#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <memory>

#include "download.h"
#include "text.h"

namespace {

// libarchive converts names marked UTF-8 to the thread's locale: a UTF-8 one
// keeps them as they are, and leaves unmarked names' bytes alone.
class Utf8Locale {
 public:
  // Takes the first of these locales the system has. With none of them the thread's locale stays
  // as it is, and entryName() works with whatever names libarchive can still give.
  Utf8Locale() {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      locale_ = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
      if (locale_ != static_cast<locale_t>(0)) break;
    }
    if (locale_ != static_cast<locale_t>(0)) previous_ = uselocale(locale_);
  }
  // The old locale goes back before the new one is freed, since a locale must not be freed while
  // the thread uses it.
  ~Utf8Locale() {
    if (locale_ == static_cast<locale_t>(0)) return;
    uselocale(previous_);
    freelocale(locale_);
  }
  // A copy would restore and free the same locale twice.
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  locale_t locale_ = static_cast<locale_t>(0);
  locale_t previous_ = static_cast<locale_t>(0);
};

// Lets unique_ptr free the reader on every way out; archive_read_free also closes an archive that
// is open.
struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};

// The plain name is null when it cannot be given in the current locale, so the UTF-8 form is asked
// next. With neither, the result is empty and readEntries() refuses the archive.
std::string entryName(archive_entry* entry) {
  const char* raw = archive_entry_pathname(entry);
  if (raw == nullptr) raw = archive_entry_pathname_utf8(entry);
  if (raw == nullptr) return std::string();
  const std::string bytes(raw);
  // Code page 866 is tried only for bytes that are not valid UTF-8; plain ASCII names are valid
  // and pass unchanged.
  return isValidUtf8(bytes) ? bytes : cp866ToUtf8(bytes);
}

// Puts each entry through the same steps: count, name, path, type, and only then its data. The
// first failure ends the reading, and *assignment is filled only after the last entry.
bool readEntries(archive* a, Assignment* assignment, std::string* error) {
  DownloadBuilder builder;
  archive_entry* entry = nullptr;
  for (;;) {
    const int read = archive_read_next_header(a, &entry);
    if (read == ARCHIVE_EOF) break;
    // libarchive's codes fall as the trouble grows: a warning still leaves a usable entry,
    // anything below it does not.
    if (read < ARCHIVE_WARN) {
      *error = "архив повреждён или это не zip-архив";
      return false;
    }
    // Counted before all else, so folders and files that are not wanted use up the limit too.
    if (!builder.countEntry(error)) return false;
    const std::string name = entryName(entry);
    if (name.empty()) {
      *error = "в архиве запись без имени";
      return false;
    }
    if (!DownloadBuilder::safePath(name, error)) return false;
    const auto type = archive_entry_filetype(entry);
    if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr ||
        type == AE_IFLNK) {
      *error = "«" + printableText(name) + "» — ссылка, а ссылок в выгрузке задания не бывает";
      return false;
    }
    if (type != AE_IFDIR && type != AE_IFREG) {
      *error = "«" + printableText(name) + "» — не файл и не папка";
      return false;
    }
    // Comes before the test for wanted files, because this is how unwanted files and empty folders
    // reach the student's record.
    builder.noteEntry(name, type == AE_IFDIR);
    if (type == AE_IFDIR || !builder.wants(name)) continue;  // its data skipped, not unpacked
    const std::string tooLarge = "«" + printableText(name) + "» распаковывается больше чем в " +
                                 std::to_string(kMaxSubmittedFileBytes >> 20) +
                                 " МиБ: архив не читается дальше (zip-бомба?)";
    // The declared size lets a large file be refused before any of it is unpacked. A zip may leave
    // the size out or state it wrongly, so the loop below counts the real bytes as well.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0 &&
        static_cast<std::uint64_t>(archive_entry_size(entry)) > kMaxSubmittedFileBytes) {
      *error = tooLarge;
      return false;
    }
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
      // Zero is the end of this entry's data, a negative value an error.
      const la_ssize_t got = archive_read_data(a, buffer, sizeof buffer);
      if (got == 0) break;
      if (got < 0) {
        *error = "«" + printableText(name) +
                 "» в архиве не распаковывается (повреждён или "
                 "зашифрован)";
        return false;
      }
      // Checked before the append, so bytes never holds more than the limit.
      if (bytes.size() + static_cast<std::size_t>(got) > kMaxSubmittedFileBytes) {
        *error = tooLarge;
        return false;
      }
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    if (!builder.add(name, std::move(bytes), error)) return false;
  }
  *assignment = builder.finish();
  return true;
}

// Reads an archive that `open` opens on a new reader.
template <typename Open>
bool readArchive(Open open, Assignment* assignment, std::string* error) {
  *assignment = Assignment{};
  // Declared before the reader and so destroyed after it: the locale is in force for every name
  // libarchive converts.
  const Utf8Locale utf8;
  std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
  // Zip is the only format switched on, so an archive of another kind fails on opening or at its
  // first header.
  if (a == nullptr || archive_read_support_format_zip(a.get()) != ARCHIVE_OK) {
    *error = "не хватает памяти на чтение архива";
    return false;
  }
  if (open(a.get()) != ARCHIVE_OK) {
    *error = "не zip-архив или архив повреждён";
    return false;
  }
  return readEntries(a.get(), assignment, error);
}

}  // namespace

bool archivesReadable() {
  return true;
}

// libarchive reads straight from the caller's bytes without copying them; they must stay in place
// until the call returns.
bool readAssignmentArchive(std::string_view bytes, Assignment* assignment, std::string* error) {
  return readArchive(
      [bytes](archive* a) { return archive_read_open_memory(a, bytes.data(), bytes.size()); },
      assignment, error);
}

// The file is read in blocks of 64 KiB, not loaded whole.
bool readAssignmentArchiveFile(const std::string& path, Assignment* assignment,
                               std::string* error) {
  return readArchive(
      [&path](archive* a) { return archive_read_open_filename(a, path.c_str(), 1 << 16); },
      assignment, error);
}
