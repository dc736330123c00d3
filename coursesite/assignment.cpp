// A downloaded assignment: the students' folders, by the site's names, and
// what of each answer is checked.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "download.h"
#include "text.h"

namespace {

// Where a folder's name says it is a submission of the site: the name and
// the participant number stand before this, the kind of answer after it.
constexpr std::string_view kSubmissionMark = "_assignsubmission_";

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The endings must be given in lower case, as only the name is lowered: LAB.CPP matches ".cpp".
// The name must be longer than the ending, so a file called just ".c" is no program.
bool endsWith(const std::string& name, std::initializer_list<const char*> endings) {
  const std::string lower = lowerAscii(name);
  for (const char* ending : endings) {
    const std::size_t n = std::strlen(ending);
    if (lower.size() > n && lower.compare(lower.size() - n, n, ending) == 0) return true;
  }
  return false;
}

// Splits at both kinds of slash and drops empty parts and ".": a//./b\c gives a, b, c. The part
// ".." is kept, since safePath() has to see it.
std::vector<std::string> pathParts(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : path) {
    if (c == '/' || c == '\\') {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty() && part != ".") parts.push_back(part);
  return parts;
}

// A folder's (or a flat file's) name as the site writes it: "Name_12345_
// assignsubmission_file_" and then, for a flat file, the file's name.
struct SiteName {
  std::string name, participant, rest;
};
// For Name_12345_assignsubmission_file_my_lab.c it gives the name "Name", the participant 12345
// and the rest my_lab.c. Fills *out only when it returns true.
bool siteName(const std::string& part, SiteName* out) {
  const std::size_t mark = part.find(kSubmissionMark);
  if (mark == std::string::npos) return false;
  // Searches backwards from the mark, so a name may have underscores of its own. A mark at the
  // very start would make mark - 1 wrap around; searching at 0 finds the mark's own underscore,
  // which the next line refuses.
  const std::size_t underscore = part.rfind('_', mark == 0 ? 0 : mark - 1);
  if (underscore == std::string::npos || underscore == 0) return false;
  const std::string number = part.substr(underscore + 1, mark - underscore - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
  out->name = part.substr(0, underscore);
  out->participant = number;
  // The first underscore after the mark ends the kind of answer; further ones belong to the file's
  // name. A folder's name has nothing after it and leaves rest empty.
  const std::size_t kindEnd = part.find('_', mark + kSubmissionMark.size());
  out->rest = kindEnd == std::string::npos ? std::string() : part.substr(kindEnd + 1);
  return true;
}

// What archivers and file managers add beside a download's folders: macOS's
// resource forks, hidden files.
bool systemsOwn(const std::string& part) {
  // The part must not be empty, as front() needs a character; pathParts() never gives an empty
  // one.
  return part == "__MACOSX" || part.front() == '.';
}

}  // namespace

// This list and the three below decide what wants() keeps, and three of them what chooseAnswer()
// looks for. No ending stands in two lists, so a file has one kind at most.
bool isProgramName(const std::string& name) {
  return endsWith(name, {".c", ".cpp", ".cc", ".cxx"});
}
// Headers are kept with the student's files but are never chosen as the answer.
bool isHeaderName(const std::string& name) {
  return endsWith(name, {".h", ".hpp"});
}
bool isOutputName(const std::string& name) {
  return endsWith(name, {".txt", ".out", ".dat", ".log"});
}
bool isOnlineTextName(const std::string& name) {
  return endsWith(name, {".html", ".htm"});
}

// Call it once for each entry, before anything is done with it; exactly kMaxDownloadEntries of
// them still pass.
bool DownloadBuilder::countEntry(std::string* error) {
  if (++entries_ <= kMaxDownloadEntries) return true;
  *error = "в выгрузке больше " + std::to_string(kMaxDownloadEntries) +
           " файлов и папок: это не выгрузка одного задания";
  return false;
}

bool DownloadBuilder::safePath(const std::string& path, std::string* error) {
  const std::string shown = "«" + printableText(path) + "»";
  for (const char c : path) {
    // Without the cast, where char is signed, the bytes of a Cyrillic name in UTF-8 would be
    // negative and count as control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      *error = "в имени " + shown + " управляющие символы";
      return false;
    }
  }
  // A Windows drive such as C: is refused on every platform, even without a slash after it.
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (path.empty() || path[0] == '/' || path[0] == '\\' || drive) {
    *error = shown + " — абсолютный путь";
    return false;
  }
  for (const std::string& part : pathParts(path)) {
    // Only a whole part counts, so a..b.c is an ordinary name.
    if (part == "..") {
      *error = shown + " выходит за папку выгрузки (..)";
      return false;
    }
  }
  return true;
}

bool DownloadBuilder::wants(const std::string& path) const {
  const std::vector<std::string> parts = pathParts(path);
  if (parts.empty() || systemsOwn(parts[0])) return false;
  SiteName site;
  // A file at the top belongs to a student only if the site's mark is in its own name; a plain
  // grades.txt there does not.
  if (parts.size() == 1 && !siteName(parts[0], &site)) return false;  // beside the folders
  const std::string& file = parts.back();
  return isProgramName(file) || isHeaderName(file) || isOutputName(file) || isOnlineTextName(file);
}

