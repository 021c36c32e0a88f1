// Potential decomposition of litter and soil organic matter with unlimited
// mineral N: rate = base rate x t_scalar(tsoil) x w_scalar(psi), each step's
// mineral N flux = loss x ((1 - respired fraction) / C:N of the receiving
// pool - 1 / C:N of the source pool); and the fragmentation of coarse woody
// debris into litter.
#include <cmath>

#include "pindor_routines.h"

namespace {

// Base rate constants of the decomposition cascade (d-1).
constexpr double kLitr1 = 0.7;
constexpr double kLitr2 = 0.07;
constexpr double kLitr4 = 0.014;
constexpr double kSoil1 = 0.07;
constexpr double kSoil2 = 0.014;
constexpr double kSoil3 = 0.0014;
constexpr double kSoil4 = 0.0001;
constexpr double kCwdFragmentation = 0.001;

constexpr double kCnSoil12 = 12.0;     // C:N of the fast and medium soil pools
constexpr double kCnSoil34 = 10.0;     // C:N of the slow and recalcitrant soil pools
constexpr double kDrySoilPsi = -10.0;  // MPa, no decomposition below this water potential

// Soil temperature scalar, 1 at 25 deg C, 0 below -10 deg C.
double temperature_scalar(double tsoil) {
  if (tsoil < -10.0)
    return 0.0;
  return std::exp(308.56 * (0.014080540692762603 - 1.0 / (tsoil + 273.15 - 227.13)));
}

// Soil water scalar: 1 above saturation, 0 below -10 MPa, logarithmic between.
double water_scalar(double psi, double psi_sat) {
  if (psi < kDrySoilPsi)
    return 0.0;
  if (psi > psi_sat)
    return 1.0;
  return std::log(kDrySoilPsi / psi) / std::log(kDrySoilPsi / psi_sat);
}

}  // namespace

int decomp(double tsoil, const epconst& epc, epvar& epv, const siteconst& sitec, const cstate& cs,
           cflux& cf, const nstate& ns, nflux& nf, decomp_potentials& pot) {
  epv.t_scalar = temperature_scalar(tsoil);
  epv.w_scalar = water_scalar(epv.psi, sitec.psi_sat);
  epv.rate_scalar = epv.w_scalar * epv.t_scalar;
  const double rate_scalar = epv.rate_scalar;

  // Current C:N of the litter pools that hold nitrogen.
  double cn_l1 = 0.0;
  double cn_l2 = 0.0;
  double cn_l4 = 0.0;
  if (ns.litr1n > 0.0)
    cn_l1 = cs.litr1c / ns.litr1n;
  if (ns.litr2n > 0.0)
    cn_l2 = cs.litr2c / ns.litr2n;
  if (ns.litr4n > 0.0)
    cn_l4 = cs.litr4c / ns.litr4n;

  // Coarse woody debris fragments into the cellulose and lignin litter pools.
  if (epc.woody != 0) {
    const double cwdc_loss = rate_scalar * kCwdFragmentation * cs.cwdc;
    cf.cwdc_to_litr2c = cwdc_loss * epc.deadwood_fucel;
    cf.cwdc_to_litr3c = cwdc_loss * epc.deadwood_fscel;
    cf.cwdc_to_litr4c = cwdc_loss * epc.deadwood_flig;
    nf.cwdn_to_litr2n = cf.cwdc_to_litr2c / epc.deadwood_cn;
    nf.cwdn_to_litr3n = cf.cwdc_to_litr3c / epc.deadwood_cn;
    nf.cwdn_to_litr4n = cf.cwdc_to_litr4c / epc.deadwood_cn;
  }

  // Potential carbon losses and mineral N fluxes (positive: immobilization).
  pot.pot_litr1c_loss = 0.0;
  pot.pot_immob_l1s1 = 0.0;
  if (cs.litr1c > 0.0) {
    pot.pot_litr1c_loss = kLitr1 * rate_scalar * cs.litr1c;
    const double r1 = ns.litr1n > 0.0 ? kCnSoil12 / cn_l1 : 0.0;
    pot.pot_immob_l1s1 = (0.61 - r1) * pot.pot_litr1c_loss * 0.08333333333333333;
  }
  pot.pot_litr2c_loss = 0.0;
  pot.pot_immob_l2s2 = 0.0;
  if (cs.litr2c > 0.0) {
    pot.pot_litr2c_loss = kLitr2 * rate_scalar * cs.litr2c;
    const double r2 = ns.litr2n > 0.0 ? kCnSoil12 / cn_l2 : 0.0;
    pot.pot_immob_l2s2 = (0.44999999999999996 - r2) * pot.pot_litr2c_loss * 0.08333333333333333;
  }
  pot.pot_litr4c_loss = 0.0;
  pot.pot_immob_l4s3 = 0.0;
  if (cs.litr4c > 0.0) {
    pot.pot_litr4c_loss = kLitr4 * rate_scalar * cs.litr4c;
    const double r4 = ns.litr4n > 0.0 ? kCnSoil34 / cn_l4 : 0.0;
    pot.pot_immob_l4s3 = (0.71 - r4) * pot.pot_litr4c_loss * 0.1;
  }
  pot.pot_soil1c_loss = 0.0;
  pot.pot_immob_s1s2 = 0.0;
  if (cs.soil1c > 0.0) {
    pot.pot_soil1c_loss = kSoil1 * rate_scalar * cs.soil1c;
    pot.pot_immob_s1s2 = pot.pot_soil1c_loss * -0.28 * 0.08333333333333333;
  }
  pot.pot_soil2c_loss = 0.0;
  pot.pot_immob_s2s3 = 0.0;
  if (cs.soil2c > 0.0) {
    pot.pot_soil2c_loss = kSoil2 * rate_scalar * cs.soil2c;
    pot.pot_immob_s2s3 = pot.pot_soil2c_loss * -0.29333333333333333 * 0.1;
  }
  pot.pot_soil3c_loss = 0.0;
  pot.pot_immob_s3s4 = 0.0;
  if (cs.soil3c > 0.0) {
    pot.pot_soil3c_loss = kSoil3 * rate_scalar * cs.soil3c;
    pot.pot_immob_s3s4 = pot.pot_soil3c_loss * -0.55 * 0.1;
  }
  pot.pot_soil4c_loss = 0.0;
  if (cs.soil4c > 0.0)
    pot.pot_soil4c_loss = kSoil4 * rate_scalar * cs.soil4c;

  // Gross immobilization and mineralization; the recalcitrant pool
  // mineralizes all of its N.
  const double steps[] = {pot.pot_immob_l1s1, pot.pot_immob_l2s2, pot.pot_immob_l4s3,
                          pot.pot_immob_s1s2, pot.pot_immob_s2s3, pot.pot_immob_s3s4};
  double immob = 0.0;
  double mineralized = 0.0;
  for (const double flux : steps) {
    if (flux > 0.0)
      immob += flux;
    else
      mineralized -= flux;
  }
  mineralized += 0.1 * pot.pot_soil4c_loss;
  pot.pot_immob = immob;
  pot.pot_mineralized = mineralized;
  epv.daily_gross_nmin = mineralized;

  pot.k_litr4 = kLitr4 * rate_scalar;
  return 0;
}
