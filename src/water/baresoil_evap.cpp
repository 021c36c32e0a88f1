// Bare-soil evaporation.
#include "water.h"
#include "water_internal.h"

namespace {
constexpr double kSoilBoundaryResistance = 107.0;  // s m-1 at 20 deg C and 101300 Pa
constexpr double kWetDayShare = 0.6;               // share of the potential evaporated on a wet day
constexpr double kDryingCoef = 0.3;  // share on the first dry day, falling as 1 / dsr^2
}  // namespace

int baresoil_evap(const metvar& metv, wflux& wf, double* dsr) {
  return baresoil_evap(metv, day_air_terms(metv), wf, dsr);
}

int baresoil_evap(const metvar& metv, const day_air& air, wflux& wf, double* dsr) {
  const double r = kSoilBoundaryResistance / air.gcorr;
  const pmvar pm{metv.tday, metv.pa, metv.vpd, metv.swtrans, r, r};
  double rate = 0.0;  // kg m-2 s-1
  penmon(&pm, air.svp_slope, 0, &rate);
  const double pot_evap = rate * metv.dayl;  // kg m-2 d-1

  double evap = 0.0;
  if (wf.prcp_to_soilw >= pot_evap) {
    evap = kWetDayShare * pot_evap;
    *dsr = 0.0;
  } else {
    *dsr += 1.0;
    evap = (kDryingCoef / (*dsr * *dsr)) * pot_evap;
    // A small shower evaporates whole and does not advance the drying.
    if (evap < wf.prcp_to_soilw) {
      evap = wf.prcp_to_soilw;
      *dsr -= 1.0;
    }
  }
  wf.soilw_evap = evap;
  return 0;
}
