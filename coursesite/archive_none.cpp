// The Windows build has no libarchive (no build of it for the cross
// compiler): it reads downloads that are folders, and says so of a zip.
#include "download.h"

bool archivesReadable() {
  return false;
}

bool readAssignmentArchive(std::string_view, Assignment* assignment, std::string* error) {
  *assignment = Assignment{};
  *error = "эта сборка не читает zip-архивы: распакуйте архив и укажите его папку";
  return false;
}

bool readAssignmentArchiveFile(const std::string& path, Assignment* assignment,
                               std::string* error) {
  return readAssignmentArchive(path, assignment, error);
}
