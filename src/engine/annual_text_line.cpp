// One line of the annual text file. Precipitation is summed in mm and shown
// in cm/yr, the unit its legend line gives.
#include <cstdio>

#include "pindor_routines.h"

int annual_text_line(const file& anntext, int year, const annual_text_sums& sums) {
  if (anntext.ptr == nullptr)
    return 0;
  std::fprintf(anntext.ptr, "%6d%10.1lf%10.1lf%10.1lf%10.1lf%10.1lf%10.1lf%10.1lf\n", year,
               sums.ann_prcp / 10.0, sums.ann_tavg, sums.ann_maxlai, sums.ann_et, sums.ann_of,
               sums.ann_npp, sums.ann_nbp);
  return 0;
}
