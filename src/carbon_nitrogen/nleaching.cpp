// Nitrogen leaching: the mobile tenth of the soil mineral N leaves with the
// day's drainage, in proportion to the outflow per unit of soil water left,
// sminn_leached = (sminn * 0.1 / soilwater) * soilw_outflow.
#include "pindor_routines.h"

namespace {
constexpr double kMobileFraction = 0.1;  // mobile share of the soil mineral N
}  // namespace

int nleaching(nstate& ns, nflux& nf, const wstate& ws, const wflux& wf) {
  if (wf.soilw_outflow == 0.0)
    return 0;
  if (ws.soilwater > 0.0) {
    nf.sminn_leached = (ns.sminn * kMobileFraction / ws.soilwater) * wf.soilw_outflow;
  } else {
    // No water is left to hold the mobile N: all of it has gone with the
    // outflow (the ratio above has no value here).
    nf.sminn_leached = ns.sminn * kMobileFraction;
  }
  ns.nleached_snk += nf.sminn_leached;
  ns.sminn -= nf.sminn_leached;
  return 0;
}
