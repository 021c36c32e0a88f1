/*
 * Checks the spinup block length: short met records repeat whole within 100 years, as 30 becomes
 * 90.
 */
#include <gtest/gtest.h>

#include "pindor_routines.h"

TEST(SpinupNblock, WholeMetRecordsUpToACenturyBelowFiftyYears) {
  const struct {
    int metyears;
    int nblock;
  } cases[] = {{1, 100}, {3, 99}, {30, 90}, {49, 98}, {50, 50}, {120, 120}};
  for (const auto& c : cases) EXPECT_EQ(spinup_nblock(c.metyears), c.nblock) << c.metyears;
}
