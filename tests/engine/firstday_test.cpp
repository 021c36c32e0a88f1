/*
 * Checks the starting carbon and nitrogen pools of a stand, set from its maximum leaf and stem
 * carbon. New growth is first placed in transfer pools, and nitrogen follows from carbon through
 * the C:N ratios. If the start date lies inside a transfer period, the share of days already
 * passed moves to the displayed pools, and a litterfall period then removes leaf and fine root
 * carbon. Expected values are mostly written as the same floating-point expressions in a fixed
 * order, because they are compared exactly; regrouping them can change the last bit.
 */
#include <gtest/gtest.h>

#include "src/engine/engine_internal.h"

namespace {

// Full turnover each year and no wood, so the whole leaf and fine root stock begins in transfer.
epconst grass() {
  epconst epc;
  epc.woody = 0;
  epc.evergreen = 0;
  epc.leaf_turnover = 1.0;
  epc.froot_turnover = 1.0;
  epc.alloc_frootc_leafc = 2.0;
  epc.leaf_cn = 25.0;
  epc.froot_cn = 50.0;
  return epc;
}

// A quarter of the leaves turn over each year, so a maximum of 1.0 splits into 0.75 displayed and
// 0.25 in transfer.
epconst conifer() {
  epconst epc;
  epc.woody = 1;
  epc.evergreen = 1;
  epc.leaf_turnover = 0.25;
  epc.froot_turnover = 0.25;
  epc.livewood_turnover = 0.7;
  epc.alloc_frootc_leafc = 1.0;
  epc.alloc_newstemc_newleafc = 2.2;
  epc.alloc_newlivewoodc_newwoodc = 0.1;
  epc.alloc_crootc_stemc = 0.3;
  epc.leaf_cn = 42.0;
  epc.froot_cn = 42.0;
  epc.livewood_cn = 50.0;
  epc.deadwood_cn = 730.0;
  return epc;
}

// One-entry calendar for the start day. The share passed is predays / (predays + remdays), for
// example 10 / (10 + 30) = 0.25; the zero and zero case moves nothing.
phenarray calendar(int predays_transfer, int remdays_transfer, int predays_litfall,
                   int remdays_litfall) {
  phenarray p;
  p.predays_transfer = {predays_transfer};
  p.remdays_transfer = {remdays_transfer};
  p.predays_litfall = {predays_litfall};
  p.remdays_litfall = {remdays_litfall};
  p.remdays_curgrowth = {0};
  return p;
}

}  // namespace

TEST(Firstday, DeciduousGrassOutsideTransferStartsWithEverythingInTransfer) {
  const epconst epc = grass();
  cinit ci;
  ci.max_leafc = 0.1;
  epvar epv;
  epv.dsr = 9.0;
  cstate cs;
  // Nonzero leftovers here and in dsr and retransn make it visible that they are reset.
  cs.cpool = 5.0;
  nstate ns;
  ns.retransn = 1.0;
  EXPECT_EQ(firstday(epc, ci, epv, calendar(0, 0, 0, 0), cs, ns), 0);
  EXPECT_EQ(cs.leafc, 0.0);
  EXPECT_EQ(cs.leafc_transfer, 0.1);
  // Fine root carbon is twice leaf carbon: 2.0 * 1.0 * 0.1 = 0.2.
  EXPECT_EQ(cs.frootc_transfer, 2.0 * 1.0 * 0.1);
  EXPECT_EQ(cs.frootc, 0.1 * 2.0 - cs.frootc_transfer);
  EXPECT_EQ(ns.leafn_transfer, 0.1 / 25.0);
  EXPECT_EQ(ns.frootn_transfer, cs.frootc_transfer / 50.0);
  EXPECT_EQ(cs.cpool, 0.0);
  EXPECT_EQ(ns.retransn, 0.0);
  EXPECT_EQ(epv.dsr, 0.0);
  // The growth respiration reserve is 0.3 of the carbon still in transfer, (0.1 + 0.2) * 0.3 =
  // 0.09.
  EXPECT_EQ(cs.gresp_transfer, (0.1 + cs.frootc_transfer) * 0.3);
  EXPECT_EQ(epv.day_leafc_litfall_increment, 0.0);  // deciduous
  EXPECT_EQ(cs.livestemc, 0.0);                     // non-woody: no wood
}

