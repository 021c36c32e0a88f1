// The engine's loops for the run layer, under names that do not meet the
// API's namespace.
#pragma once

#include "pindor_messages.h"
#include "pindor_records.h"

namespace pindor_loops {

// The normal run (the engine's pindor).
int normal_run(message_sink& msg, const simin& simin, simout& simout);
// The spinup run (spinup_pindor).
int spinup_run(message_sink& msg, const simin& simin, simout& simout, spinup_method method);
// The setup of a loop alone (try_loop_setup).
int setup_only(message_sink& msg, const simin& simin);
// Years per spinup block (spinup_nblock).
int spinup_block_years(int metyears);

}  // namespace pindor_loops
