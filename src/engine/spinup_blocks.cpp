// The blocks of a spinup: their length, the steady-state test and the block end.
#include <cmath>

#include "engine.h"
#include "engine_internal.h"

// Sizes the blocks of a spinup and steers it through its phases. The block end runs the test after
// the second summing block only, then reads steady and confirmed to decide whether to stop. A met
// record of 30 years gives blocks of 90, and metyears must be at least 1 because it divides.
int spinup_nblock(int metyears) {
  if (metyears < 50)
    return (100 / metyears) * metyears;
  return metyears;
}

int spinup_steady_test(spinup_state& sp) {
  const double soilc_mean1 = sp.soilc_sum1 / (365 * sp.nblock);
  const double soilc_mean2 = sp.soilc_sum2 / (365 * sp.nblock);
  const double t = (soilc_mean2 - soilc_mean1) / sp.nblock;
  sp.trend = t;
  if (sp.steady == 0) {
    sp.supplement = soilc_mean2 > soilc_mean1 ? 1 : 0;
    sp.steady = std::fabs(t) < kSpinupTolerance ? 1 : 0;
  } else {
    sp.confirmed = std::fabs(t) < kSpinupTolerance ? 1 : 0;
    // A fall beyond the tolerance fails the confirmation but leaves steady set, so a later test
    // can still confirm.
    if (t > kSpinupTolerance) {
      sp.steady = 0;
      sp.supplement = 1;
    }
  }
  return 0;
}

bool spinup_block_end(spinup_state& sp, int maxspinyears) {
  switch (sp.phase) {
    case spinup_phase::supplemented:
      sp.phase = spinup_phase::first_sum;
      break;
    case spinup_phase::first_sum:
      sp.phase = spinup_phase::second_sum;
      break;
    case spinup_phase::second_sum:
      spinup_steady_test(sp);
      sp.phase = spinup_phase::supplemented;
      break;
  }
  if (sp.steady == 1 && sp.confirmed == 1)
    return true;
  return sp.spinyears >= maxspinyears && sp.phase == spinup_phase::supplemented;
}
