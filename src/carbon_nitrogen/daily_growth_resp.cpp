// Growth respiration of the day's new tissue.
#include "carbon_nitrogen.h"

namespace {

// An allocation flux and the growth respiration it costs.
struct growth_cost {
  double cflux::*allocation;
  double cflux::*respiration;
};

constexpr growth_cost kLeafAndRoot[] = {
    {&cflux::cpool_to_leafc, &cflux::cpool_leaf_gr},
    {&cflux::cpool_to_frootc, &cflux::cpool_froot_gr},
    {&cflux::cpool_to_leafc_storage, &cflux::cpool_leaf_storage_gr},
    {&cflux::cpool_to_frootc_storage, &cflux::cpool_froot_storage_gr},
};

constexpr growth_cost kWood[] = {
    {&cflux::cpool_to_livestemc, &cflux::cpool_livestem_gr},
    {&cflux::cpool_to_deadstemc, &cflux::cpool_deadstem_gr},
    {&cflux::cpool_to_livecrootc, &cflux::cpool_livecroot_gr},
    {&cflux::cpool_to_deadcrootc, &cflux::cpool_deadcroot_gr},
    {&cflux::cpool_to_livestemc_storage, &cflux::cpool_livestem_storage_gr},
    {&cflux::cpool_to_deadstemc_storage, &cflux::cpool_deadstem_storage_gr},
    {&cflux::cpool_to_livecrootc_storage, &cflux::cpool_livecroot_storage_gr},
    {&cflux::cpool_to_deadcrootc_storage, &cflux::cpool_deadcroot_storage_gr},
};

// Growth respiration drawn on gresp_transfer: always nothing, since all of
// it is paid in the year the growth is allocated.
constexpr double cflux::*kWoodTransfer[] = {
    &cflux::transfer_livestem_gr,
    &cflux::transfer_deadstem_gr,
    &cflux::transfer_livecroot_gr,
    &cflux::transfer_deadcroot_gr,
};

}  // namespace

int daily_growth_resp(const epconst& epc, cflux& cf) {
  cf.transfer_leaf_gr = 0.0;
  cf.transfer_froot_gr = 0.0;
  for (const auto& g : kLeafAndRoot) cf.*g.respiration = cf.*g.allocation * kGrowthRespShare;
  if (epc.woody) {
    for (auto t : kWoodTransfer) cf.*t = 0.0;
    for (const auto& g : kWood) cf.*g.respiration = cf.*g.allocation * kGrowthRespShare;
  }
  return 0;
}
