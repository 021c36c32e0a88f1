// Potential decomposition of litter and soil organic matter.
#include <cmath>

#include "carbon_nitrogen.h"

namespace {

using P = decomp_potentials;

constexpr double kCwdFragmentation = 0.001;  // d-1, base rate of coarse woody debris
constexpr double kDrySoilPsi = -10.0;        // MPa, no decomposition below this water potential

// One decomposing pool of the cascade. Its potential C loss is k x rate
// scalar x C; its mineral N flux is new_n x loss / cn_to, where new_n is the
// N that the new organic matter needs per unit C lost, less what the pool
// brings along: for litter new_n = (1 - respired fraction) - cn_to / (C:N
// of the litter), for the soil pools of fixed C:N a constant.
struct cascade_step {
  double cstate::*c_pool;
  double nstate::*n_pool;  // litter: its N pool; soil: none (fixed C:N)
  double k;                // d-1, base rate constant
  double new_n;            // litter: 1 - respired fraction; soil: the whole term
  double cn_to;            // C:N of the receiving pool
  double inverse_cn_to;    // 1 / cn_to
  double P::*loss;
  double P::*immob;
};

constexpr cascade_step kCascade[] = {
    {&cstate::litr1c, &nstate::litr1n, 0.7, 0.61, 12.0, 0.08333333333333333, &P::pot_litr1c_loss,
     &P::pot_immob_l1s1},
    {&cstate::litr2c, &nstate::litr2n, 0.07, 0.44999999999999996, 12.0, 0.08333333333333333,
     &P::pot_litr2c_loss, &P::pot_immob_l2s2},
    {&cstate::litr4c, &nstate::litr4n, 0.014, 0.71, 10.0, 0.1, &P::pot_litr4c_loss,
     &P::pot_immob_l4s3},
    {&cstate::soil1c, nullptr, 0.07, -0.28, 12.0, 0.08333333333333333, &P::pot_soil1c_loss,
     &P::pot_immob_s1s2},
    {&cstate::soil2c, nullptr, 0.014, -0.29333333333333333, 10.0, 0.1, &P::pot_soil2c_loss,
     &P::pot_immob_s2s3},
    {&cstate::soil3c, nullptr, 0.0014, -0.55, 10.0, 0.1, &P::pot_soil3c_loss, &P::pot_immob_s3s4},
};
constexpr double kLitr4 = 0.014;  // d-1, also releases litr3c
// The recalcitrant pool is respired wholly and mineralizes all of its N.
constexpr double kSoil4 = 0.0001;          // d-1
constexpr double kSoil4Mineralized = 0.1;  // kgN per kgC lost (C:N 10)

// Soil temperature scalar, 1 at 25 deg C, 0 below -10 deg C.
double temperature_scalar(double tsoil) {
  if (tsoil < -10.0)
    return 0.0;
  return std::exp(308.56 * (0.014080540692762603 - 1.0 / (tsoil + 273.15 - 227.13)));
}

// Soil water scalar: 1 above saturation, 0 below -10 MPa, logarithmic between,
// ln(-10 / psi) / ln(-10 / psi_sat) with the site's denominator given.
double water_scalar(double psi, double psi_sat, double log_dry_over_sat) {
  if (psi < kDrySoilPsi)
    return 0.0;
  if (psi > psi_sat)
    return 1.0;
  return std::log(kDrySoilPsi / psi) / log_dry_over_sat;
}

}  // namespace

double decomp_log_dry_over_sat(const siteconst& sitec) {
  return std::log(kDrySoilPsi / sitec.psi_sat);
}

int decomp(double tsoil, const epconst& epc, epvar& epv, const siteconst& sitec, const cstate& cs,
           cflux& cf, const nstate& ns, nflux& nf, decomp_potentials& pot) {
  return decomp(tsoil, epc, epv, sitec, cs, cf, ns, nf, pot, decomp_log_dry_over_sat(sitec));
}

int decomp(double tsoil, const epconst& epc, epvar& epv, const siteconst& sitec, const cstate& cs,
           cflux& cf, const nstate& ns, nflux& nf, decomp_potentials& pot,
           double log_dry_over_sat) {
  epv.t_scalar = temperature_scalar(tsoil);
  epv.w_scalar = water_scalar(epv.psi, sitec.psi_sat, log_dry_over_sat);
  epv.rate_scalar = epv.w_scalar * epv.t_scalar;
  const double rate_scalar = epv.rate_scalar;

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

  // Potential carbon losses and mineral N fluxes (positive: immobilization),
  // and the gross sums of the day; a pool without carbon contributes 0.
  double immob = 0.0;
  double mineralized = 0.0;
  for (const auto& step : kCascade) {
    pot.*step.loss = 0.0;
    double flux = 0.0;
    const double pool = cs.*step.c_pool;
    if (pool > 0.0) {
      pot.*step.loss = step.k * rate_scalar * pool;
      double new_n = step.new_n;
      if (step.n_pool != nullptr && ns.*step.n_pool > 0.0)
        new_n = step.new_n - step.cn_to / (pool / ns.*step.n_pool);
      flux = new_n * pot.*step.loss * step.inverse_cn_to;
    }
    pot.*step.immob = flux;
    if (flux > 0.0)
      immob += flux;
    else
      mineralized -= flux;
  }
  pot.pot_soil4c_loss = 0.0;
  if (cs.soil4c > 0.0)
    pot.pot_soil4c_loss = kSoil4 * rate_scalar * cs.soil4c;
  mineralized += kSoil4Mineralized * pot.pot_soil4c_loss;
  pot.pot_immob = immob;
  pot.pot_mineralized = mineralized;
  epv.daily_gross_nmin = mineralized;

  pot.k_litr4 = kLitr4 * rate_scalar;
  return 0;
}
