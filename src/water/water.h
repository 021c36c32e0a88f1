// Canopy radiation and the water cycle of the day: leaf area and absorbed
// light, precipitation routing, snowmelt, bare-soil evaporation, soil water
// potential, canopy evapotranspiration, outflow and the water state update.
//
// A routine that prints takes the run's message sink first (msg) and prints
// its messages there, never on a stream.
#pragma once

#include "pindor_messages.h"
#include "pindor_records.h"

// Leaf area from leaf carbon (projected, all-sided, sunlit 1 - exp(-lai),
// shaded) and the shortwave and PAR absorbed by the canopy, f = 1 - exp(-k lai),
// in total and per unit sunlit and shaded leaf area; the rest reaches the ground.
// Fails on negative leaf carbon, shaded leaf area or shaded absorption.
//   cs      in: leafc kgC m-2
//   epc     in: avg_proj_sla m2 kgC-1, sla_ratio, lai_ratio, ext_coef
//   metv    in: swavgfd, par W m-2; out: swabs, swtrans, swabs_per_plaisun,
//           swabs_per_plaishade, parabs W m-2, ppfd_per_plaisun,
//           ppfd_per_plaishade umol m-2 s-1
//   epv     out: proj_lai, all_lai, plaisun, plaishade m2 m-2, sun_proj_sla,
//           shade_proj_sla m2 kgC-1
//   albedo  in: surface shortwave albedo (PAR albedo is a third of it)
int radtrans(message_sink& msg, const cstate& cs, const epconst& epc, metvar& metv, epvar& epv,
             double albedo);

// Splits the day's precipitation: snow when tavg <= 0, otherwise rain
// intercepted up to prcp x int_coef x all_lai with the rest to the soil.
//   metv      in: prcp kg m-2 d-1, tavg deg C
//   int_coef  in: canopy interception coefficient, per LAI per day
//   all_lai   in: all-sided leaf area index, m2 m-2
//   wf        out: prcp_to_canopyw, prcp_to_soilw, prcp_to_snoww kg m-2 d-1
int prcp_route(const metvar& metv, double int_coef, double all_lai, wflux& wf);

// Snowmelt 0.65 tavg + R / 335 when tavg > 0, sublimation R / 2845 otherwise,
// R = dayl swtrans 0.6 0.001 kJ m-2 d-1 absorbed by the snow; at most the pack.
//   metv      in: tavg deg C, swtrans W m-2, dayl s
//   wf        out: snoww_to_soilw or snoww_subl kg m-2 d-1
//   snowpack  in: snowpack at the start of the day, kg m-2
int snowmelt(const metvar& metv, wflux& wf, double snowpack);

// Bare-soil evaporation: Penman-Monteith potential over the daylight hours,
// 0.6 of it on a wet day, 0.3 / dsr^2 of it on dry days (at least the rain
// that reached the soil).
//   metv  in: tday deg C, pa Pa, vpd Pa, swtrans W m-2, dayl s
//   wf    in: prcp_to_soilw; out: soilw_evap kg m-2 d-1
//   dsr   days  in-out: days since rain
int baresoil_evap(const metvar& metv, wflux& wf, double* dsr);

// The terms of the day's air that bare-soil evaporation and canopy
// evapotranspiration share, computed once a day by the daily loop from the
// daylight air temperature and the air pressure.
struct day_air {
  double gcorr = 0.0;      // DIM; conductance_correction(tday, pa)
  double svp_slope = 0.0;  // Pa K-1; svp_slope(tday)
};
//   metv  in: tday deg C, pa Pa
day_air day_air_terms(const metvar& metv);

// baresoil_evap with the day's air terms of metv given (day_air_terms).
int baresoil_evap(const metvar& metv, const day_air& air, wflux& wf, double* dsr);

// Soil water potential from the volumetric water content, by the
// retention curve psi = psi_sat * (vwc / vwc_sat)^b (b < 0).
//   sitec      in: soil_depth m, vwc_sat m3 m-3, psi_sat MPa, soil_b
//   soilwater  kg m-2   in: water in the soil profile (start of day)
//   psi        MPa      out: soil water potential
//   vwc        m3 m-3   out: volumetric water content
int soilpsi(const siteconst& sitec, double soilwater, double* psi, double* vwc);

// Sunlit and shaded leaf conductances (stomatal, cuticular, boundary layer)
// under light, soil water, night frost and VPD limits; evaporation of the
// day's intercepted water, then transpiration by Penman-Monteith over the
// daylight left.
//   metv     in: tday, tmin deg C, vpd Pa, swabs, swabs_per_plaisun,
//            swabs_per_plaishade W m-2, ppfd_per_plaisun, ppfd_per_plaishade
//            umol m-2 s-1, pa Pa, dayl s
//   epc      in: psi_close, psi_sat MPa, vpd_max, vpd_min Pa, gl_smax, gl_c,
//            gl_bl m s-1
//   epv      in: psi MPa, proj_lai, plaisun, plaishade m2 m-2; out:
//            gl_t_wv_sun, gl_t_wv_shade m s-1, and with store the multipliers
//            and intermediate conductances (m s-1)
//   wf       in: prcp_to_canopyw; out: canopyw_evap, canopyw_to_soilw,
//            soilw_trans kg m-2 d-1
//   store    in: non-zero stores the multipliers and conductances in epv
int canopy_et(message_sink& msg, const metvar& metv, const epconst& epc, epvar& epv, wflux& wf,
              int store);

// canopy_et with the day's air terms of metv given (day_air_terms).
int canopy_et(message_sink& msg, const metvar& metv, const day_air& air, const epconst& epc,
              epvar& epv, wflux& wf, int store);

// Soil water outflow from the start-of-day soil water W: everything above
// saturation, else half of what lies above field capacity, else nothing.
//   sitec  in: soilw_sat, soilw_fc kg m-2
//   ws     in: soilwater kg m-2 (start of day)
//   wf     out: soilw_outflow kg m-2 d-1
int outflow(const siteconst& sitec, const wstate& ws, wflux& wf);

// Applies the day's water fluxes to the pools and their run-long source and
// sinks, in a fixed order; soil water that would end negative gets the day's
// evaporation and transpiration back (both fluxes then 0). Fails when it is
// still negative.
//   wf  kg m-2 d-1  in-out: the day's fluxes; soilw_evap and soilw_trans may be reset to 0
//   ws  kg m-2      in-out: pools, prcp_src and the five sinks
int daily_water_state_update(message_sink& msg, wflux& wf, wstate& ws);
