// The daily carbon state update.
#include "carbon_nitrogen.h"
#include "carbon_nitrogen_internal.h"

namespace {

using F = cflux;
using S = cstate;
using route = flux_route<cflux, cstate>;
// Routes with this rule also run when woody is 0, so their flux fields need a valid value for a
// type of either kind on each call.
constexpr route_rule kAll = route_rule::every_day;
// For a type with woody 0 these routes are skipped before the flux is read. That matters because
// allocate_growth writes the stem and coarse root fluxes only for woody types, so whatever those
// fields hold otherwise must not reach the pools.
constexpr route_rule kWoody = route_rule::woody_only;
// Photosynthesis has no pool to draw down, so its source field counts the carbon brought in. A
// flux of 0.004 raises both psnsun_src and cpool by 0.004; under the every-day rule psnsun_src
// would fall by that amount instead.
constexpr route_rule kSource = route_rule::from_source;

// The day's routes, in the order they are applied.
constexpr route kDailyRoutes[] = {
    // Transfer growth
    {&F::leafc_transfer_to_leafc, &S::leafc_transfer, &S::leafc, kAll},
    {&F::frootc_transfer_to_frootc, &S::frootc_transfer, &S::frootc, kAll},
    {&F::livestemc_transfer_to_livestemc, &S::livestemc_transfer, &S::livestemc, kWoody},
    {&F::deadstemc_transfer_to_deadstemc, &S::deadstemc_transfer, &S::deadstemc, kWoody},
    {&F::livecrootc_transfer_to_livecrootc, &S::livecrootc_transfer, &S::livecrootc, kWoody},
    {&F::deadcrootc_transfer_to_deadcrootc, &S::deadcrootc_transfer, &S::deadcrootc, kWoody},
    // Litterfall
    {&F::leafc_to_litr1c, &S::leafc, &S::litr1c, kAll},
    {&F::leafc_to_litr2c, &S::leafc, &S::litr2c, kAll},
    {&F::leafc_to_litr3c, &S::leafc, &S::litr3c, kAll},
    {&F::leafc_to_litr4c, &S::leafc, &S::litr4c, kAll},
    {&F::frootc_to_litr1c, &S::frootc, &S::litr1c, kAll},
    {&F::frootc_to_litr2c, &S::frootc, &S::litr2c, kAll},
    {&F::frootc_to_litr3c, &S::frootc, &S::litr3c, kAll},
    {&F::frootc_to_litr4c, &S::frootc, &S::litr4c, kAll},
    // Live wood turnover
    {&F::livestemc_to_deadstemc, &S::livestemc, &S::deadstemc, kWoody},
    {&F::livecrootc_to_deadcrootc, &S::livecrootc, &S::deadcrootc, kWoody},
    // Maintenance respiration
    {&F::leaf_day_mr, &S::cpool, &S::leaf_mr_snk, kAll},
    {&F::leaf_night_mr, &S::cpool, &S::leaf_mr_snk, kAll},
    {&F::froot_mr, &S::cpool, &S::froot_mr_snk, kAll},
    {&F::livestem_mr, &S::cpool, &S::livestem_mr_snk, kWoody},
    {&F::livecroot_mr, &S::cpool, &S::livecroot_mr_snk, kWoody},
    // Photosynthesis
    {&F::psnsun_to_cpool, &S::psnsun_src, &S::cpool, kSource},
    {&F::psnshade_to_cpool, &S::psnshade_src, &S::cpool, kSource},
    // Coarse woody debris fragmentation
    {&F::cwdc_to_litr2c, &S::cwdc, &S::litr2c, kAll},
    {&F::cwdc_to_litr3c, &S::cwdc, &S::litr3c, kAll},
    {&F::cwdc_to_litr4c, &S::cwdc, &S::litr4c, kAll},
    // Litter and soil decomposition
    {&F::litr1_hr, &S::litr1c, &S::litr1_hr_snk, kAll},
    {&F::litr1c_to_soil1c, &S::litr1c, &S::soil1c, kAll},
    {&F::litr2_hr, &S::litr2c, &S::litr2_hr_snk, kAll},
    {&F::litr2c_to_soil2c, &S::litr2c, &S::soil2c, kAll},
    {&F::litr3c_to_litr2c, &S::litr3c, &S::litr2c, kAll},
    {&F::litr4_hr, &S::litr4c, &S::litr4_hr_snk, kAll},
    {&F::litr4c_to_soil3c, &S::litr4c, &S::soil3c, kAll},
    {&F::soil1_hr, &S::soil1c, &S::soil1_hr_snk, kAll},
    {&F::soil1c_to_soil2c, &S::soil1c, &S::soil2c, kAll},
    {&F::soil2_hr, &S::soil2c, &S::soil2_hr_snk, kAll},
    {&F::soil2c_to_soil3c, &S::soil2c, &S::soil3c, kAll},
    {&F::soil3_hr, &S::soil3c, &S::soil3_hr_snk, kAll},
    {&F::soil3c_to_soil4c, &S::soil3c, &S::soil4c, kAll},
    {&F::soil4_hr, &S::soil4c, &S::soil4_hr_snk, kAll},
    // Allocation of new growth
    {&F::cpool_to_leafc, &S::cpool, &S::leafc, kAll},
    {&F::cpool_to_leafc_storage, &S::cpool, &S::leafc_storage, kAll},
    {&F::cpool_to_frootc, &S::cpool, &S::frootc, kAll},
    {&F::cpool_to_frootc_storage, &S::cpool, &S::frootc_storage, kAll},
    {&F::cpool_to_livestemc, &S::cpool, &S::livestemc, kWoody},
    {&F::cpool_to_livestemc_storage, &S::cpool, &S::livestemc_storage, kWoody},
    {&F::cpool_to_deadstemc, &S::cpool, &S::deadstemc, kWoody},
    {&F::cpool_to_deadstemc_storage, &S::cpool, &S::deadstemc_storage, kWoody},
    {&F::cpool_to_livecrootc, &S::cpool, &S::livecrootc, kWoody},
    {&F::cpool_to_livecrootc_storage, &S::cpool, &S::livecrootc_storage, kWoody},
    {&F::cpool_to_deadcrootc, &S::cpool, &S::deadcrootc, kWoody},
    {&F::cpool_to_deadcrootc_storage, &S::cpool, &S::deadcrootc_storage, kWoody},
    {&F::cpool_to_gresp_storage, &S::cpool, &S::gresp_storage, kAll},
    // Growth respiration, tissue by tissue
    {&F::cpool_leaf_gr, &S::cpool, &S::leaf_gr_snk, kAll},
    {&F::cpool_leaf_storage_gr, &S::cpool, &S::leaf_gr_snk, kAll},
    {&F::transfer_leaf_gr, &S::gresp_transfer, &S::leaf_gr_snk, kAll},
    {&F::cpool_froot_gr, &S::cpool, &S::froot_gr_snk, kAll},
    {&F::cpool_froot_storage_gr, &S::cpool, &S::froot_gr_snk, kAll},
    {&F::transfer_froot_gr, &S::gresp_transfer, &S::froot_gr_snk, kAll},
    {&F::cpool_livestem_gr, &S::cpool, &S::livestem_gr_snk, kWoody},
    {&F::cpool_livestem_storage_gr, &S::cpool, &S::livestem_gr_snk, kWoody},
    {&F::transfer_livestem_gr, &S::gresp_transfer, &S::livestem_gr_snk, kWoody},
    {&F::cpool_deadstem_gr, &S::cpool, &S::deadstem_gr_snk, kWoody},
    {&F::cpool_deadstem_storage_gr, &S::cpool, &S::deadstem_gr_snk, kWoody},
    {&F::transfer_deadstem_gr, &S::gresp_transfer, &S::deadstem_gr_snk, kWoody},
    {&F::cpool_livecroot_gr, &S::cpool, &S::livecroot_gr_snk, kWoody},
    {&F::cpool_livecroot_storage_gr, &S::cpool, &S::livecroot_gr_snk, kWoody},
    {&F::transfer_livecroot_gr, &S::gresp_transfer, &S::livecroot_gr_snk, kWoody},
    {&F::cpool_deadcroot_gr, &S::cpool, &S::deadcroot_gr_snk, kWoody},
    {&F::cpool_deadcroot_storage_gr, &S::cpool, &S::deadcroot_gr_snk, kWoody},
    {&F::transfer_deadcroot_gr, &S::gresp_transfer, &S::deadcroot_gr_snk, kWoody},
};

// Storage to transfer at the end of the litterfall period.
constexpr route kAllocationDayRoutes[] = {
    {&F::leafc_storage_to_leafc_transfer, &S::leafc_storage, &S::leafc_transfer, kAll},
    {&F::frootc_storage_to_frootc_transfer, &S::frootc_storage, &S::frootc_transfer, kAll},
    {&F::gresp_storage_to_gresp_transfer, &S::gresp_storage, &S::gresp_transfer, kAll},
    {&F::livestemc_storage_to_livestemc_transfer, &S::livestemc_storage, &S::livestemc_transfer,
     kWoody},
    {&F::deadstemc_storage_to_deadstemc_transfer, &S::deadstemc_storage, &S::deadstemc_transfer,
     kWoody},
    {&F::livecrootc_storage_to_livecrootc_transfer, &S::livecrootc_storage, &S::livecrootc_transfer,
     kWoody},
    {&F::deadcrootc_storage_to_deadcrootc_transfer, &S::deadcrootc_storage, &S::deadcrootc_transfer,
     kWoody},
};

}  // namespace

