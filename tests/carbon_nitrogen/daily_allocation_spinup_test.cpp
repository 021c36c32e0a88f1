/*
 * Compares daily_allocation_spinup with the ordinary allocation. When plant demand plus potential
 * immobilization exceed mineral N, the spinup variant adds a weighted part of the gap to sminn and
 * to ndep_src, then allocates from the raised pool; with no gap or a zero weight both must agree
 * bit for bit.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "allocation_day.h"
#include "carbon_nitrogen.h"

namespace {

using allocation_test::Day;

// A stand short of mineral N: plant demand plus potential immobilization
// exceed sminn.
Day short_of_nitrogen() {
  Day d(0);
  d.ns.sminn = 1e-5;
  d.ns.retransn = 0.0;
  d.ns.ndep_src = 0.5;
  return d;
}

// Take this before the run: a nitrogen-limited allocation can lower the photosynthesis fluxes it
// reads.
double sum_ndemand(const Day& d) {
  const double avail_c = d.cf.psnsun_to_cpool + d.cf.psnshade_to_cpool - d.mr();
  return d.plant_ndemand(avail_c) + d.pot.pot_immob;
}

int run_spinup(Day& d, double weight) {
  return daily_allocation_spinup(d.cf, d.cs, d.nf, d.ns, d.epc, d.epv, d.pot, weight);
}

// Stricter than comparing with ==, since 0.0 and -0.0 have different bytes.
template <class T>
bool same_bytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

TEST(DailyAllocationSpinup, SupplementFillsTheWeightedShortfallAsDeposition) {
  for (const double weight : {1.0, 0.25}) {
    Day d = short_of_nitrogen();
    const double sum = sum_ndemand(d);
    ASSERT_GT(sum, 1e-5);
    // A weight of 0.25 supplies a quarter of the gap, so the day stays limited.
    const double s = (sum - 1e-5) * weight;
    EXPECT_EQ(run_spinup(d, weight), 0);
    EXPECT_EQ(d.ns.sminn, 1e-5 + s);
    EXPECT_EQ(d.ns.ndep_src, 0.5 + s);
    // With the whole shortfall supplied the microbes get their potential;
    // with a part of it they are limited against the raised sminn.
    if (weight == 1.0)
      EXPECT_EQ(d.epv.daily_gross_nimmob, d.pot.pot_immob);
    else
      EXPECT_EQ(d.epv.daily_gross_nimmob, (1e-5 + s) * (d.pot.pot_immob / sum));
    EXPECT_NEAR(d.uptake(), d.n_allocated(), 1e-18);
  }
}

TEST(DailyAllocationSpinup, WithoutShortfallOrWeightItIsTheNormalAllocation) {
  struct Case {
    double sminn;
    double weight;
  };
  // The first case has ample N, so its weight has nothing to scale; the second has a gap but
  // multiplies it by zero.
  for (const Case c : {Case{1.0, 1.0}, Case{1e-5, 0.0}}) {
    Day plain = short_of_nitrogen();
    plain.ns.sminn = c.sminn;
    // Copied before plain runs, because the run changes its records.
    Day spin = plain;
    plain.run();
    run_spinup(spin, c.weight);
    EXPECT_TRUE(same_bytes(plain.cf, spin.cf));
    EXPECT_TRUE(same_bytes(plain.nf, spin.nf));
    EXPECT_TRUE(same_bytes(plain.epv, spin.epv));
    EXPECT_TRUE(same_bytes(plain.pot, spin.pot));
    EXPECT_EQ(spin.ns.sminn, c.sminn);
    EXPECT_EQ(spin.ns.ndep_src, 0.5);
  }
}
