/*
 * Drives phenology() one day at a time on small hand-filled stands and checks the carbon and
 * nitrogen fluxes, the litterfall increments and the yearly maxima. A test fills the pools of a
 * Day, sets the remaining days of a period and calls run(), which clears the fluxes but leaves
 * pools, increments and maxima as they stand. State therefore carries over from one run() to the
 * next, and a pool shrinks only where the test subtracts the flux itself.
 */
#include "phenology.h"

#include <gtest/gtest.h>

#include <cstring>

#include "litter_constants.h"
#include "test_support.h"

namespace {

// One day of a stand: the records phenology reads and writes.
struct Day {
  epconst epc;
  phenvar phen;
  epvar epv;
  cstate cs;
  cflux cf;
  nstate ns;
  nflux nf;

  pindor_test::Captured cap;
  Day(int woody, int evergreen) : epc(litter_constants()) {
    epc.woody = woody;
    epc.evergreen = evergreen;
    // Live wood holds ten times the nitrogen of dead wood per unit of carbon; the turnover test
    // relies on this for its retranslocated share.
    epc.livewood_cn = 50.0;
    epc.deadwood_cn = 500.0;
  }

  // Runs the day with fluxes starting at 0, as the daily loop does.
  int run() {
    cf = cflux{};
    nf = nflux{};
    return phenology(cap.sink, epc, phen, epv, cs, cf, ns, nf);
  }

  // The four leaf fractions add up to 1 (0.25 + 0.5 + 0.125 + 0.125), as do the fine-root ones, so
  // these sums are the whole carbon leaving the pool that day.
  double leaf_fall() const {
    return cf.leafc_to_litr1c + cf.leafc_to_litr2c + cf.leafc_to_litr3c + cf.leafc_to_litr4c;
  }
  double froot_fall() const {
    return cf.frootc_to_litr1c + cf.frootc_to_litr2c + cf.frootc_to_litr3c + cf.frootc_to_litr4c;
  }
};

// Bytewise, so it covers every field without naming them; a -0.0 would count as non-zero.
template <typename T>
bool all_zero(const T& record) {
  const T zero{};
  return std::memcmp(&record, &zero, sizeof record) == 0;
}

}  // namespace

TEST(Phenology, DeciduousTransferFallsLinearlyToZero) {
  Day day(1, 0);
  day.cs.leafc_transfer = 9.0;
  day.ns.leafn_transfer = 0.3;
  day.cs.deadcrootc_transfer = 0.9;
  day.ns.deadcrootn_transfer = 0.003;
  // Each day moves twice the pool over the remaining days: 2 x 9 / 3 = 6 leaves 3, then 2 x 3 / 2
  // = 3 leaves nothing for the last day.
  const double leafc[] = {6.0, 3.0, 0.0};  // 2P/3, P/3, 0 over 3 transfer days
  for (int k = 0; k < 3; ++k) {
    day.phen.remdays_transfer = 3 - k;
    ASSERT_EQ(day.run(), 0);
    EXPECT_DOUBLE_EQ(day.cf.leafc_transfer_to_leafc, leafc[k]) << k;
    EXPECT_DOUBLE_EQ(day.nf.leafn_transfer_to_leafn, 0.3 * leafc[k] / 9.0) << k;
    EXPECT_DOUBLE_EQ(day.cf.deadcrootc_transfer_to_deadcrootc, 0.9 * leafc[k] / 9.0) << k;
    EXPECT_DOUBLE_EQ(day.nf.deadcrootn_transfer_to_deadcrootn, 0.003 * leafc[k] / 9.0) << k;
    // The next day's flux is worked out from what is left, so the pools must be drawn down here
    // before remdays_transfer drops.
    day.cs.leafc_transfer -= day.cf.leafc_transfer_to_leafc;
    day.ns.leafn_transfer -= day.nf.leafn_transfer_to_leafn;
    day.cs.deadcrootc_transfer -= day.cf.deadcrootc_transfer_to_deadcrootc;
    day.ns.deadcrootn_transfer -= day.nf.deadcrootn_transfer_to_deadcrootn;
  }
}

