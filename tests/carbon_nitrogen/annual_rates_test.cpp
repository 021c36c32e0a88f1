/*
 * Checks how annual_rates turns the yearly tissue maxima held in epvar into constant daily
 * amounts, starting each test from the same year_maxima state. With the evergreen and woody flags
 * set, the daily amounts are derived and the maxima go back to zero for the next year; with
 * neither set, only the litterfall amounts change.
 */
#include <gtest/gtest.h>

#include "carbon_nitrogen.h"

namespace {

// The turnover increments start at 5.0 and 6.0 so that a test can tell an overwritten value from
// an untouched one.
epvar year_maxima() {
  epvar epv;
  epv.annmax_leafc = 0.73;
  epv.annmax_frootc = 0.41;
  epv.annmax_livestemc = 1.9;
  epv.annmax_livecrootc = 0.6;
  epv.day_livestemc_turnover_increment = 5.0;
  epv.day_livecrootc_turnover_increment = 6.0;
  return epv;
}

}  // namespace

TEST(AnnualRates, EvergreenWoodySpreadsTheYearsMaximaOver365Days) {
  epconst epc;
  epc.evergreen = 1;
  epc.woody = 1;
  epc.leaf_turnover = 1.0;
  epc.froot_turnover = 0.25;
  epc.livewood_turnover = 0.7;
  epvar epv = year_maxima();
  EXPECT_EQ(annual_rates(epc, epv), 0);
  // The factor is 1/365: 0.73 at a turnover of 1.0 gives 0.002 a day.
  EXPECT_EQ(epv.day_leafc_litfall_increment, 0.73 * 0.0027397260273972603);
  EXPECT_EQ(epv.day_frootc_litfall_increment, 0.25 * 0.41 * 0.0027397260273972603);
  EXPECT_EQ(epv.day_livestemc_turnover_increment, 1.9 * 0.7 * 0.0027397260273972603);
  EXPECT_EQ(epv.day_livecrootc_turnover_increment, 0.7 * 0.6 * 0.0027397260273972603);
  EXPECT_EQ(epv.annmax_leafc, 0.0);
  EXPECT_EQ(epv.annmax_frootc, 0.0);
  EXPECT_EQ(epv.annmax_livestemc, 0.0);
  EXPECT_EQ(epv.annmax_livecrootc, 0.0);
}

TEST(AnnualRates, DeciduousNonWoodyOnlyZeroesTheLitterfallAmounts) {
  epconst epc;
  epc.leaf_turnover = 1.0;
  epc.livewood_turnover = 0.7;
  epvar epv = year_maxima();
  // Nonzero presets make the zeroing visible.
  epv.day_leafc_litfall_increment = 3.0;
  epv.day_frootc_litfall_increment = 4.0;
  annual_rates(epc, epv);
  EXPECT_EQ(epv.day_leafc_litfall_increment, 0.0);
  EXPECT_EQ(epv.day_frootc_litfall_increment, 0.0);
  EXPECT_EQ(epv.day_livestemc_turnover_increment, 5.0);
  EXPECT_EQ(epv.day_livecrootc_turnover_increment, 6.0);
  EXPECT_EQ(epv.annmax_leafc, 0.73);
  EXPECT_EQ(epv.annmax_frootc, 0.41);
  EXPECT_EQ(epv.annmax_livestemc, 1.9);
  EXPECT_EQ(epv.annmax_livecrootc, 0.6);
}
