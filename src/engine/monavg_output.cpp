// Monthly averages of the daily values: summed in single precision day by
// day and, on the last day of each month, divided by its length and written.
#include <array>

#include "pindor_routines.h"

namespace {

constexpr std::array<int, 12> kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<int, 12> kMonthEndYday = {30,  58,  89,  119, 150, 180,
                                               211, 242, 272, 303, 333, 364};

}  // namespace

int monavg_output(const control& ctrl, const float* dayarr, float* monavgarr, const file& monavgout,
                  int simyear, int yday, int* month) {
  if (!ctrl.domonavg)
    return 0;
  for (int i = 0; i < ctrl.ndayout; ++i) monavgarr[i] = monavgarr[i] + dayarr[i];
  if (*month < 0 || *month >= 12 || yday != kMonthEndYday[*month])
    return 0;
  for (int i = 0; i < ctrl.ndayout; ++i) monavgarr[i] = monavgarr[i] / kDaysInMonth[*month];
  const int status = write_output_record(monavgout, monavgarr, ctrl.ndayout, simyear, yday);
  for (int i = 0; i < ctrl.ndayout; ++i) monavgarr[i] = 0.0f;
  *month = *month + 1;
  return status;
}
