/*
 * Checks the running annual sums that annual_text_accumulate builds from one call per day, with
 * the caller keeping the sums between calls.
 */
#include <gtest/gtest.h>

#include "pindor_routines.h"

TEST(AnnualTextAccumulate, SumsTheDaysAndKeepsTheLargestLeafArea) {
  metvar metv;
  wflux wf;
  epvar epv;
  struct summary summary;
  annual_text_sums sums;
  const double lai[3] = {1.0, 3.0, 3.0};
  for (int day = 0; day < 3; ++day) {
    metv.prcp = 2.0 + day;
    metv.tavg = 10.0;
    wf.soilw_trans = 0.5;
    wf.soilw_evap = 0.25;
    wf.snoww_subl = 0.125;
    wf.canopyw_evap = 1.0;
    wf.soilw_outflow = 0.75;
    epv.proj_lai = lai[day];
    summary.daily_npp = 0.002;
    summary.daily_nbp = -0.001;
    annual_text_accumulate(metv, wf, epv, summary, sums);
  }
  EXPECT_EQ(sums.ann_prcp, 9.0);
  // Each day adds its 1/365 share. The additions are written out in the same order because a
  // single product could round differently.
  EXPECT_EQ(sums.ann_tavg, ((10.0 * 0.0027397260273972603) + 10.0 * 0.0027397260273972603) +
                               10.0 * 0.0027397260273972603);
  EXPECT_EQ(sums.ann_maxlai, 3.0);
  // One day gives 0.5 + 0.25 + 0.125 + 1.0 = 1.875; outflow is summed apart.
  EXPECT_EQ(sums.ann_et, 3 * 1.875);
  EXPECT_EQ(sums.ann_of, 2.25);
  // The daily carbon fluxes are scaled by 1000: 3 * 0.002 * 1000 = 6.
  EXPECT_DOUBLE_EQ(sums.ann_npp, 6.0);
  EXPECT_DOUBLE_EQ(sums.ann_nbp, -3.0);

  // A negative leaf area never raises the maximum above its start of 0.
  annual_text_sums fresh;
  epv.proj_lai = -1.0;
  annual_text_accumulate(metv, wf, epv, summary, fresh);
  EXPECT_EQ(fresh.ann_maxlai, 0.0);
}
