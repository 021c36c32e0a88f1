#include <gtest/gtest.h>

#include <cstring>

#include "pindor_routines.h"

namespace {

// A non-woody stand short of mineral N: the plant demand plus the potential
// immobilization exceed sminn.
struct Day {
  cflux cf;
  cstate cs;
  nflux nf;
  nstate ns;
  epconst epc;
  epvar epv;
  decomp_potentials pot;

  Day() {
    epc.alloc_frootc_leafc = 1.0;
    epc.alloc_prop_curgrowth = 0.6;
    epc.leaf_cn = 25.0;
    epc.froot_cn = 45.0;
    cf.psnsun_to_cpool = 0.004;
    cf.leaf_day_mr = 0.001;
    cs.litr1c = 0.1, ns.litr1n = 0.001;
    pot.pot_litr1c_loss = 0.01, pot.pot_immob_l1s1 = 2e-5, pot.pot_immob = 2e-5;
    ns.sminn = 1e-5;
    ns.ndep_src = 0.5;
  }
  double sum_ndemand() const {
    return 0.003 * ((1.0 / 25.0 + 1.0 / 45.0) / (1.3 * (1.0 + 1.0))) + 2e-5;
  }
};

template <class T>
bool same_bytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

TEST(DailyAllocationSpinup, SupplementFillsTheWeightedShortfallAsDeposition) {
  struct Case {
    double weight;
    bool limited_after;
  };
  for (const Case c : {Case{1.0, false}, Case{0.25, true}}) {
    Day d;
    const double sum = d.sum_ndemand();
    const double s = (sum - 1e-5) * c.weight;
    EXPECT_EQ(daily_allocation_spinup(d.cf, d.cs, d.nf, d.ns, d.epc, d.epv, d.pot, c.weight), 0);
    EXPECT_EQ(d.ns.sminn, 1e-5 + s);
    EXPECT_EQ(d.ns.ndep_src, 0.5 + s);
    // With the whole shortfall supplied the microbes get their potential;
    // with a part of it they are limited against the raised sminn.
    if (c.limited_after)
      EXPECT_EQ(d.epv.daily_gross_nimmob, (1e-5 + s) * (2e-5 / sum));
    else
      EXPECT_EQ(d.epv.daily_gross_nimmob, 2e-5);
    EXPECT_NEAR(d.nf.retransn_to_npool + d.nf.sminn_to_npool,
                d.nf.npool_to_leafn + d.nf.npool_to_leafn_storage + d.nf.npool_to_frootn +
                    d.nf.npool_to_frootn_storage,
                1e-18);
  }
}

TEST(DailyAllocationSpinup, WithoutShortfallOrWeightItIsTheNormalAllocation) {
  struct Case {
    double sminn;
    double weight;
  };
  for (const Case c : {Case{1.0, 1.0}, Case{1e-5, 0.0}}) {
    Day plain, spin;
    plain.ns.sminn = spin.ns.sminn = c.sminn;
    daily_allocation(plain.cf, plain.cs, plain.nf, plain.ns, plain.epc, plain.epv, plain.pot);
    daily_allocation_spinup(spin.cf, spin.cs, spin.nf, spin.ns, spin.epc, spin.epv, spin.pot,
                            c.weight);
    EXPECT_TRUE(same_bytes(plain.cf, spin.cf));
    EXPECT_TRUE(same_bytes(plain.nf, spin.nf));
    EXPECT_TRUE(same_bytes(plain.epv, spin.epv));
    EXPECT_TRUE(same_bytes(plain.pot, spin.pot));
    EXPECT_EQ(spin.ns.sminn, c.sminn);
    EXPECT_EQ(spin.ns.ndep_src, 0.5);
  }
}
