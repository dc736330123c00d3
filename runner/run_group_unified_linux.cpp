// A run's control group in the unified hierarchy (version 2): under our own
// group, where it can hold groups with the memory and pids controllers. The
// kernel lets a group hand controllers to its children only while it holds
// no process itself (the root group excepted), so where our own group holds
// only us, we move into a group of our own beside the runs' first.
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "runner_internal.h"

namespace {

// A field of /proc/self/mountinfo with its escapes ("\040" a space) undone.
std::string unescaped(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
      text += static_cast<char>(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// Whether `path` is `root` or lies under it, and the rest after it.
bool under(const std::string& path, const std::string& root, std::string* rest) {
  if (root == "/") {
    *rest = path == "/" ? "" : path;
    return true;
  }
  if (path.compare(0, root.size(), root) != 0) return false;
  if (path.size() != root.size() && path[root.size()] != '/') return false;
  *rest = path.substr(root.size());
  return true;
}

// Our own group in the unified hierarchy, and what the runs' groups are
// made under: found once for the check.
struct Parent {
  std::string own;      // our own group's folder
  std::string folder;   // where the runs' groups are made; "" where nowhere
  std::string reason;   // why nowhere; "" where the hierarchy is not mounted
  std::string leaf;     // the group of our own we moved into, if we did
  std::string enabled;  // the controllers we enabled in own's subtree ("-memory -pids"), if any
};

Parent& parent() {
  static Parent* found = new Parent;  // never destroyed: the end of the check uses it
  return *found;
}

// Our own group's folder in a mounted unified hierarchy, "" where none.
std::string ownUnifiedGroup() {
  for (const UnifiedMount& place :
       unifiedMounts(readGroupFile("/proc/self/cgroup"), readGroupFile("/proc/self/mountinfo"))) {
    struct statfs system {};
    // The file system itself says what it is: a folder of that name over
    // another hierarchy, or a mount hidden under a later one, is not it.
    if (statfs(place.mount.c_str(), &system) != 0 || system.f_type != CGROUP2_SUPER_MAGIC) continue;
    if (access((place.group + "/cgroup.procs").c_str(), F_OK) == 0) return place.group;
  }
  return "";
}

bool holds(const std::string& list, const std::string& controller) {
  std::istringstream words(list);
  for (std::string word; words >> word;)
    if (word == controller) return true;
  return false;
}

// Whether our own group holds no process but us.
bool onlyUs(const std::string& own) {
  std::istringstream procs(readGroupFile(own + "/cgroup.procs"));
  bool us = false;
  for (pid_t pid = 0; procs >> pid;) {
    if (pid != getpid()) return false;
    us = true;
  }
  return us;
}

std::string failure(const std::string& what, const std::string& where) {
  return "не удаётся " + what + " (cgroup v2) " + where + ": " + std::strerror(errno);
}

// Finds where the runs' groups go: our own group when it hands them the
// controllers (they are on, or the kernel lets us turn them on), else a
// group of our own beside them where our own group holds only us.
void findParent(Parent& found) {
  found.own = ownUnifiedGroup();
  if (found.own.empty()) return;
  const std::string& own = found.own;
  const std::string available = readGroupFile(own + "/cgroup.controllers");
  if (!holds(available, "memory") || !holds(available, "pids")) {
    found.reason = "нет контроллеров memory и pids в группе процессов (cgroup v2) " + own;
    return;
  }
  const std::string subtree = readGroupFile(own + "/cgroup.subtree_control");
  std::string wanted, undo;
  for (const char* controller : {"memory", "pids"}) {
    if (holds(subtree, controller)) continue;
    wanted += std::string(wanted.empty() ? "" : " ") + "+" + controller;
    undo += std::string(undo.empty() ? "" : " ") + "-" + controller;
  }
  if (wanted.empty() || writeGroupFile(own + "/cgroup.subtree_control", wanted)) {
    found.folder = own;
    return;
  }
  if (errno != EBUSY) {
    found.reason = failure("включить контроллеры memory и pids в группе процессов", own);
    return;
  }
  // The group holds processes: only where they are ours alone may we leave.
  if (!onlyUs(own)) {
    found.reason =
        "в группе процессов (cgroup v2) " + own + " есть и другие процессы: в ней групп не создать";
    return;
  }
  const std::string leaf = own + "/serieslab-" + std::to_string(getpid());
  if (mkdir(leaf.c_str(), 0755) != 0) {
    found.reason = failure("создать свою группу процессов", leaf);
    return;
  }
  if (!writeGroupFile(leaf + "/cgroup.procs", "0")) {
    found.reason = failure("перейти в свою группу процессов", leaf);
    rmdir(leaf.c_str());
    return;
  }
  found.leaf = leaf;
  if (!writeGroupFile(own + "/cgroup.subtree_control", wanted)) {
    found.reason = failure("включить контроллеры memory и pids в группе процессов", own);
    restoreOwnControlGroup();
    return;
  }
  found.enabled = undo;
  found.folder = own;
  std::atexit(restoreOwnControlGroup);
}

}  // namespace

std::vector<UnifiedMount> unifiedMounts(const std::string& cgroups, const std::string& mountinfo) {
  std::string path;
  std::istringstream lines(cgroups);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("0::", 0) == 0) path = line.substr(3);
  // A group outside our cgroup namespace's view ("/../..") is in no mount of it.
  if (path.empty() || path[0] != '/' || path.find("/..") != std::string::npos) return {};
  std::vector<UnifiedMount> places;
  std::istringstream mounts(mountinfo);
  for (std::string line; std::getline(mounts, line);) {
    // "id parent major:minor root mount options [optional...] - type source ..."
    std::istringstream fields(line);
    std::string id, parentId, device, root, mount, field;
    fields >> id >> parentId >> device >> root >> mount;
    while (fields >> field && field != "-") {
    }
    std::string type;
    if (field != "-" || !(fields >> type) || type != "cgroup2") continue;
    std::string rest;
    if (!under(path, unescaped(root), &rest)) continue;
    mount = unescaped(mount);
    places.push_back({mount, (mount == "/" && !rest.empty() ? "" : mount) + rest});
  }
  return places;
}

void restoreOwnControlGroup() {
  Parent& found = parent();
  if (found.leaf.empty()) return;
  if (!found.enabled.empty()) writeGroupFile(found.own + "/cgroup.subtree_control", found.enabled);
  found.enabled.clear();
  // Back into our own group, so that ours can go.
  if (writeGroupFile(found.own + "/cgroup.procs", "0")) rmdir(found.leaf.c_str());
  found.leaf.clear();
  found.folder.clear();
}

bool RunGroup::makeUnified(const std::string& name, std::size_t memoryBytes, int processes,
                           std::string* why) {
  static std::once_flag once;
  std::call_once(once, [] { findParent(parent()); });
  const Parent& found = parent();
  if (found.folder.empty()) {
    *why = found.reason;
    return false;
  }
  const std::string folder = found.folder + name;
  if (mkdir(folder.c_str(), 0700) != 0) {
    *why = failure("создать группу процессов", folder);
    return false;
  }
  unified_ = true;
  memory_ = folder;
  // Swap counted as memory: none where the kernel accounts for it.
  const bool limited = writeGroupFile(folder + "/memory.max", std::to_string(memoryBytes)) &&
                       (access((folder + "/memory.swap.max").c_str(), F_OK) != 0 ||
                        writeGroupFile(folder + "/memory.swap.max", "0")) &&
                       writeGroupFile(folder + "/pids.max", std::to_string(processes));
  if (!limited) {
    *why = failure("задать пределы группы процессов", folder);
    remove();
    return false;
  }
  memoryProcs_ = folder + "/cgroup.procs";
  if (access((folder + "/cgroup.kill").c_str(), F_OK) == 0) kill_ = folder + "/cgroup.kill";
  return true;
}
