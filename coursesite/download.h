// What reading a folder and reading a zip share: each entry's name checked,
// the files of students' answers kept, within the download's bounds.
#pragma once

#include <map>
#include <string>

#include "coursesite.h"

class DownloadBuilder {
 public:
  // Counts one more entry of the download; false past kMaxDownloadEntries.
  bool countEntry(std::string* error);
  // Whether a path (UTF-8, '/' or '\' between folders) may stand in a
  // download: no "..", not absolute, no control characters.
  static bool safePath(const std::string& path, std::string* error);
  // Whether the file's bytes are wanted: a file of a kind an answer uses, in
  // a student's folder.
  bool wants(const std::string& path) const;
  // Keeps a wanted file; false past the bounds.
  bool add(const std::string& path, std::string bytes, std::string* error);
  // Notes an entry that is not kept: its student has handed in something.
  void noteEntry(const std::string& path, bool folder);
  Assignment finish();

 private:
  // The student an entry belongs to, made where new, and the entry's path
  // inside their folder; nullptr for an entry beside the students' folders.
  Submission* studentAt(const std::string& path, std::string* file, bool folder);
  std::size_t entries_ = 0;
  std::uint64_t kept_ = 0;
  std::map<std::string, Submission> students_;  // by the student's key
};

// Reads a zip file (where archivesReadable()).
bool readAssignmentArchiveFile(const std::string& path, Assignment* assignment, std::string* error);

// The kinds of files a download's answer is made of, by name.
bool isProgramName(const std::string& name);
bool isHeaderName(const std::string& name);
bool isOutputName(const std::string& name);
bool isOnlineTextName(const std::string& name);
