// Maintenance respiration of the living tissues.
#include <cmath>

#include "carbon_nitrogen.h"
#include "carbon_nitrogen_internal.h"

namespace {

constexpr double kBaseRate = 0.218;                    // kgC kgN-1 d-1 at 20 deg C
constexpr double kSecondsPerDay = 86400.0;             // s
constexpr double kPerSecond = 1.1574074074074073e-05;  // 1 / 86400 s-1
constexpr double kAreaRateFactor = 963.6228518919386;  // kgC m-2 d-1 to umol CO2 m-2 s-1

// The Q10 = 2 temperature response relative to 20 deg C.
double q10_response(double t) {
  return std::pow(2.0, (t - 20.0) * 0.1);
}

// The responses at the day's air temperatures.
void air_responses(const metvar& metv, day_temperature_terms& terms) {
  terms.q10_tday = q10_response(metv.tday);
  terms.q10_tnight = q10_response(metv.tnight);
  terms.q10_tavg = q10_response(metv.tavg);
}

}  // namespace

day_temperature_terms day_temperature_response(const metvar& metv) {
  day_temperature_terms terms;
  terms.leaf = leaf_temperature_response(metv.tday);
  air_responses(metv, terms);
  return terms;
}

int m_resp(const cstate& cs, const nstate& ns, const epconst& epc, const metvar& metv, cflux& cf,
           epvar& epv) {
  day_temperature_terms terms;
  air_responses(metv, terms);
  return m_resp(cs, ns, epc, metv, cf, epv, terms);
}

int m_resp(const cstate& cs, const nstate& ns, const epconst& epc, const metvar& metv, cflux& cf,
           epvar& epv, const day_temperature_terms& terms) {
  // Leaves: split into the daylight and the night part of the day; the area
  // rates for photosynthesis use the leaf N per projected leaf area of each
  // canopy class.
  if (cs.leafc != 0.0) {
    const double rate = ns.leafn * kBaseRate;
    const double q_day = terms.q10_tday;
    cf.leaf_day_mr = q_day * metv.dayl * rate * kPerSecond;
    epv.dlmr_area_sun =
        q_day * (1.0 / (epv.sun_proj_sla * epc.leaf_cn)) * kBaseRate * kAreaRateFactor;
    epv.dlmr_area_shade =
        q_day * (1.0 / (epv.shade_proj_sla * epc.leaf_cn)) * kBaseRate * kAreaRateFactor;
    cf.leaf_night_mr = terms.q10_tnight * (kSecondsPerDay - metv.dayl) * rate * kPerSecond;
  } else {
    cf.leaf_day_mr = 0.0;
    cf.leaf_night_mr = 0.0;
    epv.dlmr_area_sun = 0.0;
    epv.dlmr_area_shade = 0.0;
  }

  // Fine roots and live coarse roots respire at the soil temperature.
  const double q_soil = cs.frootc != 0.0 || epc.woody != 0 ? q10_response(metv.tsoil) : 0.0;
  if (cs.frootc != 0.0)
    cf.froot_mr = q_soil * ns.frootn * kBaseRate;
  else
    cf.froot_mr = 0.0;

  // Live wood; dead wood and the storage and transfer pools respire nothing.
  if (epc.woody != 0) {
    cf.livestem_mr = terms.q10_tavg * ns.livestemn * kBaseRate;
    cf.livecroot_mr = q_soil * ns.livecrootn * kBaseRate;
  }
  return 0;
}