TEST(Firstday, StartInsideTransferDisplaysTheShareOfThePassedDays) {
  const epconst epc = grass();
  cinit ci;
  ci.max_leafc = 0.1;
  epvar epv;
  cstate cs;
  nstate ns;
  firstday(epc, ci, epv, calendar(10, 30, 0, 5), cs, ns);
  // A quarter of the 0.1 is displayed and the other 0.075 stays in transfer.
  EXPECT_EQ(cs.leafc, 0.25 * 0.1);
  EXPECT_EQ(cs.leafc_transfer, 0.1 - 0.25 * 0.1);
  EXPECT_EQ(ns.leafn, 0.0 + 0.25 * (0.1 / 25.0));
  const double froot_transfer = 2.0 * 1.0 * 0.1;
  EXPECT_EQ(cs.frootc, (0.1 * 2.0 - froot_transfer) + 0.25 * froot_transfer);
  // The reserve is based on what remains in transfer after the move, so it shrinks with it.
  EXPECT_EQ(cs.gresp_transfer, (cs.leafc_transfer + cs.frootc_transfer) * 0.3);

  // Inside a litterfall period as well: leaf and fine root carbon drop, N does not.
  cstate cs2;
  nstate ns2;
  firstday(epc, ci, epv, calendar(10, 30, 3, 1), cs2, ns2);
  // Three of four litterfall days have passed, so 0.75 of the displayed leaf carbon is gone: 0.025
  // becomes 0.00625. The loss applies after the transfer share is added.
  EXPECT_EQ(cs2.leafc, cs.leafc - 1.0 * cs.leafc * 0.75);
  EXPECT_EQ(cs2.frootc, cs.frootc - 0.75 * 1.0 * cs.frootc);
  EXPECT_EQ(ns2.leafn, ns.leafn);
  EXPECT_EQ(ns2.frootn, ns.frootn);
}

TEST(Firstday, EvergreenWoodyStandWithSmallStemHasNoDeadWood) {
  const epconst epc = conifer();
  cinit ci;
  ci.max_leafc = 1.0;
  ci.max_stemc = 0.1;  // smaller than the live stem and transfer pools the leaves imply
  epvar epv;
  epv.annmax_livestemc = 4.0;
  cstate cs;
  nstate ns;
  firstday(epc, ci, epv, calendar(0, 0, 0, 0), cs, ns);
  // New stem carbon follows new leaf carbon: 2.2 * 0.25 = 0.55, of which a tenth is live wood.
  const double s = 2.2 * 0.25;
  EXPECT_EQ(cs.livestemc_transfer, s * 0.1);
  // The live stem stock is the yearly new live wood divided by its turnover, 0.055 / 0.7, or about
  // 0.079.
  EXPECT_EQ(cs.livestemc, s * 0.1 / 0.7);
  EXPECT_EQ(cs.deadstemc_transfer, s - s * 0.1);
  // The other stem pools already sum to about 0.63, more than max_stemc of 0.1, so the remainder
  // would be negative and is held at zero.
  EXPECT_EQ(cs.deadstemc, 0.0);
  EXPECT_EQ(cs.deadcrootc, 0.0);
  // Coarse roots are 0.3 of the matching stem pool.
  EXPECT_EQ(cs.livecrootc, 0.3 * cs.livestemc);
  EXPECT_EQ(ns.livestemn, cs.livestemc / 50.0);
  EXPECT_EQ(ns.deadstemn_transfer, cs.deadstemc_transfer / 730.0);
  EXPECT_EQ(cs.gresp_transfer, (cs.leafc_transfer + cs.frootc_transfer) * 0.3 +
                                   (cs.deadcrootc_transfer + cs.livecrootc_transfer +
                                    cs.deadstemc_transfer + cs.livestemc_transfer) *
                                       0.3);
  // The long factor is 1/365, so a yearly turnover of 0.25 becomes about 0.00068 per day.
  EXPECT_EQ(epv.day_leafc_litfall_increment, 1.0 * 0.25 * 0.0027397260273972603);
  EXPECT_EQ(epv.day_frootc_litfall_increment, 1.0 * 1.0 * 0.25 * 0.0027397260273972603);
  EXPECT_EQ(epv.day_livestemc_turnover_increment, cs.livestemc * 0.7 * 0.0027397260273972603);
  EXPECT_EQ(epv.annmax_livestemc, 0.0);

  cinit big = ci;
  big.max_stemc = 10.0;
  cstate cs2;
  nstate ns2;
  firstday(epc, big, epv, calendar(0, 0, 0, 0), cs2, ns2);
  // With 10.0 of stem carbon the remainder is positive, about 9.37, and becomes dead stem.
  EXPECT_EQ(cs2.deadstemc, 10.0 - cs2.livestemc_transfer - cs2.livestemc - cs2.deadstemc_transfer);
  EXPECT_EQ(cs2.deadcrootc, 0.3 * cs2.deadstemc);
}

