// The terms of the day's air that the evaporation routines share.
#include "water.h"
#include "water_internal.h"

day_air day_air_terms(const metvar& metv) {
  day_air air;
  air.gcorr = conductance_correction(metv.tday, metv.pa);
  air.svp_slope = svp_slope(metv.tday);
  return air;
}
