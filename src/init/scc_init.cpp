// The "CLIM_CHANGE" block.
#include <cstdio>

#include "init.h"
#include "init_internal.h"
#include "parameter_rows.h"

int scc_init(message_sink& msg, const file& init, climchange& scc) {
  if (scan_keyword(msg, init, "CLIM_CHANGE", "Error reading keyword, scc_init()\n",
                   "Expecting keyword --> %s in %s\n"))
    return 1;
  row_target t(init);
  t.scc = &scc;
  if (pindor_init::read_rows(msg, init, t, "CLIM_CHANGE"))
    return 1;
  // The multipliers must not be negative; each is checked on its own so
  // that every bad one is reported. Zero is allowed.
  const struct {
    double value;
    const char* message;
    const char* row;
  } multipliers[] = {
      {scc.s_prcp, "Error in scc_init(): prcp scalar must be positive\n", "climate.s_prcp"},
      {scc.s_vpd, "Error in scc_init(): vpd scalar must be positive\n", "climate.s_vpd"},
      {scc.s_swavgfd, "Error in scc_init(): swavgfd scalar must be positive\n",
       "climate.s_swavgfd"},
  };
  int status = 0;
  for (const auto& m : multipliers) {
    if (m.value >= 0.0)
      continue;
    msg.print("%s", m.message);
    if (status == 0)
      pindor_init::refused(init, m.row);  // the first of them
    status = 1;
  }
  return status;
}
