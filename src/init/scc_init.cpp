// The "CLIM_CHANGE" block.
#include <cstdio>

#include "init.h"
#include "init_internal.h"

int scc_init(message_sink& msg, const file& init, climchange& scc) {
  if (scan_keyword(msg, init, "CLIM_CHANGE", "Error reading keyword, scc_init()\n",
                   "Expecting keyword --> %s in %s\n"))
    return 1;
  if (scan_lines(msg, init,
                 {{&scc.s_tmax, 'd', "Error reading scalar for tmax, scc_init()\n"},
                  {&scc.s_tmin, 'd', "Error reading scalar for tmin, scc_init()\n"},
                  {&scc.s_prcp, 'd', "Error reading scalar for prcp, scc_init()\n"},
                  {&scc.s_vpd, 'd', "Error reading scalar for vpd, scc_init()\n"},
                  {&scc.s_swavgfd, 'd', "Error reading scalar for swavgfd, scc_init()\n"}}))
    return 1;
  // The multipliers must not be negative; each is checked on its own so
  // that every bad one is reported. Zero is allowed.
  int status = 0;
  if (scc.s_prcp < 0.0) {
    msg.print("Error in scc_init(): prcp scalar must be positive\n");
    status = 1;
  }
  if (scc.s_vpd < 0.0) {
    msg.print("Error in scc_init(): vpd scalar must be positive\n");
    status = 1;
  }
  if (scc.s_swavgfd < 0.0) {
    msg.print("Error in scc_init(): swavgfd scalar must be positive\n");
    status = 1;
  }
  return status;
}
