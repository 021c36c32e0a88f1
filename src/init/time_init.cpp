// The "TIME_DEFINE" block.
#include "init.h"
#include "init_internal.h"

int time_init(message_sink& msg, const file& init, control& ctrl) {
  if (scan_keyword(msg, init, "TIME_DEFINE", "Error reading keyword for control data\n",
                   "Expecting keyword --> %s in file %s\n"))
    return 1;
  return scan_lines(
      msg, init,
      {{&ctrl.metyears, 'i', "Error reading number of met years: time_init()\n"},
       {&ctrl.simyears, 'i', "Error reading simyears: time_init(), time_init\n"},
       {&ctrl.simstartyear, 'i', "Error reading simstartyear: time_init(), time_init\n"},
       {&ctrl.spinup, 'i', "Error reading spinup flag: time_init(), time_init\n"},
       {&ctrl.maxspinyears, 'i', "Error reading max spinup years: time_init(), time_init\n"}});
}
