// Run totals start at zero.
#include "engine_fields_internal.h"
#include "engine_internal.h"

// Clears the running sources, sinks and cumulative totals, so that what a run adds to them counts
// from its own start.
int zero_srcsnk(cstate& cs, nstate& ns, wstate& ws, summary& summary) {
  ws.prcp_src = 0.0;
  ws.outflow_snk = 0.0;
  ws.soilevap_snk = 0.0;
  ws.snowsubl_snk = 0.0;
  ws.canopyevap_snk = 0.0;
  ws.trans_snk = 0.0;
  cs.psnsun_src = 0.0;
  cs.psnshade_src = 0.0;
  // Carbon sinks are cleared through the member pointers in kCarbonSinks, so a new sink must be
  // listed there.
  for (double cstate::*sink : engine_fields::kCarbonSinks) cs.*sink = 0.0;
  ns.nfix_src = 0.0;
  ns.ndep_src = 0.0;
  ns.nleached_snk = 0.0;
  ns.nvol_snk = 0.0;
  ns.fire_snk = 0.0;
  summary.cum_npp = 0.0;
  summary.cum_nep = 0.0;
  summary.cum_nbp = 0.0;
  summary.cum_gpp = 0.0;
  summary.cum_mr = 0.0;
  summary.cum_gr = 0.0;
  summary.cum_hr = 0.0;
  summary.cum_fire = 0.0;
  return 0;
}