// The fluxes in cf must be final before the call, since the daily routes apply them as given,
// without checking that a pool can cover them. A pool can therefore end below zero; for cpool,
// allocation_demands takes such a deficit out of the carbon available for growth. cf is not const
// because the storage-to-transfer fluxes are written here.
int daily_carbon_state_update(cflux& cf, cstate& cs, int alloc_day, int woody, int evergreen) {
  // Runs before the storage move so that growth put into storage today is moved along with the
  // older content. With 0.10 in leafc_storage and a cpool_to_leafc_storage of 0.02, the move then
  // carries 0.12; in the reverse order 0.02 would stay behind in storage.
  apply_routes<kDailyRoutes>(cf, cs, woody);
  // When alloc_day is 0, the storage-to-transfer fluxes are neither applied nor reset here and
  // keep the values the caller passed in.
  if (alloc_day != 0) {
    // These fluxes are derived from the pools as they stand now, so incoming values are
    // overwritten for the routes that run. The amount is added to what the transfer pool still
    // holds.
    move_storage_to_transfer<kAllocationDayRoutes>(cf, cs, woody);
    // Evergreen types keep even a minute leaf or fine root remainder.
    if (evergreen == 0) {
      // Comes after the daily routes because litterfall and new growth have by then changed the
      // pool. A remainder of 3e-11 becomes 0, and so does any negative value, which adds carbon to
      // the pool; exactly 1e-10 stays.
      clear_tiny_pool(cs.leafc);
      // Tested separately from the leaves, so one pool may be cleared while the other is kept.
      clear_tiny_pool(cs.frootc);
    }
  }
  // The result is 0 on every path, so a pool driven negative is not reported to the caller.
  return 0;
}
