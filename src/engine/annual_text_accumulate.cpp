// The day's share of the annual text line: precipitation, mean temperature,
// largest leaf area, evapotranspiration, outflow, NPP and NBP (gC m-2).
#include "pindor_routines.h"

int annual_text_accumulate(const metvar& metv, const wflux& wf, const epvar& epv,
                           const summary& summary, annual_text_sums& sums) {
  sums.ann_prcp += metv.prcp;
  sums.ann_tavg += metv.tavg * kDaysPerYearInv;
  if (epv.proj_lai > sums.ann_maxlai)
    sums.ann_maxlai = epv.proj_lai;
  sums.ann_et += ((wf.soilw_trans + wf.soilw_evap) + wf.snoww_subl) + wf.canopyw_evap;
  sums.ann_of += wf.soilw_outflow;
  sums.ann_npp += summary.daily_npp * 1000;
  sums.ann_nbp += summary.daily_nbp * 1000;
  return 0;
}
