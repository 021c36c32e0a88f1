// Annual turnover rates, set on the allocation day.
#include "carbon_nitrogen.h"

int annual_rates(const epconst& epc, epvar& epv) {
  if (epc.evergreen) {
    epv.day_leafc_litfall_increment = epc.leaf_turnover * epv.annmax_leafc * kDaysPerYearInv;
    epv.day_frootc_litfall_increment = epc.froot_turnover * epv.annmax_frootc * kDaysPerYearInv;
    epv.annmax_leafc = 0.0;
    epv.annmax_frootc = 0.0;
  } else {
    // Deciduous litterfall follows the phenology; the maxima stay.
    epv.day_leafc_litfall_increment = 0.0;
    epv.day_frootc_litfall_increment = 0.0;
  }
  if (epc.woody) {
    epv.day_livestemc_turnover_increment =
        epv.annmax_livestemc * epc.livewood_turnover * kDaysPerYearInv;
    epv.day_livecrootc_turnover_increment =
        epc.livewood_turnover * epv.annmax_livecrootc * kDaysPerYearInv;
    epv.annmax_livestemc = 0.0;
    epv.annmax_livecrootc = 0.0;
  }
  return 0;
}
