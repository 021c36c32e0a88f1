// A complete stand for runs of the daily loop without input files: a
// temperate evergreen needleleaf forest on a loam with synthetic weather.
#pragma once

#include <cmath>
#include <numbers>

#include "pindor_records.h"

namespace pindor_test {

// A temperate evergreen needleleaf stand on a loam, with synthetic weather
// whose met years differ by 0.5 deg C in their maximum temperature, so the
// met year in use can be read back from the daily output of tmax. A low
// mean_tmax (deg C) gives winters with snow.
inline simin evergreen_stand(int metyears, int simyears, double mean_tmax = 20.0) {
  simin in;
  control& ctrl = in.ctrl;
  ctrl.metyears = metyears;
  ctrl.simyears = simyears;
  ctrl.simstartyear = 2000;

  epconst& epc = in.epc;
  epc.woody = 1;
  epc.evergreen = 1;
  epc.c3_psn = 1;
  epc.phenology_flag = 1;
  epc.onday = -1;
  epc.offday = -1;
  epc.transfer_pdays = 0.3;
  epc.litfall_pdays = 0.3;
  epc.leaf_turnover = 0.28;
  epc.froot_turnover = 0.28;
  epc.livewood_turnover = 0.7;
  epc.daily_mortality_turnover = 0.006 * 0.0027397260273972603;
  epc.daily_fire_turnover = 0.003 * 0.0027397260273972603;
  epc.alloc_frootc_leafc = 1.2;
  epc.alloc_newstemc_newleafc = 2.0;
  epc.alloc_newlivewoodc_newwoodc = 0.08;
  epc.alloc_crootc_stemc = 0.27;
  epc.alloc_prop_curgrowth = 0.5;
  epc.avg_proj_sla = 10.0;
  epc.sla_ratio = 2.0;
  epc.lai_ratio = 2.6;
  epc.int_coef = 0.041;
  epc.ext_coef = 0.5;
  epc.flnr = 0.045;
  epc.psi_close = -0.6;
  epc.psi_sat = -2.3;
  epc.vpd_max = 900.0;
  epc.vpd_min = 3500.0;
  epc.gl_smax = 0.0035;
  epc.gl_c = 1.0e-05;
  epc.gl_bl = 0.08;
  epc.froot_cn = 55.0;
  epc.leaf_cn = 45.0;
  epc.livewood_cn = 50.0;
  epc.deadwood_cn = 650.0;
  epc.leaflitr_cn = 95.0;
  epc.leaflitr_flab = 0.30;
  epc.leaflitr_fucel = 0.25;
  epc.leaflitr_fscel = 0.20;
  epc.leaflitr_flig = 0.25;
  epc.frootlitr_flab = 0.32;
  epc.frootlitr_fucel = 0.24;
  epc.frootlitr_fscel = 0.20;
  epc.frootlitr_flig = 0.24;
  epc.deadwood_fucel = 0.42;
  epc.deadwood_fscel = 0.30;
  epc.deadwood_flig = 0.28;

  siteconst& sitec = in.sitec;
  // A loam of 30 % sand, 50 % silt and 20 % clay, 1 m deep.
  sitec.soil_depth = 1.0;
  sitec.soil_b = -6.15;
  sitec.vwc_sat = 0.455;
  sitec.vwc_fc = 0.3614375902263793;
  sitec.psi_sat = -0.0036410452451522916;
  sitec.soilw_sat = 455.0;
  sitec.soilw_fc = 361.43759022637926;
  sitec.elev = 279.0;
  sitec.lat = 36.0;
  sitec.sw_alb = 0.2;
  sitec.ndep = 0.0008;
  sitec.nfix = 0.0004;

  in.co2.co2ppm = 370.0;
  in.ws.soilwater = 0.5 * sitec.soilw_sat;
  in.cinit.max_leafc = 0.2;
  in.cinit.max_stemc = 2.0;
  in.cs.cwdc = 0.5;
  in.cs.litr1c = 0.05;
  in.cs.litr2c = 0.2;
  in.cs.litr3c = 0.1;
  in.cs.litr4c = 0.2;
  in.cs.soil1c = 0.02;
  in.cs.soil2c = 0.2;
  in.cs.soil3c = 2.0;
  in.cs.soil4c = 6.0;
  in.ns.litr1n = 0.001;
  in.ns.sminn = 0.005;
  in.ns.cwdn = in.cs.cwdc / epc.deadwood_cn;
  in.ns.litr2n = in.cs.litr2c / epc.leaflitr_cn;
  in.ns.litr3n = in.cs.litr3c / epc.leaflitr_cn;
  in.ns.litr4n = in.cs.litr4c / epc.leaflitr_cn;
  in.ns.soil1n = in.cs.soil1c / 12.0;
  in.ns.soil2n = in.cs.soil2c / 12.0;
  in.ns.soil3n = in.cs.soil3c / 10.0;
  in.ns.soil4n = in.cs.soil4c / 10.0;

  const int days = metyears * 365;
  metarr& m = in.metarr;
  for (auto* a :
       {&m.tmax, &m.tmin, &m.prcp, &m.vpd, &m.swavgfd, &m.par, &m.dayl, &m.tavg, &m.tavg_ra})
    a->resize(days);
  for (int d = 0; d < days; ++d) {
    const double season = std::sin(2.0 * std::numbers::pi * ((d % 365) - 105) / 365.0);
    m.tmax[d] = mean_tmax + 11.0 * season + 0.5 * (d / 365);
    m.tmin[d] = m.tmax[d] - 11.0;
    m.prcp[d] = (d % 4 == 0) ? 1.2 : 0.0;  // cm
    m.vpd[d] = 900.0 + 500.0 * season;
    m.swavgfd[d] = 380.0 + 170.0 * season;
    m.par[d] = m.swavgfd[d] * 0.45;
    m.dayl[d] = 43200.0 + 9000.0 * season;
    m.tavg[d] = (m.tmin[d] + m.tmax[d]) * 0.5;
  }
  m.tavg_ra = m.tavg;  // the running mean of a smooth seasonal curve is close to the curve
  return in;
}

}  // namespace pindor_test
