// Soil water outflow.
#include "water.h"

// Tests saturation before field capacity, so a soil above saturation sheds only the excess over it
// that day.
int outflow(const siteconst& sitec, const wstate& ws, wflux& wf) {
  const double w = ws.soilwater;
  if (w > sitec.soilw_sat) {
    wf.soilw_outflow = w - sitec.soilw_sat;
  } else if (w > sitec.soilw_fc) {
    wf.soilw_outflow = 0.5 * (w - sitec.soilw_fc);
  } else {
    wf.soilw_outflow = 0.0;
  }
  return 0;
}
