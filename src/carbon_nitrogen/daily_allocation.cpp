// Daily allocation of the carbon gain to new tissue under nitrogen limitation.
#include "carbon_nitrogen.h"
#include "carbon_nitrogen_internal.h"

namespace {

constexpr double kGrowthRespFactor = 1.0 + kGrowthRespShare;  // new tissue C and its respiration

// Outcome of the competition: whether mineral N is short (nlimit 1) and then
// the fraction fpi of the potential immobilization that the microbes get,
// which scales the potential carbon loss and mineral N flux of every
// immobilizing step.
struct competition {
  int nlimit = 0;
  double fpi = 0.0;
};

void limit_step(const competition& k, double& loss, double& immob) {
  if (k.nlimit == 1 && immob > 0.0) {
    loss = loss * k.fpi;
    immob = immob * k.fpi;
  }
}

// One decomposition step: the respired and retained carbon, the organic N
// moved with it and the mineral N flux. Organic N leaves a litter pool at its
// current C:N, a soil pool at its fixed C:N (n_per_c = 1/12 or 1/10).
struct decomp_step {
  double cstate::*c;
  double nstate::*n;  // litter N pool; nullptr for a soil pool
  double decomp_potentials::*loss;
  double decomp_potentials::*immob;
  double respired;
  double retained;
  double n_per_c;  // soil pools only
  double cflux::*hr;
  double cflux::*c_to_next;
  double nflux::*n_to_next;
  double nflux::*sminn_to_next;
};

constexpr decomp_step kLitter1 = {&cstate::litr1c,
                                  &nstate::litr1n,
                                  &decomp_potentials::pot_litr1c_loss,
                                  &decomp_potentials::pot_immob_l1s1,
                                  0.39,
                                  0.61,
                                  0.0,
                                  &cflux::litr1_hr,
                                  &cflux::litr1c_to_soil1c,
                                  &nflux::litr1n_to_soil1n,
                                  &nflux::sminn_to_soil1n_l1};
constexpr decomp_step kLitter2 = {&cstate::litr2c,
                                  &nstate::litr2n,
                                  &decomp_potentials::pot_litr2c_loss,
                                  &decomp_potentials::pot_immob_l2s2,
                                  0.55,
                                  0.44999999999999996,
                                  0.0,
                                  &cflux::litr2_hr,
                                  &cflux::litr2c_to_soil2c,
                                  &nflux::litr2n_to_soil2n,
                                  &nflux::sminn_to_soil2n_l2};
constexpr decomp_step kLitter4 = {&cstate::litr4c,
                                  &nstate::litr4n,
                                  &decomp_potentials::pot_litr4c_loss,
                                  &decomp_potentials::pot_immob_l4s3,
                                  0.29,
                                  0.71,
                                  0.0,
                                  &cflux::litr4_hr,
                                  &cflux::litr4c_to_soil3c,
                                  &nflux::litr4n_to_soil3n,
                                  &nflux::sminn_to_soil3n_l4};
constexpr decomp_step kSoil1 = {&cstate::soil1c,
                                nullptr,
                                &decomp_potentials::pot_soil1c_loss,
                                &decomp_potentials::pot_immob_s1s2,
                                0.28,
                                0.72,
                                0.08333333333333333,
                                &cflux::soil1_hr,
                                &cflux::soil1c_to_soil2c,
                                &nflux::soil1n_to_soil2n,
                                &nflux::sminn_to_soil2n_s1};
constexpr decomp_step kSoil2 = {&cstate::soil2c,
                                nullptr,
                                &decomp_potentials::pot_soil2c_loss,
                                &decomp_potentials::pot_immob_s2s3,
                                0.46,
                                0.54,
                                0.08333333333333333,
                                &cflux::soil2_hr,
                                &cflux::soil2c_to_soil3c,
                                &nflux::soil2n_to_soil3n,
                                &nflux::sminn_to_soil3n_s2};
constexpr decomp_step kSoil3 = {&cstate::soil3c,
                                nullptr,
                                &decomp_potentials::pot_soil3c_loss,
                                &decomp_potentials::pot_immob_s3s4,
                                0.55,
                                0.44999999999999996,
                                0.1,
                                &cflux::soil3_hr,
                                &cflux::soil3c_to_soil4c,
                                &nflux::soil3n_to_soil4n,
                                &nflux::sminn_to_soil4n_s3};

// Applies one step when its pool holds carbon; true when it did.
bool decompose(const decomp_step& s, const competition& k, cflux& cf, const cstate& cs, nflux& nf,
               const nstate& ns, decomp_potentials& pot) {
  if (!(cs.*s.c > 0.0))
    return false;
  limit_step(k, pot.*s.loss, pot.*s.immob);
  const double loss = pot.*s.loss;
  cf.*s.hr = loss * s.respired;
  cf.*s.c_to_next = loss * s.retained;
  if (s.n != nullptr)
    nf.*s.n_to_next = ns.*s.n > 0.0 ? loss / (cs.*s.c / ns.*s.n) : 0.0;
  else
    nf.*s.n_to_next = loss * s.n_per_c;
  nf.*s.sminn_to_next = pot.*s.immob;
  return true;
}

// New growth of the day from nlc (new leaf carbon, displayed plus storage).
void allocate_growth(double nlc, cflux& cf, nflux& nf, const epconst& epc) {
  const double f1 = epc.alloc_frootc_leafc;
  const double f2 = epc.alloc_newstemc_newleafc;
  const double f3 = epc.alloc_crootc_stemc;
  const double f4 = epc.alloc_newlivewoodc_newwoodc;
  const double g1 = epc.alloc_prop_curgrowth;
  const double cnl = epc.leaf_cn;
  const double cnfr = epc.froot_cn;
  const double cnlw = epc.livewood_cn;
  const double cndw = epc.deadwood_cn;

  cf.cpool_to_leafc = nlc * g1;
  cf.cpool_to_leafc_storage = (1.0 - g1) * nlc;
  cf.cpool_to_frootc = nlc * g1 * f1;
  cf.cpool_to_frootc_storage = (1.0 - g1) * nlc * f1;
  if (epc.woody) {
    cf.cpool_to_livestemc = nlc * g1 * f4 * f2;
    cf.cpool_to_livestemc_storage = (1.0 - g1) * nlc * f4 * f2;
    cf.cpool_to_deadstemc = (1.0 - f4) * nlc * g1 * f2;
    cf.cpool_to_deadstemc_storage = (1.0 - f4) * (1.0 - g1) * nlc * f2;
    cf.cpool_to_livecrootc = cf.cpool_to_livestemc * f3;
    cf.cpool_to_livecrootc_storage = cf.cpool_to_livestemc_storage * f3;
    cf.cpool_to_deadcrootc = cf.cpool_to_deadstemc * f3;
    cf.cpool_to_deadcrootc_storage = cf.cpool_to_deadstemc_storage * f3;
  }
  // Growth respiration of storage growth is paid at once, not stored.
  cf.cpool_to_gresp_storage = 0.0;

  nf.npool_to_leafn = g1 * (nlc / cnl);
  nf.npool_to_leafn_storage = (1.0 - g1) * (nlc / cnl);
  nf.npool_to_frootn = g1 * (nlc * f1 / cnfr);
  nf.npool_to_frootn_storage = (1.0 - g1) * (nlc * f1 / cnfr);
  if (epc.woody) {
    const double live = nlc * f4 * f2;          // new live stem C
    const double dead = nlc * (1.0 - f4) * f2;  // new dead stem C
    nf.npool_to_livestemn = g1 * (live / cnlw);
    nf.npool_to_livestemn_storage = (1.0 - g1) * (live / cnlw);
    nf.npool_to_deadstemn = g1 * (dead / cndw);
    nf.npool_to_deadstemn_storage = (1.0 - g1) * (dead / cndw);
    nf.npool_to_livecrootn = g1 * (live * f3 / cnlw);
    nf.npool_to_livecrootn_storage = (1.0 - g1) * (live * f3 / cnlw);
    nf.npool_to_deadcrootn = g1 * (dead * f3 / cndw);
    nf.npool_to_deadcrootn_storage = (1.0 - g1) * (dead * f3 / cndw);
  }
}

}  // namespace

