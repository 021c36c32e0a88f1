// The day's carbon budget, its run-long sums and the carbon totals.
#include <cstddef>

#include "engine_fields_internal.h"
#include "engine_internal.h"

namespace {
// The day's fluxes and the current pools are read without being changed, and results go only into
// summary. Daily values and totals are overwritten while the cum_ sums grow, so a second call for
// the same day would count it twice.
constexpr std::size_t kPlantPools = 20;  // leafc to gresp_transfer, the first pools of cstate
}  // namespace

int csummary(const cflux& cf, const cstate& cs, summary& summary) {
  using engine_fields::sum_fields;
  const double gpp = cf.psnsun_to_cpool + cf.psnshade_to_cpool;
  const double mr =
      cf.leaf_day_mr + cf.leaf_night_mr + cf.froot_mr + cf.livestem_mr + cf.livecroot_mr;
  const double gr = sum_fields<engine_fields::kGrowthResp>(cf);
  const double hr = cf.litr1_hr + cf.litr2_hr + cf.litr4_hr + cf.soil1_hr + cf.soil2_hr +
                    cf.soil3_hr + cf.soil4_hr;
  const double fire = sum_fields<engine_fields::kFire>(cf);
  summary.daily_gpp = gpp;
  summary.daily_mr = mr;
  summary.daily_gr = gr;
  // Each result feeds the next: gpp 10, mr 4 and gr 2 give npp 4; hr 3 then gives nep 1, and fire
  // 0.5 gives nbp 0.5.
  summary.daily_npp = gpp - mr - gr;
  summary.daily_hr = hr;
  summary.daily_nep = summary.daily_npp - hr;
  summary.daily_fire = fire;
  summary.daily_nbp = summary.daily_nep - fire;

  summary.cum_npp += summary.daily_npp;
  summary.cum_nep += summary.daily_nep;
  summary.cum_nbp += summary.daily_nbp;
  summary.cum_gpp += summary.daily_gpp;
  summary.cum_mr += summary.daily_mr;
  summary.cum_gr += summary.daily_gr;
  summary.cum_hr += summary.daily_hr;
  summary.cum_fire += summary.daily_fire;

  summary.daily_litfallc = sum_fields<engine_fields::kLitterfall>(cf);
  // Sums only the first kPlantPools entries of the list, so reordering it would change vegc; cpool
  // is added separately.
  summary.vegc = sum_fields<engine_fields::kRestartCarbon, kPlantPools>(cs) + cs.cpool;
  summary.litrc = cs.cwdc + cs.litr1c + cs.litr2c + cs.litr3c + cs.litr4c;
  summary.soilc = cs.soil1c + cs.soil2c + cs.soil3c + cs.soil4c;
  summary.totalc = summary.soilc + summary.litrc + summary.vegc;
  return 0;
}
