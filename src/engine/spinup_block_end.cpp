// The end of a spinup block: a phase-2 block is followed by the steady-state
// test and a new cycle at phase 0, the others by the next phase. The spinup
// stops when a test has confirmed the steady state, or, once the maximum
// number of years is reached, at the end of the cycle.
#include "pindor_routines.h"

bool spinup_block_end(spinup_state& sp, int maxspinyears) {
  if (sp.phase == 2) {
    spinup_steady_test(sp);
    sp.phase = 0;
  } else {
    sp.phase = sp.phase + 1;
  }
  if (sp.steady == 1 && sp.confirmed == 1)
    return true;
  return sp.spinyears >= maxspinyears && sp.phase == 0;
}
