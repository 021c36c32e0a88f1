#include <gtest/gtest.h>

#include <string>

#include "src/engine/engine_internal.h"

namespace {

// A pass of ten days over a litter pool that feeds a soil pool, at constant
// rates: litr1c loses 0.1 of itself a day (0.61 of it to soil1c), soil1c
// loses 0.05 a day; over the pass litr1c rose from 2.0 to 2.5 and soil1c
// from 1.0 to 1.72, litr1n from 0.04 to 0.05.
struct litter_to_soil {
  cstate cs{};
  nstate ns{};
  cflux cf{};
  nflux nf{};
  summary sum{};
  cstate last{};
  nstate last_n{};

  litter_to_soil() {
    cs.litr1c = 2.0;
    cs.soil1c = 1.0;
    ns.litr1n = 0.04;
    ns.soil1n = 1.0 / 12.0;
    cf.litr1_hr = 0.078;
    cf.litr1c_to_soil1c = 0.122;
    cf.soil1_hr = 0.05;
    nf.litr1n_to_soil1n = 0.004;
    last = cs;
    last_n = ns;
    last.litr1c = 2.5;
    last.soil1c = 1.72;
    last_n.litr1n = 0.05;
  }

  spinup_pass_sums pass() const {
    spinup_pass_sums sums;
    spinup_pass_start(sums, cs, ns);
    for (int d = 0; d < 10; ++d) {
      spinup_pass_day_start(sums, cs, ns);
      spinup_pass_day_end(sums, cf, nf, sum);
    }
    spinup_pass_end(sums, last, last_n);
    return sums;
  }
};

}  // namespace

TEST(SpinupSolve, TheCascadeIsSolvedPoolByPoolFromTheMeanInputsAndLossRates) {
  const litter_to_soil s;
  cstate cs = s.last;
  nstate ns = s.last_n;
  cs.cwdc = 0.7;  // no fluxes: steady as it is, for a woody stand too
  for (const int woody : {0, 1}) {
    cstate c = cs;
    nstate n = ns;
    ASSERT_EQ(spinup_solve(s.pass(), woody, c, n), nullptr);
    // litr1c: input (0.5 + 2.0) / 10 = 0.25 a day over a loss rate of 0.1.
    EXPECT_DOUBLE_EQ(c.litr1c, 2.5);
    // soil1c: 1.22 / 20 = 0.061 of litr1c a day, over 0.05: 0.061 x 2.5 / 0.05.
    EXPECT_DOUBLE_EQ(c.soil1c, 3.05);
    EXPECT_DOUBLE_EQ(n.soil1n, 3.05 / 12.0);  // the soil pool's fixed C:N
    // litr1n from its own fluxes: (0.01 + 0.04) / 10 a day over 0.04 / 0.4.
    EXPECT_DOUBLE_EQ(n.litr1n, 0.05);
    EXPECT_EQ(c.cwdc, 0.7);
    EXPECT_EQ(c.soil2c, 0.0);  // nothing reaches it
  }
}

TEST(SpinupSolve, ACascadeWithoutASteadyStateIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* what;
    void (*change)(litter_to_soil&);
    std::string reason;
  } cases[] = {
      {"soil1c loses nothing", [](litter_to_soil& s) { s.cf.soil1_hr = 0.0; },
       "a slow pool with an input and no loss"},
      {"litr1c only empties",
       [](litter_to_soil& s) {
         s.last.litr1c = 0.0;
         s.last.soil1c = 0.0;
       },
       "a slow pool with a loss and no input"},
      {"soil1c passes carbon to soil2c, which loses none",
       [](litter_to_soil& s) { s.cf.soil1c_to_soil2c = 0.01; },
       "a slow pool with an input and no loss"},
  };
  for (const Case& c : cases) {
    litter_to_soil s;
    c.change(s);
    cstate cs = s.last;
    nstate ns = s.last_n;
    const char* why = spinup_solve(s.pass(), 0, cs, ns);
    ASSERT_NE(why, nullptr) << c.what;
    EXPECT_EQ(why, c.reason) << c.what;
    EXPECT_EQ(cs.litr1c, s.last.litr1c) << c.what;
    EXPECT_EQ(cs.soil1c, s.last.soil1c) << c.what;
  }
  spinup_pass_sums empty;
  cstate cs{};
  nstate ns{};
  EXPECT_EQ(std::string(spinup_solve(empty, 0, cs, ns)), "a pass without days");
}
