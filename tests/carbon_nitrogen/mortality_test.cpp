/*
 * Checks that mortality() moves carbon and nitrogen out of the plant pools into litter, coarse
 * woody debris and fire without creating or losing mass. The tests build parameters with plant(),
 * call mortality() on a state, then read the pools it changed in place and the fluxes it wrote.
 * Random states test the balance, while hand-set states pin single fluxes to exact values. Those
 * expected values copy the order of operations as well as the formula, since regrouping
 * floating-point terms can change the last bit and fail EXPECT_EQ. Pools left unset in the
 * hand-set states must start at zero.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

#include "carbon_nitrogen.h"

namespace {

// The sums depend on declaration order: the pools must fill indices 0 to 29 of both structs, and
// fire_snk must come later or it would be counted twice.
constexpr int kPools = 30;  // the first 30 fields of cstate and nstate

// Copies a struct into an array so that it can be summed by index or compared whole. The struct
// must be trivially copyable and hold nothing but doubles.
template <class State>
std::array<double, sizeof(State) / sizeof(double)> fields(const State& s) {
  std::array<double, sizeof(State) / sizeof(double)> a;
  std::memcpy(a.data(), &s, sizeof(State));
  return a;
}

// Mortality shifts mass between pools or out to fire_snk, so this total must be the same before
// and after a call.
template <class State>
double pools_plus_fire(const State& s) {
  const auto a = fields(s);
  double sum = s.fire_snk;
  for (int i = 0; i < kPools; ++i) sum += a[i];
  return sum;
}

// Overwrites the whole struct, sinks included, so fire_snk starts at a random value and has to be
// compared with a saved copy.
template <class Record>
void fill_random(Record& r, std::mt19937& rng, double lo, double hi) {
  std::uniform_real_distribution<double> u(lo, hi);
  std::array<double, sizeof(Record) / sizeof(double)> a;
  for (double& v : a) v = u(rng);
  std::memcpy(static_cast<void*>(&r), a.data(), sizeof(Record));
}

epconst plant(int woody, double m, double mf) {
  epconst epc;
  epc.woody = woody;
  epc.daily_mortality_turnover = m;
  epc.daily_fire_turnover = mf;
  // The four fractions of a tissue must add up to 1, here 0.3 + 0.4 + 0.1 + 0.2, or its litter
  // fluxes would not sum to the killed share m.
  epc.leaflitr_flab = 0.3, epc.leaflitr_fucel = 0.4, epc.leaflitr_fscel = 0.1,
  epc.leaflitr_flig = 0.2;
  epc.frootlitr_flab = 0.25, epc.frootlitr_fucel = 0.35, epc.frootlitr_fscel = 0.15,
  epc.frootlitr_flig = 0.25;
  epc.leaf_cn = 45.0;
  epc.froot_cn = 60.0;
  epc.deadwood_cn = 500.0;
  return epc;
}

// Mortality never touches soil organic matter, mineral N or the plant pools
// of carbon and nitrogen available for allocation.
void expect_soil_untouched(const cstate& c0, const cstate& c1, const nstate& n0, const nstate& n1) {
  EXPECT_EQ(c1.soil1c, c0.soil1c);
  EXPECT_EQ(c1.soil4c, c0.soil4c);
  EXPECT_EQ(c1.cpool, c0.cpool);
  EXPECT_EQ(n1.soil2n, n0.soil2n);
  EXPECT_EQ(n1.soil3n, n0.soil3n);
  EXPECT_EQ(n1.sminn, n0.sminn);
  EXPECT_EQ(n1.npool, n0.npool);
}

}  // namespace

TEST(Mortality, ConservesCarbonAndNitrogenForWoodyAndNonWoodyTypes) {
  std::mt19937 rng(20261222);
  for (int woody : {1, 0}) {
    for (int trial = 0; trial < 200; ++trial) {
      std::uniform_real_distribution<double> rate(0.0, 0.02);
      const epconst epc = plant(woody, rate(rng), rate(rng));
      cstate cs;
      nstate ns;
      // Wood pools are filled for non-woody types too, which gives the unchanged-pool checks below
      // real values to compare.
      fill_random(cs, rng, 0.0, 3.0);
      fill_random(ns, rng, 0.0, 0.05);
      cflux cf;
      nflux nf;
      const cstate cs0 = cs;
      const nstate ns0 = ns;

      EXPECT_EQ(mortality(epc, cs, cf, ns, nf), 0);
      // The tolerances allow for rounding only: 31 values below 3.0 sum to less than 93 for
      // carbon, and 31 below 0.05 to less than 1.55 for nitrogen, hence the tighter second limit.
      EXPECT_NEAR(pools_plus_fire(cs), pools_plus_fire(cs0), 1e-12);
      EXPECT_NEAR(pools_plus_fire(ns), pools_plus_fire(ns0), 1e-14);
      expect_soil_untouched(cs0, cs, ns0, ns);
      EXPECT_GT(cs.fire_snk, cs0.fire_snk);
      if (!woody) {
        EXPECT_EQ(cs.livestemc, cs0.livestemc);
        EXPECT_EQ(cs.deadcrootc, cs0.deadcrootc);
        EXPECT_EQ(ns.livecrootn, ns0.livecrootn);
        EXPECT_EQ(ns.deadstemn, ns0.deadstemn);
        EXPECT_EQ(cf.m_livestemc_to_cwdc, 0.0);
        EXPECT_EQ(cf.m_deadstemc_to_cwdc, 0.0);
        EXPECT_EQ(cf.m_deadcrootc_to_fire, 0.0);
        EXPECT_EQ(nf.m_livestemn_to_litr1n, 0.0);
        EXPECT_EQ(nf.m_livecrootn_to_cwdn, 0.0);
        EXPECT_EQ(nf.m_deadstemn_to_fire, 0.0);
      }
    }
  }
}

TEST(Mortality, NoRatesNoFluxesPoolsUnchanged) {
  std::mt19937 rng(7);
  cstate cs;
  nstate ns;
  fill_random(cs, rng, 0.0, 3.0);
  fill_random(ns, rng, 0.0, 0.05);
  const cstate cs0 = cs;
  const nstate ns0 = ns;
  cflux cf;
  nflux nf;
  mortality(plant(1, 0.0, 0.0), cs, cf, ns, nf);
  EXPECT_EQ(fields(cs), fields(cs0));
  EXPECT_EQ(fields(ns), fields(ns0));
  EXPECT_EQ(fields(cf), fields(cflux{}));
  EXPECT_EQ(fields(nf), fields(nflux{}));
}

TEST(Mortality, WholePlantMortalitySizedFromThePoolsOnEntry) {
  const double m = 0.01;
  const epconst epc = plant(1, m, 0.0);
  cstate cs;
  cs.leafc = 2.0, cs.frootc = 1.5, cs.leafc_storage = 0.4, cs.deadcrootc_transfer = 0.3;
  cs.gresp_transfer = 0.2, cs.livestemc = 3.0, cs.deadstemc = 20.0, cs.livecrootc = 1.0;
  nstate ns;
  ns.leafn = 0.05, ns.frootn_storage = 0.01, ns.retransn = 0.004;
  ns.livestemn = 0.06, ns.livecrootn = 0.02;
  cflux cf;
  nflux nf;
  mortality(epc, cs, cf, ns, nf);

  EXPECT_EQ(cf.m_leafc_to_litr1c, 0.3 * 2.0 * m);
  EXPECT_EQ(cf.m_leafc_to_litr4c, 0.2 * 2.0 * m);
  EXPECT_EQ(cf.m_frootc_to_litr2c, 0.35 * 1.5 * m);
  EXPECT_EQ(cf.m_leafc_storage_to_litr1c, 0.4 * m);
  EXPECT_EQ(cf.m_deadcrootc_transfer_to_litr1c, 0.3 * m);
  EXPECT_EQ(cf.m_gresp_transfer_to_litr1c, 0.2 * m);
  EXPECT_EQ(cf.m_livestemc_to_cwdc, m * 3.0);
  EXPECT_EQ(cf.m_deadstemc_to_cwdc, m * 20.0);
  // Leaf litter N follows the carbon flux and the fixed C:N of 45, not leafn, whose own ratio here
  // is 2.0 / 0.05 = 40.
  EXPECT_EQ(nf.m_leafn_to_litr1n, cf.m_leafc_to_litr1c / 45.0);
  EXPECT_EQ(nf.m_frootn_to_litr2n, cf.m_frootc_to_litr2c / 60.0);
  EXPECT_EQ(nf.m_frootn_storage_to_litr1n, 0.01 * m);
  EXPECT_EQ(nf.m_retransn_to_litr1n, m * 0.004);
  EXPECT_EQ(nf.m_livestemn_to_cwdn, m * 3.0 / 500.0);
  // Live stems lose 0.01 x 0.06 = 6e-4 N. Debris takes 6e-5 at the dead-wood C:N, and the
  // remaining 5.4e-4 goes to labile litter.
  EXPECT_EQ(nf.m_livestemn_to_litr1n, m * 0.06 - nf.m_livestemn_to_cwdn);
  EXPECT_EQ(nf.m_deadstemn_to_cwdn, m * 20.0 / 500.0);
  EXPECT_EQ(cs.cwdc, m * 3.0 + m * 20.0 + m * 1.0);
  EXPECT_EQ(cs.leafc, 2.0 - 0.3 * 2.0 * m - 0.4 * 2.0 * m - 0.1 * 2.0 * m - 0.2 * 2.0 * m);
}

TEST(Mortality, FireOnlyMovesKilledDeadWoodToDebrisThenBurns) {
  const double mf = 0.004;
  const epconst epc = plant(1, 0.0, mf);
  cstate cs;
  cs.deadstemc = 20.0, cs.deadcrootc = 6.0, cs.livestemc = 2.0, cs.cwdc = 1.0;
  cs.litr2c = 0.5, cs.leafc = 0.8;
  nstate ns;
  ns.deadstemn = 0.04, ns.cwdn = 0.002, ns.litr3n = 0.003;
  cflux cf;
  nflux nf;
  mortality(epc, cs, cf, ns, nf);

  // Fire first kills dead wood into debris at 0.8 mf: 0.0032 x 20 = 0.064. The 0.0 is the
  // whole-plant rate. Burning then applies to the 19.936 that is left.
  const double to_cwd = (mf * 0.8 + 0.0) * 20.0;
  EXPECT_EQ(cf.m_deadstemc_to_cwdc, to_cwd);
  EXPECT_EQ(cf.m_deadstemc_to_fire, (20.0 - to_cwd) * mf * 0.2);
  EXPECT_EQ(cs.deadstemc, 20.0 - to_cwd - cf.m_deadstemc_to_fire);
  // Debris burns after the day's dead wood has joined it: 1.0 + 0.064 + 0.0192 = 1.0832, not the
  // 1.0 on entry. The zero terms are the live wood, which adds nothing without whole-plant
  // mortality.
  const double cwd_after = 1.0 + 0.0 + to_cwd + 0.0 + (mf * 0.8 + 0.0) * 6.0;
  EXPECT_EQ(cf.m_cwdc_to_fire, cwd_after * mf * 0.3);
  EXPECT_EQ(cf.m_livestemc_to_cwdc, 0.0);
  EXPECT_EQ(cf.m_livestemc_to_fire, 2.0 * mf);
  EXPECT_EQ(cf.m_litr2c_to_fire, 0.5 * mf);
  EXPECT_EQ(cf.m_leafc_to_fire, 0.8 * mf);
  EXPECT_EQ(nf.m_leafn_to_fire, 0.8 * mf / 45.0);  // from the leaf carbon, not leafn
  EXPECT_EQ(nf.m_deadstemn_to_cwdn, to_cwd / 500.0);
  EXPECT_EQ(nf.m_deadstemn_to_fire, (0.04 - to_cwd / 500.0) * mf * 0.2);
  EXPECT_EQ(nf.m_litr3n_to_fire, 0.003 * mf);
  EXPECT_EQ(cs.fire_snk, cf.m_leafc_to_fire + cf.m_livestemc_to_fire + cf.m_deadstemc_to_fire +
                             cf.m_deadcrootc_to_fire + cf.m_litr2c_to_fire + cf.m_cwdc_to_fire);
}

TEST(Mortality, NonWoodyFireStillBurnsLitterAndDebris) {
  const double mf = 0.003;
  cstate cs;
  cs.cwdc = 2.0, cs.litr1c = 0.4, cs.livestemc = 5.0, cs.deadstemc = 5.0;
  nstate ns;
  ns.cwdn = 0.004, ns.litr4n = 0.001;
  cflux cf;
  nflux nf;
  // Both rates are nonzero, so the stems stay at 5.0 because of the non-woody type, and debris
  // burns from its entry value of 2.0.
  mortality(plant(0, 0.01, mf), cs, cf, ns, nf);
  EXPECT_EQ(cf.m_cwdc_to_fire, 2.0 * mf * 0.3);
  EXPECT_EQ(nf.m_cwdn_to_fire, 0.004 * mf * 0.3);
  EXPECT_EQ(cf.m_litr1c_to_fire, 0.4 * mf);
  EXPECT_EQ(nf.m_litr4n_to_fire, 0.001 * mf);
  EXPECT_EQ(cf.m_deadstemc_to_cwdc, 0.0);
  EXPECT_EQ(cf.m_deadstemc_to_fire, 0.0);
  EXPECT_EQ(cs.livestemc, 5.0);
  EXPECT_EQ(cs.deadstemc, 5.0);
  EXPECT_EQ(cs.cwdc, 2.0 - 2.0 * mf * 0.3);
}

TEST(Mortality, LiveWoodPoorerInNitrogenThanDeadWoodDrawsFromLabileLitter) {
  const double m = 0.02;
  cstate cs;
  cs.livestemc = 10.0;  // C:N 1000 against a dead-wood C:N of 500
  nstate ns;
  ns.livestemn = 0.01;
  ns.litr1n = 0.5;
  cflux cf;
  nflux nf;
  mortality(plant(1, m, 0.0), cs, cf, ns, nf);
  const double to_cwd = m * 10.0 / 500.0;
  // Debris needs 4e-4 N but the stems lose only 2e-4, so the litter flux is -2e-4. It must not be
  // clamped to zero: litr1n pays the difference, and livestemn still falls by exactly its 2 %, to
  // 0.0098.
  const double to_litter = m * 0.01 - to_cwd;
  EXPECT_LT(to_litter, 0.0);
  EXPECT_EQ(nf.m_livestemn_to_litr1n, to_litter);
  EXPECT_EQ(ns.litr1n, 0.5 + to_litter);
  EXPECT_EQ(ns.livestemn, 0.01 - to_litter - to_cwd);
  EXPECT_EQ(ns.cwdn, to_cwd);
}
