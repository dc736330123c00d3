// A run's control group: where our own group lies in the unified hierarchy
// (version 2), read from the kernel's lists, and, where the test is told that
// it sees only a unified hierarchy without the memory and pids controllers
// (run_group_unified_test.sh mounts one in a mount namespace of its own), no
// group, the reason, and nothing left in the hierarchy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runner_internal.h"

namespace {

TEST(UnifiedMounts, OurGroupInEachMountThatShowsIt) {
  struct Case {
    const char* what;
    const char* cgroups;
    const char* mountinfo;
    std::vector<UnifiedMount> places;
  };
  const char* kPure = "30 23 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw\n";
  const Case cases[] = {
      {"unified only, optional fields before the type",
       "0::/user.slice/app.scope\n",
       kPure,
       {{"/sys/fs/cgroup", "/sys/fs/cgroup/user.slice/app.scope"}}},
      {"hybrid: version 1's lines and mounts passed over, the root group",
       "4:memory:/a\n1:name=systemd:/a\n0::/\n",
       "40 30 0:33 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
       "41 30 0:42 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n",
       {{"/sys/fs/cgroup/unified", "/sys/fs/cgroup/unified"}}},
      {"every mount in order, one hidden under another too",
       "0::/a\n",
       "66 56 0:42 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"
       "72 56 0:42 / /sys/fs/cgroup rw - cgroup2 none rw\n",
       {{"/sys/fs/cgroup/unified", "/sys/fs/cgroup/unified/a"},
        {"/sys/fs/cgroup", "/sys/fs/cgroup/a"}}},
      {"escaped mount point",
       "0::/a b\n",
       "30 23 0:26 / /mnt/my\\040groups rw - cgroup2 cgroup2 rw\n",
       {{"/mnt/my groups", "/mnt/my groups/a b"}}},
      {"a mount of a subtree that holds the group",
       "0::/user.slice/a\n",
       "30 23 0:26 /user.slice /mnt/c rw - cgroup2 cgroup2 rw\n",
       {{"/mnt/c", "/mnt/c/a"}}},
      {"a mount of a subtree that is the group",
       "0::/user.slice\n",
       "30 23 0:26 /user.slice /mnt/c rw - cgroup2 cgroup2 rw\n",
       {{"/mnt/c", "/mnt/c"}}},
      {"a subtree whose name only begins the same",
       "0::/user.slice/a\n",
       "30 23 0:26 /user /mnt/c rw - cgroup2 cgroup2 rw\n",
       {}},
      {"a mount at the root of the file system",
       "0::/a\n",
       "30 23 0:26 / / rw - cgroup2 cgroup2 rw\n",
       {{"/", "/a"}}},
      {"a group outside our cgroup namespace's view", "0::/../../other\n", kPure, {}},
      {"no unified line (version 1 only)", "4:memory:/a\n", kPure, {}},
      {"no unified mount",
       "0::/a\n",
       "40 30 0:33 / /sys/fs/cgroup/memory rw - cgroup cgroup rw\n",
       {}},
      {"a cut line", "0::/a\n", "30 23 0:26 / /sys/fs/cgroup rw\n", {}},
  };
  for (const Case& c : cases) {
    const std::vector<UnifiedMount> got = unifiedMounts(c.cgroups, c.mountinfo);
    ASSERT_EQ(got.size(), c.places.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].mount, c.places[i].mount) << c.what;
      EXPECT_EQ(got[i].group, c.places[i].group) << c.what;
    }
  }
}

// The folders in `folder` whose names begin as the runs' groups' do.
std::vector<std::string> runGroupsIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind("serieslab-", 0) == 0)
      names.push_back(entry.path().string());
  return names;
}

TEST(RunGroup, UnifiedWithoutTheControllersNoGroupItsReasonAndNothingLeft) {
  // Our own group's folder, where the test script made the hierarchy so.
  const char* own = std::getenv("SERIESLAB_TEST_UNIFIED_GROUP");
  if (own == nullptr) GTEST_SKIP() << "needs run_group_unified_test.sh's mount namespace";
  const std::string subtree = readGroupFile(std::string(own) + "/cgroup.subtree_control");
  {
    RunGroup group(64u << 20, 16);
    EXPECT_FALSE(group.made());
    EXPECT_EQ(group.reason(),
              "нет контроллеров memory и pids в группе процессов (cgroup v2) " + std::string(own));
    EXPECT_LT(group.peakMebibytes(), 0);
    EXPECT_FALSE(group.memoryLimitReached());
    EXPECT_TRUE(runGroupsIn(own).empty());
  }
  // Neither a second group nor the first's end changes the hierarchy.
  RunGroup again(64u << 20, 16);
  EXPECT_FALSE(again.made());
  EXPECT_EQ(readGroupFile(std::string(own) + "/cgroup.subtree_control"), subtree);
  EXPECT_TRUE(runGroupsIn(own).empty());
  EXPECT_EQ(readGroupFile("/proc/self/cgroup").find("serieslab-"), std::string::npos)
      << "moved into a group of its own";
}

}  // namespace
