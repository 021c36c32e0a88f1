// One day's input to the daily allocation, shared by the tests of the normal
// and the spinup allocation, with the allocation's arithmetic for checking.
#pragma once

#include "carbon_nitrogen.h"

namespace allocation_test {

// One day's input to the allocation: a woody stand with photosynthesis above
// maintenance respiration and decomposition potentials of every sign.
struct Day {
  cflux cf;
  cstate cs;
  nflux nf;
  nstate ns;
  epconst epc;
  epvar epv;
  decomp_potentials pot;

  // A woody of 0 changes only the flag: the stem and coarse root inputs stay set, and the helpers
  // below drop their terms by testing epc.woody.
  explicit Day(int woody = 1) {
    epc.woody = woody;
    epc.alloc_frootc_leafc = 1.2;
    epc.alloc_newstemc_newleafc = 2.2;
    epc.alloc_crootc_stemc = 0.3;
    epc.alloc_newlivewoodc_newwoodc = 0.1;
    epc.alloc_prop_curgrowth = 0.5;
    epc.leaf_cn = 42.0;
    epc.froot_cn = 58.0;
    epc.livewood_cn = 50.0;
    epc.deadwood_cn = 442.0;

    // Photosynthesis totals 0.008 against a maintenance respiration of 0.0018 (0.0015 when not
    // woody), which leaves 0.0062 (0.0065) before cpool is counted.
    cf.psnsun_to_cpool = 0.006;
    cf.psnshade_to_cpool = 0.002;
    cf.leaf_day_mr = 0.0005;
    cf.leaf_night_mr = 0.0004;
    cf.froot_mr = 0.0006;
    cf.livestem_mr = 0.0002;
    cf.livecroot_mr = 0.0001;
    cs.cpool = 0.01;

    // Litter C:N ratios differ by pool: 50, 100, 100 and 500.
    cs.litr1c = 0.1, ns.litr1n = 0.002;
    cs.litr2c = 0.4, ns.litr2n = 0.004;
    cs.litr3c = 0.2, ns.litr3n = 0.002;
    cs.litr4c = 0.5, ns.litr4n = 0.001;
    cs.soil1c = 0.05, cs.soil2c = 0.5, cs.soil3c = 3.0, cs.soil4c = 10.0;
    ns.sminn = 0.01;
    ns.retransn = 0.002;

    pot.pot_litr1c_loss = 0.01, pot.pot_immob_l1s1 = 3e-5;
    pot.pot_litr2c_loss = 0.002, pot.pot_immob_l2s2 = 5e-5;
    pot.pot_litr4c_loss = 0.001, pot.pot_immob_l4s3 = 4e-5;
    pot.pot_soil1c_loss = 0.0004, pot.pot_immob_s1s2 = -9e-6;
    pot.pot_soil2c_loss = 0.0003, pot.pot_immob_s2s3 = -8e-6;
    pot.pot_soil3c_loss = 0.0002, pot.pot_immob_s3s4 = -1e-5;
    pot.pot_soil4c_loss = 0.0001;
    pot.k_litr4 = 0.0014;
    // Sums only the positive immobilization terms, 1.2e-4; the three negative soil terms stay out.
    // Keep it in step with the litter values above.
    pot.pot_immob = 3e-5 + 5e-5 + 4e-5;
  }

  // Change the inputs before this call; the result helpers below read cf and nf after it.
  int run() { return daily_allocation(cf, cs, nf, ns, epc, epv, pot); }

  double mr() const {
    return cf.leaf_day_mr + cf.leaf_night_mr + cf.froot_mr +
           (epc.woody ? cf.livestem_mr + cf.livecroot_mr : 0.0);
  }
  // Carbon cost per unit of new leaf carbon, the 1.3 factor included: woody 1.3 x (1 + 1.2 + 2.2 x
  // 1.3) = 6.578, otherwise 1.3 x 2.2 = 2.86.
  double c_allometry() const {
    const double f1 = epc.alloc_frootc_leafc, f2 = epc.alloc_newstemc_newleafc,
                 f3 = epc.alloc_crootc_stemc;
    return epc.woody ? 1.3 * (1.0 + f1 + f2 * (1.0 + f3)) : 1.3 * (1.0 + f1);
  }
  // Nitrogen per unit of new leaf carbon, each tissue's carbon divided by its own C:N. New wood is
  // split by f4 into live and dead parts, and 1 + f3 adds coarse roots to stems: about 0.0560
  // woody, 0.0445 otherwise.
  double n_allometry() const {
    const double f1 = epc.alloc_frootc_leafc, f2 = epc.alloc_newstemc_newleafc,
                 f3 = epc.alloc_crootc_stemc, f4 = epc.alloc_newlivewoodc_newwoodc;
    if (!epc.woody)
      return 1.0 / epc.leaf_cn + f1 / epc.froot_cn;
    return 1.0 / epc.leaf_cn + f1 / epc.froot_cn + f2 * f4 * (1.0 + f3) / epc.livewood_cn +
           f2 * (1.0 - f4) * (1.0 + f3) / epc.deadwood_cn;
  }
  // For the woody stand, 0.0062 of available carbon needs about 0.0062 x 0.0560 / 6.578 = 5.28e-5
  // of nitrogen.
  double plant_ndemand(double avail_c) const { return avail_c * (n_allometry() / c_allometry()); }

  // Results after run().
  double nlc() const { return cf.cpool_to_leafc + cf.cpool_to_leafc_storage; }
  double n_allocated() const {
    return nf.npool_to_leafn + nf.npool_to_leafn_storage + nf.npool_to_frootn +
           nf.npool_to_frootn_storage + nf.npool_to_livestemn + nf.npool_to_livestemn_storage +
           nf.npool_to_deadstemn + nf.npool_to_deadstemn_storage + nf.npool_to_livecrootn +
           nf.npool_to_livecrootn_storage + nf.npool_to_deadcrootn + nf.npool_to_deadcrootn_storage;
  }
  // Counts tissue and storage transfers only, without the 1.3 factor that c_allometry includes.
  double c_allocated() const {
    return cf.cpool_to_leafc + cf.cpool_to_leafc_storage + cf.cpool_to_frootc +
           cf.cpool_to_frootc_storage + cf.cpool_to_livestemc + cf.cpool_to_livestemc_storage +
           cf.cpool_to_deadstemc + cf.cpool_to_deadstemc_storage + cf.cpool_to_livecrootc +
           cf.cpool_to_livecrootc_storage + cf.cpool_to_deadcrootc + cf.cpool_to_deadcrootc_storage;
  }
  // Nitrogen entering npool from both sources, the counterpart of n_allocated, which sums what
  // leaves it.
  double uptake() const { return nf.retransn_to_npool + nf.sminn_to_npool; }
};

}  // namespace allocation_test