allocation_demand allocation_demands(const cflux& cf, const cstate& cs, const epconst& epc,
                                     const decomp_potentials& pot) {
  allocation_demand d;
  d.day_gpp = cf.psnsun_to_cpool + cf.psnshade_to_cpool;
  double mr = cf.leaf_day_mr + cf.leaf_night_mr + cf.froot_mr;
  if (epc.woody)
    mr += cf.livestem_mr + cf.livecroot_mr;
  d.avail_c = d.day_gpp - mr;
  if (d.avail_c < 0.0)
    d.avail_c = 0.0;
  // A carbon deficit is paid back before any new growth.
  if (cs.cpool < 0.0) {
    if (-cs.cpool < d.avail_c)
      d.avail_c += cs.cpool;
    else
      d.avail_c = 0.0;
  }

  const double f1 = epc.alloc_frootc_leafc;
  const double f2 = epc.alloc_newstemc_newleafc;
  const double f3 = epc.alloc_crootc_stemc;
  const double f4 = epc.alloc_newlivewoodc_newwoodc;
  if (epc.woody) {
    d.c_allometry = kGrowthRespFactor * (1.0 + f1 + f2 * (1.0 + f3));
    d.n_allometry = 1.0 / epc.leaf_cn + f1 / epc.froot_cn + f2 * f4 * (1.0 + f3) / epc.livewood_cn +
                    f2 * (1.0 - f4) * (1.0 + f3) / epc.deadwood_cn;
  } else {
    d.c_allometry = kGrowthRespFactor * (1.0 + f1);
    d.n_allometry = 1.0 / epc.leaf_cn + f1 / epc.froot_cn;
  }

  d.plant_ndemand = d.avail_c * (d.n_allometry / d.c_allometry);
  d.sum_ndemand = d.plant_ndemand + pot.pot_immob;
  return d;
}

