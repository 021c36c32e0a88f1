// The "CO2_CONTROL" block.
#include <cstdio>

#include "init.h"
#include "init_internal.h"
#include "parameter_rows.h"

int co2_init(run_context& ctx, const file& init, co2control& co2, int simyears) {
  message_sink& msg = ctx.messages;
  constexpr const char* kNameError = "Error scanning annual co2 filename\n";
  // The file-name line is read even after a failure, so that the block is
  // consumed whole.
  constexpr int kFileRow = pindor_init::row_index("co2.file");
  row_target t(init);
  t.co2 = &co2;
  if (scan_keyword(msg, init, "CO2_CONTROL", "Error reading keyword, co2_init()\n",
                   "Expecting keyword --> %s in %s\n") ||
      pindor_init::read_rows(msg, init, t, "CO2_CONTROL", 1, 2)) {
    pindor_init::discard_row(msg, init, t, kFileRow, kNameError);
    return 1;
  }
  bool ok = true;
  if (co2.varco2 == 0) {
    ok = pindor_init::discard_row(msg, init, t, kFileRow, kNameError) == 0;
  } else {
    const pindor_init::annual_messages msg = {
        "Error opening annual CO2 file\n",
        "Error allocating for annual CO2 array, co2_init()\n",
        "Error reading annual CO2 array, ctrl_init()\n",
        "CO2",
        "Error in co2_init(): co2 (ppm) must be positive\n",
    };
    ok = pindor_init::annual_array_init(ctx, init, t, kFileRow, simyears, co2.co2ppm_array,
                                        co2.co2year_array, msg) == 0;
  }
  // The constant, once read, is checked whatever the file-name line held.
  if (co2.co2ppm < 0.0) {
    msg.print("Error in co2_init(): co2 (ppm) must be positive\n");
    pindor_init::refused(init, "co2.co2ppm");
    ok = false;
  }
  return ok ? 0 : 1;
}
