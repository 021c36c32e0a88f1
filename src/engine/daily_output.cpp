// The day's selected values, read through the output map and rounded to
// single precision; written to the daily file when it is wanted.
#include "pindor_routines.h"

int daily_output(const control& ctrl, const output_map& map, float* dayarr, const file& dayout,
                 int simyear, int yday) {
  if (!ctrl.dodaily && !ctrl.domonavg && !ctrl.doannavg)
    return 0;
  for (int i = 0; i < ctrl.ndayout; ++i) dayarr[i] = static_cast<float>(*map[ctrl.daycodes[i]]);
  if (!ctrl.dodaily)
    return 0;
  return write_output_record(dayout, dayarr, ctrl.ndayout, simyear, yday);
}
