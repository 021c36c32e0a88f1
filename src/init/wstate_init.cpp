// Initial water state ("W_STATE").
#include <cstdio>

#include "init.h"
#include "init_internal.h"
#include "parameter_rows.h"

// The proportion is of saturation, not field capacity: vwc_sat 0.45, depth 1.0 m and proportion
// 0.5 give 225 kg m-2.
double soilwater_from_proportion(const siteconst& sitec, double proportion) {
  return ((sitec.vwc_sat * sitec.soil_depth) * proportion) * 1000.0;
}

// sitec must already hold soil_depth and the vwc_sat that soil_constants derives; neither is
// checked here.
int wstate_init(message_sink& msg, const file& init, const siteconst& sitec, wstate& ws) {
  if (scan_keyword(msg, init, "W_STATE", "Error reading keyword, wstate_init()\n",
                   "Expexting keyword --> %s in %s\n"))
    return 1;
  row_target t(init);
  t.ws = &ws;
  if (pindor_init::read_rows(msg, init, t, "W_STATE"))
    return 1;
  // Held in the row target because it must be checked and converted before it becomes
  // ws.soilwater.
  const double proportion = t.local.soilwater_proportion;
  // Written so that a value that is not a number fails as well.
  if (!(proportion >= 0.0 && proportion <= 1.0)) {
    msg.print("Error: initial soil water proportion must be >= 0.0 and <= 1.0\n");
    return pindor_init::refused(init, "wstate.soilwater_proportion");
  }
  ws.soilwater = soilwater_from_proportion(sitec, proportion);
  return 0;
}
