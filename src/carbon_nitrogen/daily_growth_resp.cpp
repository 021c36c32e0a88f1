// Growth respiration: the construction cost of the day's new tissue, a fixed
// fraction of every carbon allocation flux, respired from cpool at once.
#include "pindor_routines.h"

namespace {
constexpr double kGrowthRespFraction = 0.3;  // kgC respired per kgC allocated
}  // namespace

int daily_growth_resp(const epconst& epc, cflux& cf) {
  // Nothing is paid from gresp_transfer: all growth respiration falls in the
  // year the growth is allocated.
  cf.transfer_leaf_gr = 0.0;
  cf.transfer_froot_gr = 0.0;
  cf.cpool_leaf_gr = cf.cpool_to_leafc * kGrowthRespFraction;
  cf.cpool_froot_gr = cf.cpool_to_frootc * kGrowthRespFraction;
  cf.cpool_leaf_storage_gr = cf.cpool_to_leafc_storage * kGrowthRespFraction;
  cf.cpool_froot_storage_gr = cf.cpool_to_frootc_storage * kGrowthRespFraction;
  if (epc.woody) {
    cf.transfer_livestem_gr = 0.0;
    cf.transfer_deadstem_gr = 0.0;
    cf.transfer_livecroot_gr = 0.0;
    cf.transfer_deadcroot_gr = 0.0;
    cf.cpool_livestem_gr = cf.cpool_to_livestemc * kGrowthRespFraction;
    cf.cpool_deadstem_gr = cf.cpool_to_deadstemc * kGrowthRespFraction;
    cf.cpool_livecroot_gr = cf.cpool_to_livecrootc * kGrowthRespFraction;
    cf.cpool_deadcroot_gr = cf.cpool_to_deadcrootc * kGrowthRespFraction;
    cf.cpool_livestem_storage_gr = cf.cpool_to_livestemc_storage * kGrowthRespFraction;
    cf.cpool_deadstem_storage_gr = cf.cpool_to_deadstemc_storage * kGrowthRespFraction;
    cf.cpool_livecroot_storage_gr = cf.cpool_to_livecrootc_storage * kGrowthRespFraction;
    cf.cpool_deadcroot_storage_gr = cf.cpool_to_deadcrootc_storage * kGrowthRespFraction;
  }
  return 0;
}
