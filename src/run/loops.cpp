// The engine's two daily loops as the run calls them. This file sees the
// engine's header alone: the normal loop's name is also the API's namespace.
#include "engine.h"
#include "loops_internal.h"

namespace pindor_loops {

int normal_run(message_sink& msg, const simin& simin, simout& simout) {
  return pindor(msg, simin, simout);
}

int spinup_run(message_sink& msg, const simin& simin, simout& simout, spinup_method method) {
  return spinup_pindor(msg, simin, simout, method);
}

int setup_only(message_sink& msg, const simin& simin) {
  return try_loop_setup(msg, simin);
}

int spinup_block_years(int metyears) {
  return spinup_nblock(metyears);
}

}  // namespace pindor_loops
