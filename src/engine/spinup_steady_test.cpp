// The steady-state test at the end of a phase-2 block: the daily means of soil
// carbon over the last phase-1 and phase-2 blocks give the trend
// t = (mean2 - mean1) / nblock (kgC m-2 yr-1). A first pass (|t| < 0.0005)
// sets steady, and the supplement stays on only while soil carbon rises; a
// pass while steady is already set confirms it, and a rise above the
// tolerance clears steady and turns the supplement back on.
#include <cmath>

#include "pindor_routines.h"

namespace {

constexpr double kSteadyTolerance = 0.0005;  // kgC m-2 yr-1

}  // namespace

int spinup_steady_test(spinup_state& sp) {
  sp.soilc_mean1 = sp.soilc_mean1 / (365 * sp.nblock);
  sp.soilc_mean2 = sp.soilc_mean2 / (365 * sp.nblock);
  const double t = (sp.soilc_mean2 - sp.soilc_mean1) / sp.nblock;
  if (sp.steady == 0) {
    sp.supplement = sp.soilc_mean2 > sp.soilc_mean1 ? 1 : 0;
    sp.steady = std::fabs(t) < kSteadyTolerance ? 1 : 0;
  } else {
    sp.confirmed = std::fabs(t) < kSteadyTolerance ? 1 : 0;
    if (t > kSteadyTolerance) {
      sp.steady = 0;
      sp.supplement = 1;
    }
  }
  return 0;
}
