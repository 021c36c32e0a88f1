// The initial-state records before any block is read.
#include "init.h"

int presim_state_init(wstate& ws, cstate& cs, nstate& ns, cinit& cinit) {
  ws = wstate{};
  cs = cstate{};
  ns = nstate{};
  cinit = ::cinit{};
  return 0;
}
