// Canopy evapotranspiration.
#include <cstdio>

#include "water.h"
#include "water_internal.h"

namespace {
constexpr double kPpfdHalfSat = 75.0;     // umol m-2 s-1, light for half the maximum conductance
constexpr double kFrostSlope = 0.125;     // per deg C of night minimum below 0
constexpr double kFrostFullClose = -8.0;  // deg C, night minimum of complete closure
constexpr double kMinMultiplier = 1e-8;   // floor of the combined multiplier

// Total leaf conductance to water vapour: the boundary layer in series
// with the stomata and the cuticle in parallel.
double leaf_total_conductance(double gbl, double gs, double gc) {
  return gbl * (gs + gc) / (gbl + gs + gc);
}

// Penman-Monteith rate (kg m-2 s-1) under the day's air.
int pm_rate(const metvar& metv, const day_air& air, double irad, double rv, double rh,
            double* rate) {
  const pmvar pm{metv.tday, metv.pa, metv.vpd, irad, rv, rh};
  return penmon(&pm, air.svp_slope, 0, rate);
}
}  // namespace

int canopy_et(message_sink& msg, const metvar& metv, const epconst& epc, epvar& epv, wflux& wf,
              int store) {
  return canopy_et(msg, metv, day_air_terms(metv), epc, epv, wf, store);
}

int canopy_et(message_sink& msg, const metvar& metv, const day_air& air, const epconst& epc,
              epvar& epv, wflux& wf, int store) {
  int failed = 0;

  const double c = air.gcorr;
  const double gbl = epc.gl_bl * c;
  const double gc = epc.gl_c * c;

  const double m_ppfd_sun = metv.ppfd_per_plaisun / (metv.ppfd_per_plaisun + kPpfdHalfSat);
  const double m_ppfd_shade = metv.ppfd_per_plaishade / (metv.ppfd_per_plaishade + kPpfdHalfSat);

  const double psi = epv.psi;
  double m_psi = 0.0;
  if (psi > epc.psi_close) {
    m_psi = 1.0;
  } else if (psi <= epc.psi_sat) {
    m_psi = 0.0;
  } else {
    m_psi = (epc.psi_sat - psi) / (epc.psi_sat - epc.psi_close);
  }

  const double tmin = metv.tmin;
  double m_tmin = 0.0;
  if (tmin > 0.0) {
    m_tmin = 1.0;
  } else if (tmin < kFrostFullClose) {
    m_tmin = 0.0;
  } else {
    m_tmin = 1.0 + kFrostSlope * tmin;
  }

  // When the start and the end of the reduction coincide, a deficit equal
  // to both is complete reduction, as at the end of any other ramp (the
  // ramp itself would be 0 / 0).
  const double vpd = metv.vpd;
  double m_vpd = 0.0;
  if (vpd < epc.vpd_max) {
    m_vpd = 1.0;
  } else if (vpd > epc.vpd_min || epc.vpd_min == epc.vpd_max) {
    m_vpd = 0.0;
  } else {
    m_vpd = (epc.vpd_min - vpd) / (epc.vpd_min - epc.vpd_max);
  }

  const double m_final = m_psi * (m_vpd * m_tmin);
  double m_final_sun = m_final * m_ppfd_sun;
  if (m_final_sun < kMinMultiplier)
    m_final_sun = kMinMultiplier;
  double m_final_shade = m_final * m_ppfd_shade;
  if (m_final_shade < kMinMultiplier)
    m_final_shade = kMinMultiplier;

  const double gs_sun = epc.gl_smax * m_final_sun * c;
  const double gs_shade = epc.gl_smax * m_final_shade * c;
  const double gt_sun = leaf_total_conductance(gbl, gs_sun, gc);
  const double gt_shade = leaf_total_conductance(gbl, gs_shade, gc);
  const double gce = gbl * epv.proj_lai;

  // Intercepted water evaporates first; transpiration gets what is left of
  // the day, or nothing when the canopy stays wet all day.
  double trans_time = metv.dayl;
  bool transpires = true;
  if (wf.prcp_to_canopyw != 0.0) {
    double e = 0.0;
    if (pm_rate(metv, air, metv.swabs, 1.0 / gce, 1.0 / gce, &e) != 0) {
      msg.print("Error: penmon() for canopy evap... \n");
      failed = 1;
    }
    const double t = wf.prcp_to_canopyw / e;
    if (t <= metv.dayl) {
      wf.canopyw_evap = wf.prcp_to_canopyw;
      trans_time = metv.dayl - t;
    } else {
      wf.canopyw_evap = e * metv.dayl;
      wf.soilw_trans = 0.0;
      transpires = false;
    }
  }
  if (transpires) {
    double r_sun = 0.0;
    double r_shade = 0.0;
    if (pm_rate(metv, air, metv.swabs_per_plaisun, 1.0 / gt_sun, 1.0 / gbl, &r_sun) != 0) {
      msg.print("Error: penmon() for adjusted transpiration... \n");
      failed = 1;
    }
    if (pm_rate(metv, air, metv.swabs_per_plaishade, 1.0 / gt_shade, 1.0 / gbl, &r_shade) != 0) {
      msg.print("Error: penmon() for adjusted transpiration... \n");
      failed = 1;
    }
    wf.soilw_trans = r_sun * epv.plaisun * trans_time + r_shade * epv.plaishade * trans_time;
  }
  wf.canopyw_to_soilw = wf.prcp_to_canopyw - wf.canopyw_evap;

  epv.gl_t_wv_sun = gt_sun;
  epv.gl_t_wv_shade = gt_shade;
  if (store) {
    epv.m_ppfd_sun = m_ppfd_sun;
    epv.m_ppfd_shade = m_ppfd_shade;
    epv.m_psi = m_psi;
    epv.m_tmin = m_tmin;
    epv.m_vpd = m_vpd;
    epv.m_final_sun = m_final_sun;
    epv.m_final_shade = m_final_shade;
    epv.m_co2 = 1.0;
    epv.gl_bl = gbl;
    epv.gl_c = gc;
    epv.gl_s_sun = gs_sun;
    epv.gl_s_shade = gs_shade;
    epv.gl_e_wv = gbl;
    epv.gl_sh = gbl;
    epv.gc_e_wv = gce;
    epv.gc_sh = gce;
  }
  return failed;
}
