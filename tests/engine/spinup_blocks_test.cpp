#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine.h"
#include "src/engine/engine_internal.h"

namespace {

// Block sums whose daily means over one-year blocks are mean1 and mean2.
spinup_state measured(double mean1, double mean2, int steady, int supplement, int confirmed) {
  spinup_state sp;
  sp.nblock = 1;
  sp.soilc_sum1 = mean1 * 365;
  sp.soilc_sum2 = mean2 * 365;
  sp.steady = steady;
  sp.supplement = supplement;
  sp.confirmed = confirmed;
  return sp;
}

// Runs blocks of 100 years through their ends, giving each second_sum block
// the next soil carbon rise (kgC m-2 per 100 years) of rises, until the spinup
// stops; returns the phases of the blocks run (0 supplemented, 1 first_sum,
// 2 second_sum), with "|" at each test, and the years run.
struct Sequence {
  std::string phases;
  int years;
};

Sequence run_blocks(const std::vector<double>& rises, int maxspinyears) {
  spinup_state sp;
  sp.nblock = 100;
  Sequence s{"", 0};
  size_t test = 0;
  for (int block = 0; block < 100; ++block) {
    s.phases += std::to_string(static_cast<int>(sp.phase));
    sp.spinyears += sp.nblock;
    if (sp.phase == spinup_phase::second_sum) {
      const double rise = test < rises.size() ? rises[test] : 0.0;
      ++test;
      sp.soilc_sum1 = 10.0 * (365 * 100);
      sp.soilc_sum2 = (10.0 + rise) * (365 * 100);
      s.phases += "|";
    }
    if (spinup_block_end(sp, maxspinyears))
      break;
  }
  s.years = sp.spinyears;
  return s;
}

}  // namespace

TEST(SpinupNblock, WholeMetRecordsUpToACenturyBelowFiftyYears) {
  const struct {
    int metyears;
    int nblock;
  } cases[] = {{1, 100}, {3, 99}, {30, 90}, {49, 98}, {50, 50}, {120, 120}};
  for (const auto& c : cases) EXPECT_EQ(spinup_nblock(c.metyears), c.nblock) << c.metyears;
}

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
    EXPECT_EQ(sp.trend, (sp.soilc_sum2 / 365 - sp.soilc_sum1 / 365) / sp.nblock) << c.name;
  }
  // The boundary cases really meet the tolerance exactly: their daily means
  // differ by 0.0005.
  const spinup_state sp = measured(0.0, 0.0005, 0, 0, 0);
  EXPECT_EQ(sp.soilc_sum2 / 365 - sp.soilc_sum1 / 365, 0.0005);
}

TEST(SpinupSteadyTest, TheTrendIsPerYearOfTheDailyMeansAndTheSumsAreKept) {
  // Blocks of 99 years: the sums cover 365 x 99 days; a rise of the mean by
  // 0.0495 kgC m-2 over 99 years is a trend of 0.0005 per year, no pass;
  // a rise of 0.0490 passes.
  for (const auto& [rise, passes] : {std::pair{0.0495, 0}, std::pair{0.0490, 1}}) {
    spinup_state sp;
    sp.nblock = 99;
    sp.soilc_sum1 = 8.0 * (365 * 99);
    sp.soilc_sum2 = (8.0 + rise) * (365 * 99);
    const spinup_state before = sp;
    spinup_steady_test(sp);
    EXPECT_EQ(sp.steady, passes) << rise;
    EXPECT_EQ(sp.soilc_sum1, before.soilc_sum1);
    EXPECT_EQ(sp.soilc_sum2, before.soilc_sum2);
  }
}

TEST(SpinupBlockEnd, CyclesOfThreeBlocksUntilASteadyStateIsConfirmed) {
  const struct Case {
    const char* name;
    std::vector<double> rises;  // per test, kgC m-2 per 100 years
    int maxspinyears;
    std::string phases;
    int years;
  } cases[] = {
      {"steady stand: set, then confirmed", {0.0, 0.0}, 6000, "012|012|", 600},
      {"steady stand, maximum of 300 years", {0.0}, 300, "012|", 300},
      {"maximum of one year still runs a whole cycle", {1.0}, 1, "012|", 300},
      {"rising stand stops at the first cycle end past the maximum",
       {1.0, 1.0, 1.0},
       500,
       "012|012|",
       600},
      // 0.1 per 100 years is a trend of 0.001 per year: above the tolerance.
      {"a rise after steady starts the search again",
       {0.0, 0.1, 0.0, 0.0},
       6000,
       "012|012|012|012|",
       1200},
      {"a fall after steady leaves it set: the next pass confirms",
       {0.0, -0.1, 0.0},
       6000,
       "012|012|012|",
       900},
  };
  for (const Case& c : cases) {
    const Sequence s = run_blocks(c.rises, c.maxspinyears);
    EXPECT_EQ(s.phases, c.phases) << c.name;
    EXPECT_EQ(s.years, c.years) << c.name;
    EXPECT_EQ(s.years % 300, 0) << c.name;
  }
}