void allocate_against_sminn(const allocation_demand& d, cflux& cf, const cstate& cs, nflux& nf,
                            const nstate& ns, const epconst& epc, epvar& epv,
                            decomp_potentials& pot) {
  competition k;
  double actual_immob = 0.0;
  double plant_calloc = d.avail_c;
  if (d.sum_ndemand <= ns.sminn) {
    // Enough mineral N: the plant draws on retranslocated and mineral N in
    // proportion to the two pools.
    actual_immob = pot.pot_immob;
    const double plant_n = ns.retransn + ns.sminn;
    nf.retransn_to_npool = plant_n != 0.0 ? (ns.retransn / plant_n) * d.plant_ndemand : 0.0;
    nf.sminn_to_npool = d.plant_ndemand - nf.retransn_to_npool;
  } else {
    // Mineral N is shared in proportion to the two demands; the plant makes
    // up its share from retranslocated N as far as that goes.
    k.nlimit = 1;
    actual_immob = ns.sminn * (pot.pot_immob / d.sum_ndemand);
    k.fpi = pot.pot_immob != 0.0 ? actual_immob / pot.pot_immob : 0.0;
    nf.sminn_to_npool = ns.sminn - actual_immob;
    const double rest = d.plant_ndemand - nf.sminn_to_npool;
    if (rest <= ns.retransn) {
      nf.retransn_to_npool = rest;
    } else {
      // Growth is cut to the N taken up; photosynthesis loses the carbon
      // that cannot be used, keeping its sunlit-to-shaded ratio.
      nf.retransn_to_npool = ns.retransn;
      const double plant_nalloc = nf.retransn_to_npool + nf.sminn_to_npool;
      plant_calloc = plant_nalloc * (d.c_allometry / d.n_allometry);
      const double excess_c = d.avail_c - plant_calloc;
      cf.psnsun_to_cpool -= excess_c * (cf.psnsun_to_cpool / d.day_gpp);
      cf.psnshade_to_cpool -= excess_c * (cf.psnshade_to_cpool / d.day_gpp);
    }
  }

  allocate_growth(plant_calloc / d.c_allometry, cf, nf, epc);

  // Actual decomposition: immobilizing steps get the fraction fpi of their
  // potential when mineral N is short.
  double net_nmin = 0.0;
  if (decompose(kLitter1, k, cf, cs, nf, ns, pot))
    net_nmin = -pot.pot_immob_l1s1;
  if (decompose(kLitter2, k, cf, cs, nf, ns, pot))
    net_nmin = net_nmin - pot.pot_immob_l2s2;
  // Shielded cellulose is released into litter 2 at the lignin rate, and is
  // limited together with the lignin step.
  if (cs.litr3c > 0.0) {
    if (k.nlimit == 1 && pot.pot_immob_l4s3 > 0.0) {
      cf.litr3c_to_litr2c = cs.litr3c * pot.k_litr4 * k.fpi;
      nf.litr3n_to_litr2n = ns.litr3n * pot.k_litr4 * k.fpi;
    } else {
      cf.litr3c_to_litr2c = cs.litr3c * pot.k_litr4;
      nf.litr3n_to_litr2n = ns.litr3n * pot.k_litr4;
    }
  }
  if (decompose(kLitter4, k, cf, cs, nf, ns, pot))
    net_nmin = net_nmin - pot.pot_immob_l4s3;
  if (decompose(kSoil1, k, cf, cs, nf, ns, pot))
    net_nmin = net_nmin - pot.pot_immob_s1s2;
  if (decompose(kSoil2, k, cf, cs, nf, ns, pot))
    net_nmin = net_nmin - pot.pot_immob_s2s3;
  if (decompose(kSoil3, k, cf, cs, nf, ns, pot))
    net_nmin = net_nmin - pot.pot_immob_s3s4;
  // The recalcitrant pool is never limited and mineralizes all its N.
  if (cs.soil4c > 0.0) {
    cf.soil4_hr = pot.pot_soil4c_loss;
    nf.soil4n_to_sminn = pot.pot_soil4c_loss * 0.1;
    net_nmin = net_nmin + nf.soil4n_to_sminn;
  }

  epv.daily_net_nmin = net_nmin;
  epv.daily_gross_nimmob = actual_immob;
}

int daily_allocation(cflux& cf, const cstate& cs, nflux& nf, const nstate& ns, const epconst& epc,
                     epvar& epv, decomp_potentials& pot) {
  const allocation_demand d = allocation_demands(cf, cs, epc, pot);
  allocate_against_sminn(d, cf, cs, nf, ns, epc, epv, pot);
  return 0;
}
