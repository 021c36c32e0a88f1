// The default number of workers from the affinity mask, the cgroup's quota
// and SLURM_CPUS_PER_TASK: the least of those known.
#include <gtest/gtest.h>

#include "pindor.h"

TEST(Workers, TheLeastOfTheKnownLimits) {
  struct Case {
    unsigned affinity, quota;
    const char* slurm;
    unsigned want;
  };
  const Case cases[] = {
      {15, 0, nullptr, 15}, {2, 0, nullptr, 2}, {15, 4, nullptr, 4}, {2, 4, nullptr, 2},
      {15, 0, "3", 3},      {15, 4, "8", 4},    {15, 0, "", 15},     {15, 0, "two", 15},
      {15, 0, "0", 15},     {15, 0, "2x", 15},  {0, 3, nullptr, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pindor::workers_of(c.affinity, c.quota, c.slurm), c.want)
        << c.affinity << " " << c.quota << " " << (c.slurm ? c.slurm : "(unset)");
  EXPECT_GE(pindor::workers_of(0, 0, nullptr), 1U);  // the hardware's, at least 1
}

TEST(Workers, CpuMaxLinesRoundUp) {
  struct Case {
    const char* line;
    unsigned want;
  };
  const Case cases[] = {
      {"max 100000\n", 0},   {"200000 100000\n", 2}, {"150000 100000", 2},
      {"50000 100000\n", 1}, {"-1 100000", 0},       {"", 0},
      {"100000", 0},         {"x 100000", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(pindor::cpus_of_quota(c.line), c.want) << c.line;
}
