// The "TIME_DEFINE" block: met years, simulated years, first calendar year
// and the spinup settings. No value is tested for its range here; the
// readers that use them do.
#include <cstdio>

#include "pindor_routines.h"

int time_init(const file& init, control& ctrl) {
  if (scan_keyword(init, "TIME_DEFINE", "Error reading keyword for control data\n",
                   "Expecting keyword --> %s in file %s\n"))
    return 1;
  const struct {
    int* into;
    const char* error;
  } lines[] = {
      {&ctrl.metyears, "Error reading number of met years: time_init()\n"},
      {&ctrl.simyears, "Error reading simyears: time_init(), time_init\n"},
      {&ctrl.simstartyear, "Error reading simstartyear: time_init(), time_init\n"},
      {&ctrl.spinup, "Error reading spinup flag: time_init(), time_init\n"},
      {&ctrl.maxspinyears, "Error reading max spinup years: time_init(), time_init\n"},
  };
  for (const auto& line : lines) {
    if (scan_value(init, line.into, 'i')) {
      std::printf("%s", line.error);
      return 1;
    }
  }
  return 0;
}