TEST(Phenology, TransferMovesEveryPoolOfTheStand) {
  const struct {
    int woody, evergreen;
    // Evergreen stands move 1 / remdays, 0.25 at 4 days; deciduous ones 2 / remdays, 0.5 at 4
    // days, but just the whole pool at 1 day, where 2 / 1 would take it twice. With 0 days nothing
    // moves.
    double remdays, share;  // fraction of each transfer pool moved
    bool wood;              // the four wood pools move too
  } cases[] = {
      {1, 1, 1.0, 1.0, true},
      {1, 1, 4.0, 0.25, true},
      {0, 0, 4.0, 0.5, false},
      {0, 1, 2.0, 0.5, false},
      {1, 0, 0.0, 0.0, false},
      // A deciduous stand's last transfer day (a one-day period) empties the
      // pools without overdrawing them.
      {0, 0, 1.0, 1.0, false},
      {1, 0, 1.0, 1.0, true},
  };
  for (const auto& c : cases) {
    Day day(c.woody, c.evergreen);
    day.phen.remdays_transfer = c.remdays;
    // The pool and flux arrays share one order: leaf, fine root, then the four wood pools from
    // index 2 on. The check below pairs them by index.
    double* pools_c[] = {&day.cs.leafc_transfer,      &day.cs.frootc_transfer,
                         &day.cs.livestemc_transfer,  &day.cs.deadstemc_transfer,
                         &day.cs.livecrootc_transfer, &day.cs.deadcrootc_transfer};
    double* pools_n[] = {&day.ns.leafn_transfer,      &day.ns.frootn_transfer,
                         &day.ns.livestemn_transfer,  &day.ns.deadstemn_transfer,
                         &day.ns.livecrootn_transfer, &day.ns.deadcrootn_transfer};
    // Every pool gets its own amount, so a flux taken from the wrong pool shows. The shares are
    // powers of two, which keeps the products exact for EXPECT_EQ.
    for (int i = 0; i < 6; ++i) {
      *pools_c[i] = 8.0 * (i + 1);
      *pools_n[i] = 0.5 * (i + 1);
    }
    ASSERT_EQ(day.run(), 0);
    const double fluxes_c[] = {
        day.cf.leafc_transfer_to_leafc,           day.cf.frootc_transfer_to_frootc,
        day.cf.livestemc_transfer_to_livestemc,   day.cf.deadstemc_transfer_to_deadstemc,
        day.cf.livecrootc_transfer_to_livecrootc, day.cf.deadcrootc_transfer_to_deadcrootc};
    const double fluxes_n[] = {
        day.nf.leafn_transfer_to_leafn,           day.nf.frootn_transfer_to_frootn,
        day.nf.livestemn_transfer_to_livestemn,   day.nf.deadstemn_transfer_to_deadstemn,
        day.nf.livecrootn_transfer_to_livecrootn, day.nf.deadcrootn_transfer_to_deadcrootn};
    for (int i = 0; i < 6; ++i) {
      // Wood pools are filled for non-woody stands too, so their zero fluxes come from the woody
      // flag and not from empty pools.
      const double share = i < 2 || c.wood ? c.share : 0.0;
      EXPECT_EQ(fluxes_c[i], share * 8.0 * (i + 1)) << c.woody << c.evergreen << " pool " << i;
      EXPECT_EQ(fluxes_n[i], share * 0.5 * (i + 1)) << c.woody << c.evergreen << " pool " << i;
    }
  }
}

TEST(Phenology, DeciduousLitterfallRisesUntilTheLastDayDropsThePools) {
  Day day(0, 0);
  day.cs.leafc = 100.0;
  day.cs.frootc = 50.0;
  // First litterfall day: nothing falls yet, the increments are set.
  day.phen.remdays_litfall = 10.0;
  ASSERT_EQ(day.run(), 0);
  EXPECT_TRUE(all_zero(day.cf));
  EXPECT_TRUE(all_zero(day.nf));
  // The increment grows by 2 x (pool - today's fall x remdays) / remdays squared: 2 x (100 - 0) /
  // 100 = 2 for leaves, 2 x 50 / 100 = 1 for fine roots.
  EXPECT_EQ(day.epv.day_leafc_litfall_increment, 2.0);
  EXPECT_EQ(day.epv.day_frootc_litfall_increment, 1.0);
  // Next day the increments fall and rise again.
  day.phen.remdays_litfall = 9.0;
  ASSERT_EQ(day.run(), 0);
  EXPECT_EQ(day.cf.leafc_to_litr1c, 0.5);
  EXPECT_EQ(day.leaf_fall(), 2.0);
  EXPECT_EQ(day.froot_fall(), 1.0);
  EXPECT_DOUBLE_EQ(day.nf.leafn_to_retransn, 2.0 / 25.0 - 2.0 / 50.0);
  // The pool still counts as 100, since the test has not reduced it, and today's fall is 2 over 9
  // days, hence the 18; the result is about 4.02.
  EXPECT_DOUBLE_EQ(day.epv.day_leafc_litfall_increment, 2.0 + 2.0 * (100.0 - 18.0) / 81.0);
  // The last day takes the whole pools whatever the increments, and leaves
  // the increments as they are.
  day.epv.day_leafc_litfall_increment = 1000.0;
  // One increment far above its pool and one far below: neither may influence the last day's fall.
  day.epv.day_frootc_litfall_increment = 0.001;
  day.phen.remdays_litfall = 1.0;
  ASSERT_EQ(day.run(), 0);
  EXPECT_EQ(day.leaf_fall(), 100.0);
  EXPECT_EQ(day.froot_fall(), 50.0);
  EXPECT_EQ(day.epv.day_leafc_litfall_increment, 1000.0);
  // Outside the litterfall period nothing falls.
  day.phen.remdays_litfall = 0.0;
  ASSERT_EQ(day.run(), 0);
  EXPECT_TRUE(all_zero(day.cf));
  EXPECT_EQ(day.epv.day_frootc_litfall_increment, 0.001);
}

