/*
 * Checks how daily_allocation divides carbon and nitrogen between plant growth and the microbes of
 * litter and soil. Each test adjusts a prepared Day, runs it once, and compares the fluxes with
 * values worked out from the inputs. The plant's demand follows from the carbon left after
 * respiration and after repaying a cpool deficit; demand plus potential immobilization is then
 * held against sminn, which selects the unlimited or the limited path. Whatever the path, the
 * growth booked must agree with the N taken up, and the decomposition fluxes must follow the
 * potentials, rescaled where N runs short.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "allocation_day.h"
#include "carbon_nitrogen.h"

namespace {

using allocation_test::Day;

// The N of the new growth is nlc * n_allometry and equals the day's uptake;
// the new carbon plus its growth respiration is nlc * c_allometry.
void expect_growth_balanced(const Day& d) {
  // Compared with a tolerance because the sums over many tissue fluxes round differently from the
  // single product.
  EXPECT_NEAR(d.n_allocated(), d.nlc() * d.n_allometry(), 1e-17);
  EXPECT_NEAR(d.n_allocated(), d.uptake(), 1e-17);
  // Growth respiration costs 0.3 of the new carbon, hence the factor 1.3.
  EXPECT_NEAR(d.c_allocated() * 1.3, d.nlc() * d.c_allometry(), 1e-16);
}

}  // namespace

TEST(DailyAllocation, NotLimitedSharesDemandBetweenRetranslocatedAndMineralN) {
  Day d;
  // Computed before run(), which can lower the photosynthesis fluxes on a limited day.
  const double avail_c = d.cf.psnsun_to_cpool + d.cf.psnshade_to_cpool - d.mr();
  const double demand = d.plant_ndemand(avail_c);
  ASSERT_LT(demand + d.pot.pot_immob, d.ns.sminn);
  const decomp_potentials before = d.pot;

  EXPECT_EQ(d.run(), 0);
  // Retranslocated N covers a share in proportion to its pool, 0.002 / 0.012 or one sixth of the
  // demand. Mineral N takes the rest by subtraction, so the two add up to the demand.
  EXPECT_EQ(d.nf.retransn_to_npool, (0.002 / (0.002 + 0.01)) * demand);
  EXPECT_EQ(d.nf.sminn_to_npool, demand - d.nf.retransn_to_npool);
  EXPECT_NEAR(d.nlc() * d.c_allometry(), avail_c, 1e-17);
  expect_growth_balanced(d);
  // Photosynthesis and the potentials are untouched; microbes get their full
  // potential.
  EXPECT_EQ(d.cf.psnsun_to_cpool, 0.006);
  EXPECT_EQ(d.cf.psnshade_to_cpool, 0.002);
  EXPECT_EQ(d.nf.sminn_to_soil1n_l1, before.pot_immob_l1s1);
  EXPECT_EQ(d.nf.sminn_to_soil3n_l4, before.pot_immob_l4s3);
  EXPECT_EQ(d.cf.litr3c_to_litr2c, 0.2 * 0.0014);
  // The loss of 0.01 splits into 0.0039 respired and 0.0061 passed to soil; the fractions 0.39 and
  // 0.61 sum to 1, so no carbon is lost.
  EXPECT_EQ(d.cf.litr1_hr, 0.01 * 0.39);
  EXPECT_EQ(d.cf.litr1c_to_soil1c, 0.01 * 0.61);
  // Nitrogen follows the carbon at the pool's own C:N ratio: 0.1 / 0.002 = 50, so 0.01 of carbon
  // carries 0.0002 of N.
  EXPECT_EQ(d.nf.litr1n_to_soil1n, 0.01 / (0.1 / 0.002));
  EXPECT_EQ(d.epv.daily_gross_nimmob, d.pot.pot_immob);
  EXPECT_EQ(d.cf.cpool_to_gresp_storage, 0.0);
}

TEST(DailyAllocation, CarbonAllocationFollowsTheTissueRatios) {
  Day d;
  d.run();
  EXPECT_DOUBLE_EQ(d.cf.cpool_to_leafc, d.cf.cpool_to_leafc_storage);  // g1 = 0.5
  EXPECT_DOUBLE_EQ(d.cf.cpool_to_frootc, d.cf.cpool_to_leafc * 1.2);
  // Per unit of new leaf carbon the stem gets 2.2, of which 0.1 is live and 0.9 dead: 0.22 and
  // 1.98. Coarse roots then get 0.3 of the matching stem flux.
  EXPECT_DOUBLE_EQ(d.cf.cpool_to_livestemc, d.cf.cpool_to_leafc * 0.1 * 2.2);
  EXPECT_DOUBLE_EQ(d.cf.cpool_to_deadstemc_storage, d.cf.cpool_to_leafc_storage * 0.9 * 2.2);
  EXPECT_EQ(d.cf.cpool_to_livecrootc, d.cf.cpool_to_livestemc * 0.3);
  EXPECT_EQ(d.cf.cpool_to_deadcrootc_storage, d.cf.cpool_to_deadstemc_storage * 0.3);
  EXPECT_DOUBLE_EQ(d.nf.npool_to_deadstemn, d.cf.cpool_to_deadstemc / 442.0);
  EXPECT_DOUBLE_EQ(d.nf.npool_to_livecrootn_storage, d.cf.cpool_to_livecrootc_storage / 50.0);
}

TEST(DailyAllocation, CpoolDeficitIsPaidBackFirst) {
  struct Case {
    double cpool;
    double gpp_less_mr;
    double avail_c;
  };
  // A negative cpool is repaid out of the day's gain before anything grows: -0.01 with a gain of
  // 0.03 leaves 0.02. The available carbon never drops below zero in these cases, and a positive
  // cpool of 0.5 does not add to it.
  const Case cases[] = {
      {-0.01, 0.03, 0.02},  // deficit smaller than the gain
      {-0.01, 0.01, 0.0},   // deficit equal to the gain
      {-0.05, 0.03, 0.0},   // deficit larger than the gain
      {0.0, 0.03, 0.03},    // no deficit
      {0.5, -0.02, 0.0},    // respiration above photosynthesis
  };
  for (const Case& c : cases) {
    Day d(0);
    d.cs.cpool = c.cpool;
    // With cf emptied, a single flux sets the day's balance: photosynthesis for a gain, fine root
    // respiration for a loss.
    d.cf = cflux{};
    if (c.gpp_less_mr >= 0.0)
      d.cf.psnsun_to_cpool = c.gpp_less_mr;
    else
      d.cf.froot_mr = -c.gpp_less_mr;
    d.ns.sminn = 10.0;  // never limited
    d.run();
    // The carbon spent on growth, including its respiration, shows how much the allocation judged
    // available.
    EXPECT_NEAR(d.nlc() * d.c_allometry(), c.avail_c, 1e-16) << c.cpool << " " << c.gpp_less_mr;
    if (c.avail_c == 0.0) {
      EXPECT_EQ(d.c_allocated(), 0.0);
      EXPECT_EQ(d.uptake(), 0.0);
    }
  }
}

TEST(DailyAllocation, DemandEqualToMineralNIsNotLimited) {
  // No growth (respiration above photosynthesis): the demand is the
  // potential immobilization alone, held against sminn.
  Day d;
  d.cf.psnsun_to_cpool = 0.0;
  d.cf.psnshade_to_cpool = 0.0;
  // Supply equal to demand must count as enough; a strict comparison the other way would scale the
  // microbes here.
  d.ns.sminn = d.pot.pot_immob;
  d.run();
  EXPECT_EQ(d.epv.daily_gross_nimmob, d.pot.pot_immob);
  EXPECT_EQ(d.nf.sminn_to_soil1n_l1, 3e-5);
  EXPECT_EQ(d.nf.sminn_to_soil2n_l2, 5e-5);
  EXPECT_EQ(d.cf.litr3c_to_litr2c, 0.2 * 0.0014);
  EXPECT_EQ(d.uptake(), 0.0);

  // Just below the demand the microbes are limited by the same fraction in
  // every immobilizing step.
  Day e;
  e.cf.psnsun_to_cpool = 0.0;
  e.cf.psnshade_to_cpool = 0.0;
  // The largest double below the demand, so the shortfall is the smallest that can be represented.
  e.ns.sminn = std::nextafter(e.pot.pot_immob, 0.0);
  e.run();
  // The divisor is written out from the original step potentials because the run overwrites those
  // in pot with their scaled values, as the checks below show.
  const double fpi = e.epv.daily_gross_nimmob / (3e-5 + 5e-5 + 4e-5);
  EXPECT_LT(fpi, 1.0);
  EXPECT_EQ(e.pot.pot_immob_l1s1, 3e-5 * fpi);
  EXPECT_EQ(e.pot.pot_litr1c_loss, 0.01 * fpi);
  EXPECT_EQ(e.cf.litr3c_to_litr2c, 0.2 * 0.0014 * fpi);
}

TEST(DailyAllocation, LimitedWithEnoughRetranslocatedNKeepsPhotosynthesis) {
  Day d;
  // Mineral N falls short of the combined demand, while the retranslocated pool is large enough to
  // fill the plant's gap.
  d.ns.sminn = 1e-4;
  d.ns.retransn = 0.01;
  const double avail_c = d.cf.psnsun_to_cpool + d.cf.psnshade_to_cpool - d.mr();
  const double demand = d.plant_ndemand(avail_c);
  const double sum = demand + d.pot.pot_immob;
  ASSERT_GT(sum, d.ns.sminn);

  d.run();
  // Microbes get mineral N in proportion to their part of the total demand and the plant gets the
  // remainder. Reading pot_immob after the run works because this total keeps its value when the
  // step potentials are rescaled.
  const double actual_immob = 1e-4 * (d.pot.pot_immob / sum);
  const double fpi = actual_immob / d.pot.pot_immob;
  EXPECT_EQ(d.epv.daily_gross_nimmob, actual_immob);
  EXPECT_EQ(d.nf.sminn_to_npool, 1e-4 - actual_immob);
  // Retranslocated N makes up what the mineral share leaves open, so the full demand is met and
  // photosynthesis needs no cut.
  EXPECT_EQ(d.nf.retransn_to_npool, demand - d.nf.sminn_to_npool);
  EXPECT_EQ(d.cf.psnsun_to_cpool, 0.006);
  EXPECT_EQ(d.cf.psnshade_to_cpool, 0.002);
  EXPECT_NEAR(d.nlc() * d.c_allometry(), avail_c, 1e-17);
  expect_growth_balanced(d);

  // Immobilizing steps are rescaled, mineralizing ones are not.
  EXPECT_EQ(d.nf.sminn_to_soil1n_l1, 3e-5 * fpi);
  EXPECT_EQ(d.cf.litr1_hr, 0.01 * fpi * 0.39);
  EXPECT_EQ(d.nf.sminn_to_soil3n_l4, 4e-5 * fpi);
  EXPECT_EQ(d.cf.litr3c_to_litr2c, 0.2 * 0.0014 * fpi);
  EXPECT_EQ(d.nf.litr3n_to_litr2n, 0.002 * 0.0014 * fpi);
  // A negative flux releases mineral N, so a lack of it does not hold the step back.
  EXPECT_EQ(d.nf.sminn_to_soil2n_s1, -9e-6);
  EXPECT_EQ(d.cf.soil1_hr, 0.0004 * 0.28);
  EXPECT_EQ(d.nf.soil1n_to_soil2n, 0.0004 * 0.08333333333333333);
  EXPECT_EQ(d.nf.soil4n_to_sminn, 0.0001 * 0.1);
  // Step fluxes count as N leaving sminn, hence the minus signs; the soil4 release is positive by
  // itself and is added. With fpi at 1 the sum would be -1.2e-4 + 2.7e-5 + 1e-5 = -8.3e-5.
  EXPECT_EQ(d.epv.daily_net_nmin,
            -(3e-5 * fpi) - 5e-5 * fpi - 4e-5 * fpi - -9e-6 - -8e-6 - -1e-5 + 0.0001 * 0.1);
}

TEST(DailyAllocation, LimitedWithRetranslocationShortReducesPhotosynthesis) {
  Day d;
  d.ns.sminn = 1e-4;
  d.ns.retransn = 1e-5;
  const double day_gpp = 0.006 + 0.002;
  // Uses the literal inputs, since run() lowers both photosynthesis fluxes in this case.
  const double avail_c = day_gpp - d.mr();

  d.run();
  // The whole retranslocated pool is used up and still does not cover the demand.
  EXPECT_EQ(d.nf.retransn_to_npool, 1e-5);
  // The carbon that the N actually taken up can support; anything available beyond it cannot be
  // built into tissue.
  const double plant_calloc = d.uptake() * (d.c_allometry() / d.n_allometry());
  const double excess_c = avail_c - plant_calloc;
  ASSERT_GT(excess_c, 0.0);
  // The excess is removed in proportion to each class's part of photosynthesis: 0.006 / 0.008, or
  // three quarters, from the sunlit leaves and one quarter from the shaded. The ratio of 3 between
  // them therefore survives.
  EXPECT_EQ(d.cf.psnsun_to_cpool, 0.006 - excess_c * (0.006 / day_gpp));
  EXPECT_EQ(d.cf.psnshade_to_cpool, 0.002 - excess_c * (0.002 / day_gpp));
  EXPECT_DOUBLE_EQ(d.cf.psnsun_to_cpool / d.cf.psnshade_to_cpool, 3.0);
  EXPECT_DOUBLE_EQ(d.cf.psnsun_to_cpool + d.cf.psnshade_to_cpool, day_gpp - excess_c);
  EXPECT_NEAR(d.nlc() * d.c_allometry(), plant_calloc, 1e-18);
  expect_growth_balanced(d);
}

TEST(DailyAllocation, LimitedWithoutImmobilizationGivesAllMineralNToThePlant) {
  Day d;
  // No step immobilizes: two release N and the third has a zero flux. The microbes' share of sminn
  // is thus zero, although the plant alone still wants more than the pool holds.
  d.pot.pot_immob = 0.0;
  d.pot.pot_immob_l1s1 = -1e-6;
  d.pot.pot_immob_l2s2 = -2e-6;
  d.pot.pot_immob_l4s3 = 0.0;
  d.ns.sminn = 1e-5;
  const decomp_potentials before = d.pot;
  d.run();
  EXPECT_EQ(d.epv.daily_gross_nimmob, 0.0);
  EXPECT_EQ(d.nf.sminn_to_npool, 1e-5);
  // fpi is 0, but no step has a positive potential flux, so none is rescaled.
  EXPECT_EQ(d.pot.pot_litr1c_loss, before.pot_litr1c_loss);
  EXPECT_EQ(d.pot.pot_litr4c_loss, before.pot_litr4c_loss);
  EXPECT_EQ(d.nf.sminn_to_soil1n_l1, -1e-6);
  EXPECT_EQ(d.cf.litr3c_to_litr2c, 0.2 * 0.0014);
}

TEST(DailyAllocation, NonWoodyAllocatesOnlyLeavesAndFineRoots) {
  Day d(0);
  d.run();
  // Only the leaf and fine root respiration terms are subtracted: 0.008 - 0.0015 = 0.0065. Each
  // unit of new leaf carbon costs 1.3 * 2.2 = 2.86, which gives about 0.00227 of leaf carbon.
  const double avail_c = 0.006 + 0.002 - (0.0005 + 0.0004 + 0.0006);
  EXPECT_NEAR(d.nlc() * 1.3 * (1.0 + 1.2), avail_c, 1e-17);
  EXPECT_GT(d.cf.cpool_to_frootc, 0.0);
  const double stem[] = {d.cf.cpool_to_livestemc,  d.cf.cpool_to_livestemc_storage,
                         d.cf.cpool_to_deadstemc,  d.cf.cpool_to_deadstemc_storage,
                         d.cf.cpool_to_livecrootc, d.cf.cpool_to_livecrootc_storage,
                         d.cf.cpool_to_deadcrootc, d.cf.cpool_to_deadcrootc_storage,
                         d.nf.npool_to_livestemn,  d.nf.npool_to_livestemn_storage,
                         d.nf.npool_to_deadstemn,  d.nf.npool_to_deadstemn_storage,
                         d.nf.npool_to_livecrootn, d.nf.npool_to_livecrootn_storage,
                         d.nf.npool_to_deadcrootn, d.nf.npool_to_deadcrootn_storage};
  for (double f : stem) EXPECT_EQ(f, 0.0);
  expect_growth_balanced(d);
}

TEST(DailyAllocation, LitterWithoutNitrogenAndEmptyPools) {
  Day d;
  // Without nitrogen the pool has no finite C:N ratio, so the N flux must be zero while the carbon
  // still decomposes.
  d.ns.litr1n = 0.0;  // carbon but no nitrogen
  d.cs.litr2c = 0.0;  // no carbon: no fluxes whatever the potentials say
  d.cs.soil4c = 0.0;
  // Ample mineral N keeps the fluxes unscaled, so the full potentials can be expected.
  d.ns.sminn = 1.0;
  d.run();
  EXPECT_EQ(d.nf.litr1n_to_soil1n, 0.0);
  EXPECT_EQ(d.cf.litr1_hr, 0.01 * 0.39);
  EXPECT_EQ(d.nf.sminn_to_soil1n_l1, 3e-5);
  EXPECT_EQ(d.cf.litr2_hr, 0.0);
  EXPECT_EQ(d.cf.litr2c_to_soil2c, 0.0);
  EXPECT_EQ(d.nf.sminn_to_soil2n_l2, 0.0);
  EXPECT_EQ(d.cf.soil4_hr, 0.0);
  EXPECT_EQ(d.nf.soil4n_to_sminn, 0.0);
  // The litr2 and soil4 terms drop out with their empty pools, leaving -7e-5 + 2.7e-5 = -4.3e-5.
  EXPECT_EQ(d.epv.daily_net_nmin, -3e-5 - 4e-5 - -9e-6 - -8e-6 - -1e-5);
}
