/*
 * Checks how carbon fluxes and pools are condensed into a summary. Fluxes are added up in groups,
 * and the daily budget is a chain of subtractions: production less maintenance and growth
 * respiration, then less heterotrophic respiration, then less fire. Daily values are recomputed on
 * each call, while the cumulative ones build on what the summary already holds.
 */
#include <gtest/gtest.h>

#include "src/engine/engine_internal.h"

namespace {
// Gives each of the 30 pools its own multiple of 0.125, so a pool left out or counted twice shifts
// a total. It relies on the pools being the first 30 doubles of cstate.
void fill_pools(cstate& cs) {
  double* c = reinterpret_cast<double*>(&cs);
  for (int i = 0; i < 30; ++i) c[i] = 0.125 * (i + 1);
}
}  // namespace

TEST(Csummary, ZeroFluxesGiveZeroBudgetAndTotalCarbonOfAllPools) {
  cflux cf;
  cstate cs;
  fill_pools(cs);
  cs.leaf_mr_snk = 99.0;  // sinks are not carbon pools
  struct summary summary;
  EXPECT_EQ(csummary(cf, cs, summary), 0);
  const double* s = reinterpret_cast<const double*>(&summary);
  // The first 17 doubles of the summary are the budget values; the pool totals are checked
  // separately.
  for (int i = 0; i <= 16; ++i) EXPECT_EQ(s[i], 0.0) << i;
  double pools = 0.0;
  for (int i = 0; i < 30; ++i) pools += 0.125 * (i + 1);
  EXPECT_EQ(summary.totalc, pools);  // the partial sums are exact in binary
  // The factor is the index plus one, so the litter pools are indices 20 to 24 and the soil pools
  // 25 to 28.
  EXPECT_EQ(summary.litrc, 0.125 * (21 + 22 + 23 + 24 + 25));
  EXPECT_EQ(summary.soilc, 0.125 * (26 + 27 + 28 + 29));
  // 210 is 1 + 2 + ... + 20, the pools at indices 0 to 19, and 30 stands for the last pool, index
  // 29.
  EXPECT_EQ(summary.vegc, 0.125 * (210 + 30));
}

TEST(Csummary, BudgetFromTheFluxGroupsAndRunningSums) {
  cflux cf;
  cstate cs;
  cf.psnsun_to_cpool = 0.004;
  cf.psnshade_to_cpool = 0.002;
  cf.leaf_day_mr = 0.0005;
  cf.livecroot_mr = 0.0005;
  cf.cpool_leaf_gr = 0.0002;
  cf.cpool_leaf_storage_gr = 0.0001;  // no output code, but still growth respiration
  cf.transfer_deadcroot_gr = 0.0001;
  cf.litr1_hr = 0.001;
  cf.soil4_hr = 0.0005;
  cf.litr3c_to_litr2c = 7.0;  // an internal transfer: in no group
  cf.m_leafc_to_fire = 0.0003;
  cf.m_cwdc_to_fire = 0.0001;
  cf.m_leafc_to_litr1c = 0.01;
  cf.m_gresp_transfer_to_litr1c = 0.02;
  cf.frootc_to_litr4c = 0.04;
  struct summary summary;
  csummary(cf, cs, summary);
  // The repeated call shows the difference: daily values stay the same and cumulative ones double.
  csummary(cf, cs, summary);
  EXPECT_EQ(summary.daily_gpp, 0.004 + 0.002);
  EXPECT_EQ(summary.daily_mr, 0.0005 + 0.0 + 0.0 + 0.0 + 0.0005);
  EXPECT_DOUBLE_EQ(summary.daily_gr, 0.0004);
  EXPECT_EQ(summary.daily_npp, summary.daily_gpp - summary.daily_mr - summary.daily_gr);
  EXPECT_DOUBLE_EQ(summary.daily_hr, 0.0015);
  EXPECT_EQ(summary.daily_nep, summary.daily_npp - summary.daily_hr);
  EXPECT_DOUBLE_EQ(summary.daily_fire, 0.0004);
  EXPECT_EQ(summary.daily_nbp, summary.daily_nep - summary.daily_fire);
  // 0.01 + 0.02 + 0.04: mortality and ordinary litterfall both count.
  EXPECT_DOUBLE_EQ(summary.daily_litfallc, 0.07);
  EXPECT_EQ(summary.cum_npp, summary.daily_npp + summary.daily_npp);
  EXPECT_EQ(summary.cum_fire, summary.daily_fire + summary.daily_fire);
  EXPECT_EQ(summary.cum_gpp, 2 * summary.daily_gpp);
}
