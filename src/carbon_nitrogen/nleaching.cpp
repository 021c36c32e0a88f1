// Nitrogen leaching with the day's drainage.
#include "carbon_nitrogen.h"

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
