// The initial-state records before any block of the initialization file is
// read: every pool, source and sink starts at zero.
#include "pindor_routines.h"

int presim_state_init(wstate& ws, cstate& cs, nstate& ns, cinit& cinit) {
  ws = wstate{};
  cs = cstate{};
  ns = nstate{};
  cinit = ::cinit{};
  return 0;
}