TEST(Phenology, LitterfallNeverTakesMoreThanThePool) {
  const struct {
    int evergreen;
    // Evergreen stands shed their increment whatever the remaining litterfall days, so 0 and 120
    // must give the same result.
    double remdays;
  } cases[] = {{1, 0.0}, {1, 120.0}, {0, 5.0}};
  for (const auto& c : cases) {
    Day day(0, c.evergreen);
    day.phen.remdays_litfall = c.remdays;
    day.cs.leafc = 3.0;
    day.cs.frootc = 0.25;
    day.epv.day_leafc_litfall_increment = 5.0;
    day.epv.day_frootc_litfall_increment = 0.5;
    ASSERT_EQ(day.run(), 0);
    EXPECT_EQ(day.leaf_fall(), 3.0) << c.evergreen;
    EXPECT_EQ(day.froot_fall(), 0.25) << c.evergreen;
    if (c.evergreen) {  // fixed increments for evergreen stands
      EXPECT_EQ(day.epv.day_leafc_litfall_increment, 5.0);
    }
  }
}

TEST(Phenology, LiveWoodTurnsOverOnlyWithBothCarbonAndNitrogen) {
  Day day(1, 0);
  day.epv.day_livestemc_turnover_increment = 0.5;
  day.epv.day_livecrootc_turnover_increment = 0.5;
  day.cs.livestemc = 10.0;
  day.ns.livestemn = 0.2;
  day.cs.livecrootc = 0.3;    // less than the increment
  day.ns.livecrootn = 0.002;  // less than 0.5 / 50
  ASSERT_EQ(day.run(), 0);
  EXPECT_EQ(day.cf.livestemc_to_deadstemc, 0.5);
  // Dead wood keeps 0.5 / 500 = 0.001 of nitrogen; the rest of the live wood's 0.5 / 50 = 0.01 is
  // retranslocated.
  EXPECT_DOUBLE_EQ(day.nf.livestemn_to_deadstemn, 0.001);
  EXPECT_DOUBLE_EQ(day.nf.livestemn_to_retransn, 0.009);
  // Both limits apply here: carbon stops at the pool's 0.3, and its nitrogen of 0.3 / 50 = 0.006
  // at the pool's 0.002. Dead wood takes 0.3 / 500 = 0.0006, leaving 0.0014 to retranslocate.
  EXPECT_EQ(day.cf.livecrootc_to_deadcrootc, 0.3);
  EXPECT_DOUBLE_EQ(day.nf.livecrootn_to_deadcrootn, 0.0006);
  EXPECT_DOUBLE_EQ(day.nf.livecrootn_to_retransn, 0.0014);

  day.ns.livestemn = 0.0;   // carbon without nitrogen
  day.cs.livecrootc = 0.0;  // nitrogen without carbon
  ASSERT_EQ(day.run(), 0);
  EXPECT_TRUE(all_zero(day.cf));
  EXPECT_TRUE(all_zero(day.nf));

  Day herb(0, 0);  // no wood
  // With the turnover increments copied and both live stem pools filled, only the woody flag can
  // keep the fluxes at 0.
  herb.epv = day.epv;
  herb.cs.livestemc = 10.0;
  herb.ns.livestemn = 0.2;
  ASSERT_EQ(herb.run(), 0);
  EXPECT_TRUE(all_zero(herb.cf));
  EXPECT_TRUE(all_zero(herb.nf));
}

TEST(Phenology, KeepsTheYearToDateMaxima) {
  for (const int woody : {0, 1}) {
    Day day(woody, 0);
    day.epv.annmax_leafc = 1.0;
    day.epv.annmax_frootc = 5.0;
    day.epv.annmax_livestemc = 1.0;
    day.epv.annmax_livecrootc = 5.0;
    day.cs.leafc = 2.0;
    day.cs.frootc = 4.0;
    day.cs.livestemc = 2.0;
    day.cs.livecrootc = 4.0;
    ASSERT_EQ(day.run(), 0);
    EXPECT_EQ(day.epv.annmax_leafc, 2.0);
    EXPECT_EQ(day.epv.annmax_frootc, 5.0);
    // The live stem maximum is raised from 1 to 2 only in a woody stand; the live coarse root's 4
    // stays below its maximum of 5 in both.
    EXPECT_EQ(day.epv.annmax_livestemc, woody ? 2.0 : 1.0);
    EXPECT_EQ(day.epv.annmax_livecrootc, 5.0);
  }
}
