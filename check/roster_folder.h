// Whether a roster's file lies inside the roster's folder.
#pragma once

#include <string>

// "" when the file at `path` lies inside the folder of the roster at
// `rosterPath` once links are resolved (or does not exist, which is said
// elsewhere); else why it is refused, in a student's error's words.
std::string outsideRosterFolder(const std::string& rosterPath, const std::string& path);
