// The "RAMP_NDEP" block.
#include <cstdio>

#include "init.h"
#include "init_internal.h"

// Reads the block's lines in order from the open init file, gathering failures in one flag instead
// of returning at the first. The file-name line then either supplies one value per simulated year
// or is read and dropped.
int ramp_ndep_init(run_context& ctx, const file& init, ndepcontrol& ndepctrl, int simyears) {
  message_sink& msg = ctx.messages;
  bool ok = scan_keyword(msg, init, "RAMP_NDEP", "Error reading keyword, ramp_ndep_init()\n",
                         "Expecting keyword --> %s in %s\n") == 0;
  if (ok &&
      scan_lines(msg, init,
                 {{&ndepctrl.doramp, 'i', "Error reading ramp Ndep flag: ramp_ndep_init()\n"},
                  {&ndepctrl.ind_year, 'i',
                   "Error reading year of reference for industrial Ndep: ramp_ndep_init()\n"}}))
    ok = false;
  // The last two lines are read even after a failure, so that the block is
  // consumed whole.
  if (scan_lines(
          msg, init,
          {{&ndepctrl.ind_ndep, 'd', "Error reading industrial Ndep value: ramp_ndep_init()\n"}}))
    ok = false;
  // Only exactly 1 loads the file: a flag of 0 or 2 goes to the discard below, as does any earlier
  // failure, so no annual file is opened then.
  if (ok && ndepctrl.doramp == 1) {
    const pindor_init::annual_messages msg = {
        "Error opening annual Ndep file\n",
        "Error allocating for annual Ndep array, ramp_Ndep_init()\n",
        "Error reading annual Ndep array, ctrl_init()\n",
        "Ndep",
        "Error in ramp_ndep_init(): Ndep must be positive\n",
    };
    // Returning here keeps the name line from being read twice, since this call consumes it.
    return pindor_init::annual_array_init(ctx, init, simyears, ndepctrl.ndep_array,
                                          ndepctrl.ndepyear_array, msg);
  }
  if (pindor_init::discard_word(msg, init, "Error scanning annual Ndep filename\n"))
    ok = false;
  return ok ? 0 : 1;
}
