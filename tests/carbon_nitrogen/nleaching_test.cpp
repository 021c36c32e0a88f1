#include <gtest/gtest.h>

#include "carbon_nitrogen.h"

TEST(Nleaching, MobileNitrogenLeavesWithTheOutflow) {
  struct Case {
    double soilwater;
    double outflow;
    double leached;
  };
  const double sminn = 0.004;
  const Case cases[] = {
      {150.0, 0.0, 0.0},                              // no outflow: nothing happens
      {150.0, 150.0, (sminn * 0.1 / 150.0) * 150.0},  // outflow equal to the water left: 10 %
      {150.0, 30.0, (sminn * 0.1 / 150.0) * 30.0},
      {0.0, 12.0, sminn * 0.1},  // all water gone with the outflow: all mobile N too
  };
  for (const Case& c : cases) {
    nstate ns;
    ns.sminn = sminn;
    ns.nleached_snk = 0.02;
    nflux nf;
    wstate ws;
    ws.soilwater = c.soilwater;
    wflux wf;
    wf.soilw_outflow = c.outflow;
    EXPECT_EQ(nleaching(ns, nf, ws, wf), 0);
    EXPECT_EQ(nf.sminn_leached, c.leached) << c.soilwater << " " << c.outflow;
    EXPECT_EQ(ns.sminn, sminn - c.leached);
    EXPECT_EQ(ns.nleached_snk, 0.02 + c.leached);
  }
  EXPECT_DOUBLE_EQ((sminn * 0.1 / 150.0) * 150.0, 0.1 * sminn);
}
