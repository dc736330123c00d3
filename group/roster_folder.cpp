// A roster names its students' files, relative or absolute: unless the
// teacher allows it, each must lie inside the roster's folder, links
// resolved, so that a line such as /etc/passwd or ../../secret is not read
// (as root, by anyone who can write a roster).
#include <filesystem>
#include <system_error>

#include "group.h"
#include "text.h"

std::string outsideRosterFolder(const std::string& rosterPath, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code failed;
  if (!fs::exists(fs::u8path(path), failed)) return "";
  fs::path folder = fs::u8path(rosterPath).parent_path();
  if (folder.empty()) folder = ".";
  const fs::path root = fs::canonical(folder, failed);
  if (failed) return "";
  const fs::path file = fs::canonical(fs::u8path(path), failed);
  if (failed) return "";
  const fs::path inside = file.lexically_relative(root);
  if (!inside.empty() && *inside.begin() != "..") return "";
  return "файл " + printableText(path) +
         " лежит вне папки списка (--allow-outside разрешает такие файлы)";
}