// The limit is on the sum over all students. A file that belongs to no student is dropped without
// an error, though its size has been counted by then.
bool DownloadBuilder::add(const std::string& path, std::string bytes, std::string* error) {
  kept_ += bytes.size();
  if (kept_ > kMaxKeptBytes) {
    *error = "файлы ответов в выгрузке вместе больше " + std::to_string(kMaxKeptBytes >> 20) +
             " МиБ: это не выгрузка одного задания";
    return false;
  }
  std::string file;
  Submission* student = studentAt(path, &file, false);
  if (student != nullptr && !file.empty()) student->files.push_back({file, std::move(bytes)});
  return true;
}

// Finds the student a path belongs to, or adds one, and puts the path below the student's folder
// into *file. For export/Name_12345_assignsubmission_file_/src/lab.c that is src/lab.c. It returns
// nullptr for system entries and for a plain file at the top.
Submission* DownloadBuilder::studentAt(const std::string& path, std::string* file, bool folder) {
  const std::vector<std::string> parts = pathParts(path);
  if (parts.empty() || systemsOwn(parts[0])) return nullptr;
  // The student's folder is the first part the site named; where none is,
  // the first folder, named after the student.
  std::size_t at = 0;
  SiteName site;
  while (at < parts.size() && !siteName(parts[at], &site)) ++at;
  Submission student;
  file->clear();
  if (at < parts.size()) {
    student.name = site.name;
    student.participant = site.participant;
    student.folder = parts[at];
    for (std::size_t i = at + 1; i < parts.size(); ++i)
      *file += (file->empty() ? "" : "/") + parts[i];
    if (at + 1 == parts.size()) *file = site.rest;  // a flat file: the name after the mark
  } else if (parts.size() >= 2 || folder) {
    // Without the site's mark there is no participant number: in Group/lab1/a.c the student is
    // Group and the file lab1/a.c.
    student.name = student.folder = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) *file += (file->empty() ? "" : "/") + parts[i];
  } else {
    return nullptr;  // a file beside the students' folders
  }
  // The kind of answer is not in the key, so a student's file folder and online text folder come
  // together in one submission.
  const std::string key = comparableName(student.name) + "\n" + student.participant;
  // An existing student is returned as it stands, so its folder stays the one seen first.
  return &students_.try_emplace(key, std::move(student)).first->second;
}

// Calling studentAt() already adds the student, so one whose folder is empty still appears in the
// assignment. Beyond that, only files that wants() turns down are written here; wanted ones come
// through add().
void DownloadBuilder::noteEntry(const std::string& path, bool folder) {
  std::string file;
  Submission* student = studentAt(path, &file, folder);
  if (student != nullptr && !folder && !file.empty() && !wants(path) &&
      student->otherFiles.size() < kMaxOtherFiles)
    student->otherFiles.push_back(file);
}

// Call it once, after the last entry: the submissions are moved out of the builder.
Assignment DownloadBuilder::finish() {
  Assignment assignment;
  for (auto& [key, student] : students_) {
    // Archives and folders list files in no fixed order; sorting makes the first output file the
    // same each time.
    std::sort(student.files.begin(), student.files.end(),
              [](const SubmittedFile& a, const SubmittedFile& b) { return a.name < b.name; });
    assignment.submissions.push_back(std::move(student));
  }
  return assignment;
}

// A folder is walked here and anything else goes to the archive reader; both fill a
// DownloadBuilder, so the same rules decide what is kept.
bool readAssignment(const std::string& path, Assignment* assignment, std::string* error) {
  namespace fs = std::filesystem;
  *assignment = Assignment{};
  std::error_code failure;
  const fs::path root = fs::u8path(path);
  // The second test follows a link, so the folder given may itself be one; links found inside it
  // are not followed.
  if (!fs::is_directory(fs::symlink_status(root, failure)) && !fs::is_directory(root, failure)) {
    std::string reason;
    // Opened only to learn whether it is a regular file that can be read, and why not; the archive
    // reader opens the path again itself.
    std::FILE* file = openRegularFile(path, &reason);
    if (file == nullptr) {
      *error = "не удаётся открыть: " + reason;
      return false;
    }
    std::fclose(file);
    return readAssignmentArchiveFile(path, assignment, error);
  }
  DownloadBuilder builder;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, failure), end;
  for (; !failure && it != end; it.increment(failure)) {
    if (!builder.countEntry(error)) return false;
    const fs::file_status status = it->symlink_status(failure);
    // The path below the root, in UTF-8 with forward slashes, so that the builder sees the names
    // in the form an archive gives them.
    const std::u8string relative = fs::relative(it->path(), root, failure).generic_u8string();
    const std::string name(relative.begin(), relative.end());
    if (failure) break;
    builder.noteEntry(name, fs::is_directory(status));
    // Links are not followed and other special files not opened.
    if (!fs::is_regular_file(status) || !builder.wants(name)) continue;
    if (it->file_size(failure) > kMaxSubmittedFileBytes) {
      *error = "файл «" + printableText(name) + "» больше " +
               std::to_string(kMaxSubmittedFileBytes >> 20) + " МиБ";
      return false;
    }
    std::ifstream in(it->path(), std::ios::binary);
    // One byte more than the limit, so that a file which grew after its size was asked shows
    // itself by filling the extra byte.
    std::string bytes(kMaxSubmittedFileBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A shorter file ends the read early; gcount() tells how many bytes are really its own.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxSubmittedFileBytes) continue;  // grew while read
    if (!builder.add(name, std::move(bytes), error)) return false;
  }
  // An error during the walk ends the loop and fails the whole reading: a part of the students is
  // not passed off as all of them.
  if (failure) {
    *error = "папка не читается: " + fileFailureReason(failure.value(), false);
    return false;
  }
  *assignment = builder.finish();
  return true;
}
