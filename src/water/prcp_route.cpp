// Precipitation routing: snow, interception and throughfall.
#include "water.h"

// The canopy's capacity scales with the rain itself, so it takes the fraction int_coef x all_lai,
// at most all; each branch leaves the other's fluxes unwritten.
int prcp_route(const metvar& metv, double int_coef, double all_lai, wflux& wf) {
  const double prcp = metv.prcp;
  if (metv.tavg > 0.0) {
    const double capacity = prcp * int_coef * all_lai;
    if (prcp > capacity) {
      wf.prcp_to_canopyw = capacity;
      wf.prcp_to_soilw = prcp - capacity;
    } else {
      wf.prcp_to_canopyw = prcp;
      wf.prcp_to_soilw = 0.0;
    }
  } else {
    wf.prcp_to_snoww = prcp;
  }
  return 0;
}
