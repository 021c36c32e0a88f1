// The "RAMP_NDEP" block.
#include <cstdio>

#include "init.h"
#include "init_internal.h"
#include "parameter_rows.h"

// Checks the block's keyword, reads its value rows through one row_target, then either hands the
// file-name row to annual_array_init to fill ndepctrl's arrays over simyears or reads that name
// and drops it. A failure is kept in ok while later lines are still read.
int ramp_ndep_init(run_context& ctx, const file& init, ndepcontrol& ndepctrl, int simyears) {
  message_sink& msg = ctx.messages;
  bool ok = scan_keyword(msg, init, "RAMP_NDEP", "Error reading keyword, ramp_ndep_init()\n",
                         "Expecting keyword --> %s in %s\n") == 0;
  constexpr int kFileRow = pindor_init::row_index("ndep.file");
  row_target t(init);
  t.ndep = &ndepctrl;
  if (ok && pindor_init::read_rows(msg, init, t, "RAMP_NDEP", 1, 2))
    ok = false;
  // The last two lines are read even after a failure, so that the block is
  // consumed whole.
  if (pindor_init::read_rows(msg, init, t, "RAMP_NDEP", 3, 3))
    ok = false;
  // Testing ok first keeps a doramp left unread by a failed step from choosing the branch; any
  // value but 1, such as 0 or 2, discards the name.
  if (ok && ndepctrl.doramp == 1) {
    const pindor_init::annual_messages msg = {
        "Error opening annual Ndep file\n",
        "Error allocating for annual Ndep array, ramp_Ndep_init()\n",
        "Error reading annual Ndep array, ctrl_init()\n",
        "Ndep",
        "Error in ramp_ndep_init(): Ndep must be positive\n",
    };
    // ok is true here, so this status alone is the result.
    return pindor_init::annual_array_init(ctx, init, t, kFileRow, simyears, ndepctrl.ndep_array,
                                          ndepctrl.ndepyear_array, msg);
  }
  // Also reached after a failure, where a successful discard leaves ok false and the function
  // still returns 1.
  if (pindor_init::discard_row(msg, init, t, kFileRow, "Error scanning annual Ndep filename\n"))
    ok = false;
  return ok ? 0 : 1;
}
