// Morning clean-up of the pools below their thresholds.
#include <array>

#include "engine_internal.h"

namespace {

constexpr double kLeafThreshold = 1e-7;   // kgC m-2
constexpr double kPoolThreshold = 1e-20;  // kgC, kgN or kg water m-2

// Empties pool into target.
void move_all(double& pool, double& target) {
  target += pool;
  pool = 0.0;
}

// A carbon pool tested against kPoolThreshold, and its nitrogen companion.
struct tissue_test {
  double cstate::*pool;
  double cstate::*target;
  double nstate::*npool;
  double nstate::*ntarget;
};

// The tests after the leaves, in order: wood and debris to the labile litter,
// then litter and soil organic matter to their respiration sinks.
constexpr std::array<tissue_test, 13> kTissueTests = {{
    {&cstate::livestemc, &cstate::litr1c, &nstate::livestemn, &nstate::litr1n},
    {&cstate::deadstemc, &cstate::litr1c, &nstate::deadstemn, &nstate::litr1n},
    {&cstate::livecrootc, &cstate::litr1c, &nstate::livecrootn, &nstate::litr1n},
    {&cstate::deadcrootc, &cstate::litr1c, &nstate::deadcrootn, &nstate::litr1n},
    {&cstate::cwdc, &cstate::litr1c, &nstate::cwdn, &nstate::litr1n},
    {&cstate::litr1c, &cstate::litr1_hr_snk, &nstate::litr1n, &nstate::nvol_snk},
    {&cstate::litr2c, &cstate::litr2_hr_snk, &nstate::litr2n, &nstate::nvol_snk},
    {&cstate::litr3c, &cstate::litr4_hr_snk, &nstate::litr3n, &nstate::nvol_snk},
    {&cstate::litr4c, &cstate::litr4_hr_snk, &nstate::litr4n, &nstate::nvol_snk},
    {&cstate::soil1c, &cstate::soil1_hr_snk, &nstate::soil1n, &nstate::nvol_snk},
    {&cstate::soil2c, &cstate::soil2_hr_snk, &nstate::soil2n, &nstate::nvol_snk},
    {&cstate::soil3c, &cstate::soil3_hr_snk, &nstate::soil3n, &nstate::nvol_snk},
    {&cstate::soil4c, &cstate::soil4_hr_snk, &nstate::soil4n, &nstate::nvol_snk},
}};

}  // namespace

int precision_control(wstate& ws, cstate& cs, nstate& ns) {
  // Leaves have their own, larger threshold, and the fine roots go with them.
  if (cs.leafc < kLeafThreshold) {
    move_all(cs.leafc, cs.litr1c);
    move_all(cs.frootc, cs.litr1c);
    move_all(ns.leafn, ns.litr1n);
    move_all(ns.frootn, ns.litr1n);
  }
  for (const tissue_test& t : kTissueTests) {
    if (cs.*(t.pool) < kPoolThreshold) {
      move_all(cs.*(t.pool), cs.*(t.target));
      move_all(ns.*(t.npool), ns.*(t.ntarget));
    }
  }
  if (ns.sminn < kPoolThreshold)
    move_all(ns.sminn, ns.nvol_snk);
  if (ns.retransn < kPoolThreshold)
    move_all(ns.retransn, ns.litr1n);
  if (ws.soilwater < kPoolThreshold)
    move_all(ws.soilwater, ws.soilevap_snk);
  if (ws.snowpack < kPoolThreshold)
    move_all(ws.snowpack, ws.snowsubl_snk);
  if (ws.canopyw < kPoolThreshold)
    move_all(ws.canopyw, ws.canopyevap_snk);
  return 0;
}
