// Annual averages of the daily values: summed in single precision day by day
// and, on the year's last day, scaled by 1/365 and written.
#include "pindor_routines.h"

int annavg_output(const control& ctrl, const float* dayarr, float* annavgarr, const file& annavgout,
                  int simyear, int yday) {
  if (!ctrl.doannavg)
    return 0;
  for (int i = 0; i < ctrl.ndayout; ++i) annavgarr[i] = annavgarr[i] + dayarr[i];
  if (yday != 364)
    return 0;
  for (int i = 0; i < ctrl.ndayout; ++i)
    annavgarr[i] = static_cast<float>(annavgarr[i] * kDaysPerYearInv);
  const int status = write_output_record(annavgout, annavgarr, ctrl.ndayout, simyear, 364);
  for (int i = 0; i < ctrl.ndayout; ++i) annavgarr[i] = 0.0f;
  return status;
}
