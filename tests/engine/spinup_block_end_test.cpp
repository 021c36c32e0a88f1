#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pindor_routines.h"

namespace {

// Runs blocks of 100 years through their ends, giving each phase-2 block the
// next soil carbon rise (kgC m-2 per 100 years) of rises, until the spinup
// stops; returns the phases of the blocks run, with "|" at each test, and the
// years run.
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
    s.phases += std::to_string(sp.phase);
    sp.spinyears += sp.nblock;
    if (sp.phase == 2) {
      const double rise = test < rises.size() ? rises[test] : 0.0;
      ++test;
      sp.soilc_mean1 = 10.0 * (365 * 100);
      sp.soilc_mean2 = (10.0 + rise) * (365 * 100);
      s.phases += "|";
    }
    if (spinup_block_end(sp, maxspinyears))
      break;
  }
  s.years = sp.spinyears;
  return s;
}

}  // namespace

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