TEST(Firstday, WoodyStartInsideTransferDisplaysEveryWoodPoolAndItsNitrogen) {
  const epconst epc = conifer();
  cinit ci;
  ci.max_leafc = 1.0;
  ci.max_stemc = 10.0;
  epvar epv;
  cstate before;
  nstate nbefore;
  // Baseline run with no days passed: its transfer pools are the amounts from which the second run
  // moves a quarter.
  firstday(epc, ci, epv, calendar(0, 0, 0, 0), before, nbefore);
  cstate cs;
  nstate ns;
  firstday(epc, ci, epv, calendar(10, 30, 0, 5), cs, ns);
  // Each displayed pool takes a quarter of its own transfer pool.
  const struct {
    const char* name;
    double displayed, transfer, displayed0, transfer0;
  } pairs[] = {
      {"leafc", cs.leafc, cs.leafc_transfer, before.leafc, before.leafc_transfer},
      {"leafn", ns.leafn, ns.leafn_transfer, nbefore.leafn, nbefore.leafn_transfer},
      {"frootc", cs.frootc, cs.frootc_transfer, before.frootc, before.frootc_transfer},
      {"frootn", ns.frootn, ns.frootn_transfer, nbefore.frootn, nbefore.frootn_transfer},
      {"livestemc", cs.livestemc, cs.livestemc_transfer, before.livestemc,
       before.livestemc_transfer},
      {"livestemn", ns.livestemn, ns.livestemn_transfer, nbefore.livestemn,
       nbefore.livestemn_transfer},
      {"deadstemc", cs.deadstemc, cs.deadstemc_transfer, before.deadstemc,
       before.deadstemc_transfer},
      {"deadstemn", ns.deadstemn, ns.deadstemn_transfer, nbefore.deadstemn,
       nbefore.deadstemn_transfer},
      {"livecrootc", cs.livecrootc, cs.livecrootc_transfer, before.livecrootc,
       before.livecrootc_transfer},
      {"livecrootn", ns.livecrootn, ns.livecrootn_transfer, nbefore.livecrootn,
       nbefore.livecrootn_transfer},
      {"deadcrootc", cs.deadcrootc, cs.deadcrootc_transfer, before.deadcrootc,
       before.deadcrootc_transfer},
      {"deadcrootn", ns.deadcrootn, ns.deadcrootn_transfer, nbefore.deadcrootn,
       nbefore.deadcrootn_transfer},
  };
  for (const auto& p : pairs) {
    // Checks both sides of the move, so that an amount added to one pool is also taken from the
    // other.
    EXPECT_EQ(p.displayed, p.displayed0 + 0.25 * p.transfer0) << p.name;
    EXPECT_EQ(p.transfer, p.transfer0 - 0.25 * p.transfer0) << p.name;
  }
  // Growth respiration and the turnover increments follow the moved pools.
  EXPECT_EQ(cs.gresp_transfer, (cs.leafc_transfer + cs.frootc_transfer) * 0.3 +
                                   (cs.deadcrootc_transfer + cs.livecrootc_transfer +
                                    cs.deadstemc_transfer + cs.livestemc_transfer) *
                                       0.3);
  // The wood increment uses the live root carbon after the move, whereas the leaf increment below
  // uses max_leafc and is the same for any start day.
  EXPECT_EQ(epv.day_livecrootc_turnover_increment, cs.livecrootc * 0.7 * 0.0027397260273972603);
  EXPECT_EQ(epv.day_leafc_litfall_increment, 1.0 * 0.25 * 0.0027397260273972603);
}
