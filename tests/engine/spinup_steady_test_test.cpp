#include <gtest/gtest.h>

#include "pindor_routines.h"

namespace {

// Block sums whose daily means over one-year blocks are mean1 and mean2.
spinup_state measured(double mean1, double mean2, int steady, int supplement, int confirmed) {
  spinup_state sp;
  sp.nblock = 1;
  sp.soilc_mean1 = mean1 * 365;
  sp.soilc_mean2 = mean2 * 365;
  sp.steady = steady;
  sp.supplement = supplement;
  sp.confirmed = confirmed;
  return sp;
}

}  // namespace

TEST(SpinupSteadyTest, FlagsFollowTheTrendOfTheMeanSoilCarbon) {
  // With one-year blocks the trend is mean2 - mean1 (kgC m-2 yr-1); 0.0005 is
  // the tolerance, and the comparisons are strict.
  const struct Case {
    const char* name;
    double mean1, mean2;
    int steady, supplement, confirmed;              // before the test
    int new_steady, new_supplement, new_confirmed;  // after it
  } cases[] = {
      {"first pass while rising slowly", 10.0, 10.0001, 0, 1, 0, 1, 1, 0},
      {"first pass while falling slowly: no more supplement", 10.0001, 10.0, 0, 1, 0, 1, 0, 0},
      {"level: no rise, so no supplement", 10.0, 10.0, 0, 1, 0, 1, 0, 0},
      {"rising fast: not steady, supplement on", 10.0, 10.5, 0, 0, 0, 0, 1, 0},
      {"falling fast: not steady, supplement off", 10.5, 10.0, 0, 1, 0, 0, 0, 0},
      {"a trend of exactly 0.0005 does not pass", 0.0, 0.0005, 0, 0, 0, 0, 1, 0},
      {"nor does exactly -0.0005", 0.0005, 0.0, 0, 1, 0, 0, 0, 0},
      {"second pass confirms", 10.0, 10.0001, 1, 0, 0, 1, 0, 1},
      {"steady, then falling fast: not confirmed, steady kept", 10.5, 10.0, 1, 0, 0, 1, 0, 0},
      {"steady, then rising fast: search starts again", 10.0, 10.5, 1, 0, 0, 0, 1, 0},
      {"steady, then exactly 0.0005: not confirmed, steady kept", 0.0, 0.0005, 1, 0, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    spinup_state sp = measured(c.mean1, c.mean2, c.steady, c.supplement, c.confirmed);
    EXPECT_EQ(spinup_steady_test(sp), 0) << c.name;
    EXPECT_EQ(sp.steady, c.new_steady) << c.name;
    EXPECT_EQ(sp.supplement, c.new_supplement) << c.name;
    EXPECT_EQ(sp.confirmed, c.new_confirmed) << c.name;
  }
  // The boundary cases really meet the tolerance exactly.
  spinup_state sp = measured(0.0, 0.0005, 0, 0, 0);
  spinup_steady_test(sp);
  EXPECT_EQ(sp.soilc_mean2 - sp.soilc_mean1, 0.0005);
}

TEST(SpinupSteadyTest, SumsBecomeDailyMeansAndTheTrendIsPerYear) {
  // Blocks of 99 years: the sums cover 365 x 99 days; a rise of the mean by
  // 0.0495 kgC m-2 over 99 years is a trend of 0.0005 per year, no pass;
  // a rise of 0.0490 passes.
  for (const auto& [rise, passes] : {std::pair{0.0495, 0}, std::pair{0.0490, 1}}) {
    spinup_state sp;
    sp.nblock = 99;
    sp.soilc_mean1 = 8.0 * (365 * 99);
    sp.soilc_mean2 = (8.0 + rise) * (365 * 99);
    spinup_steady_test(sp);
    EXPECT_EQ(sp.soilc_mean1, 8.0);
    EXPECT_NEAR(sp.soilc_mean2, 8.0 + rise, 1e-12);
    EXPECT_EQ(sp.steady, passes) << rise;
  }
}
