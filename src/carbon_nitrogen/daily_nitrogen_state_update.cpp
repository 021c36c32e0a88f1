// The daily nitrogen state update, with volatilization.
#include "carbon_nitrogen.h"
#include "carbon_nitrogen_internal.h"

namespace {

using F = nflux;
using S = nstate;
using route = flux_route<nflux, nstate>;
constexpr route_rule kAll = route_rule::every_day;
constexpr route_rule kWoody = route_rule::woody_only;
constexpr route_rule kSource = route_rule::from_source;

constexpr double kVolatilizedProportion = 0.01;  // of the net mineralization of a step

// Routes applied before decomposition, in order.
constexpr route kBeforeDecomposition[] = {
    // Transfer growth
    {&F::leafn_transfer_to_leafn, &S::leafn_transfer, &S::leafn, kAll},
    {&F::frootn_transfer_to_frootn, &S::frootn_transfer, &S::frootn, kAll},
    {&F::livestemn_transfer_to_livestemn, &S::livestemn_transfer, &S::livestemn, kWoody},
    {&F::deadstemn_transfer_to_deadstemn, &S::deadstemn_transfer, &S::deadstemn, kWoody},
    {&F::livecrootn_transfer_to_livecrootn, &S::livecrootn_transfer, &S::livecrootn, kWoody},
    {&F::deadcrootn_transfer_to_deadcrootn, &S::deadcrootn_transfer, &S::deadcrootn, kWoody},
    // Litterfall and retranslocation
    {&F::leafn_to_litr1n, &S::leafn, &S::litr1n, kAll},
    {&F::leafn_to_litr2n, &S::leafn, &S::litr2n, kAll},
    {&F::leafn_to_litr3n, &S::leafn, &S::litr3n, kAll},
    {&F::leafn_to_litr4n, &S::leafn, &S::litr4n, kAll},
    {&F::leafn_to_retransn, &S::leafn, &S::retransn, kAll},
    {&F::frootn_to_litr1n, &S::frootn, &S::litr1n, kAll},
    {&F::frootn_to_litr2n, &S::frootn, &S::litr2n, kAll},
    {&F::frootn_to_litr3n, &S::frootn, &S::litr3n, kAll},
    {&F::frootn_to_litr4n, &S::frootn, &S::litr4n, kAll},
    // Live wood turnover: applied on every day, the phenology sets these
    // fluxes only for woody types
    {&F::livestemn_to_deadstemn, &S::livestemn, &S::deadstemn, kAll},
    {&F::livestemn_to_retransn, &S::livestemn, &S::retransn, kAll},
    {&F::livecrootn_to_deadcrootn, &S::livecrootn, &S::deadcrootn, kAll},
    {&F::livecrootn_to_retransn, &S::livecrootn, &S::retransn, kAll},
    // Deposition and fixation
    {&F::ndep_to_sminn, &S::ndep_src, &S::sminn, kSource},
    {&F::nfix_to_sminn, &S::nfix_src, &S::sminn, kSource},
    // Coarse woody debris fragmentation
    {&F::cwdn_to_litr2n, &S::cwdn, &S::litr2n, kAll},
    {&F::cwdn_to_litr3n, &S::cwdn, &S::litr3n, kAll},
    {&F::cwdn_to_litr4n, &S::cwdn, &S::litr4n, kAll},
};

// One transition of the decomposition cascade: the organic N moves from one
// pool to the next, the mineral N flux of the step moves from sminn to the
// same pool (negative: net mineralization into sminn), and 1% of a net
// mineralization leaves sminn by volatilization. A step without a mineral
// flux only moves organic N.
struct decomposition_step {
  double F::*organic;
  double S::*from;
  double S::*to;
  double F::*mineral;
  double F::*volatilized;
};

constexpr decomposition_step kDecompositionSteps[] = {
    {&F::litr1n_to_soil1n, &S::litr1n, &S::soil1n, &F::sminn_to_soil1n_l1, &F::sminn_to_nvol_l1s1},
    {&F::litr2n_to_soil2n, &S::litr2n, &S::soil2n, &F::sminn_to_soil2n_l2, &F::sminn_to_nvol_l2s2},
    {&F::litr3n_to_litr2n, &S::litr3n, &S::litr2n, nullptr, nullptr},
    {&F::litr4n_to_soil3n, &S::litr4n, &S::soil3n, &F::sminn_to_soil3n_l4, &F::sminn_to_nvol_l4s3},
    {&F::soil1n_to_soil2n, &S::soil1n, &S::soil2n, &F::sminn_to_soil2n_s1, &F::sminn_to_nvol_s1s2},
    {&F::soil2n_to_soil3n, &S::soil2n, &S::soil3n, &F::sminn_to_soil3n_s2, &F::sminn_to_nvol_s2s3},
    {&F::soil3n_to_soil4n, &S::soil3n, &S::soil4n, &F::sminn_to_soil4n_s3, &F::sminn_to_nvol_s3s4},
};

// Step I of the decomposition, a constant of the table.
template <std::size_t I>
void decompose(nflux& nf, nstate& ns) {
  constexpr const decomposition_step& d = kDecompositionSteps[I];
  apply_route(route{d.organic, d.from, d.to, kAll}, nf, ns);
  if constexpr (d.mineral != nullptr) {
    const double mineral = nf.*d.mineral;
    nf.*d.volatilized = mineral < 0.0 ? -kVolatilizedProportion * mineral : 0.0;
    apply_route(route{d.mineral, &S::sminn, d.to, kAll}, nf, ns);
    apply_route(route{d.volatilized, &S::sminn, &S::nvol_snk, kAll}, nf, ns);
  }
}

// Plant uptake and allocation, in order.
constexpr route kUptakeAndAllocation[] = {
    {&F::retransn_to_npool, &S::retransn, &S::npool, kAll},
    {&F::sminn_to_npool, &S::sminn, &S::npool, kAll},
    {&F::npool_to_leafn, &S::npool, &S::leafn, kAll},
    {&F::npool_to_leafn_storage, &S::npool, &S::leafn_storage, kAll},
    {&F::npool_to_frootn, &S::npool, &S::frootn, kAll},
    {&F::npool_to_frootn_storage, &S::npool, &S::frootn_storage, kAll},
    {&F::npool_to_livestemn, &S::npool, &S::livestemn, kWoody},
    {&F::npool_to_livestemn_storage, &S::npool, &S::livestemn_storage, kWoody},
    {&F::npool_to_deadstemn, &S::npool, &S::deadstemn, kWoody},
    {&F::npool_to_deadstemn_storage, &S::npool, &S::deadstemn_storage, kWoody},
    {&F::npool_to_livecrootn, &S::npool, &S::livecrootn, kWoody},
    {&F::npool_to_livecrootn_storage, &S::npool, &S::livecrootn_storage, kWoody},
    {&F::npool_to_deadcrootn, &S::npool, &S::deadcrootn, kWoody},
    {&F::npool_to_deadcrootn_storage, &S::npool, &S::deadcrootn_storage, kWoody},
};

// Storage to transfer at the end of the litterfall period.
constexpr route kAllocationDayRoutes[] = {
    {&F::leafn_storage_to_leafn_transfer, &S::leafn_storage, &S::leafn_transfer, kAll},
    {&F::frootn_storage_to_frootn_transfer, &S::frootn_storage, &S::frootn_transfer, kAll},
    {&F::livestemn_storage_to_livestemn_transfer, &S::livestemn_storage, &S::livestemn_transfer,
     kWoody},
    {&F::deadstemn_storage_to_deadstemn_transfer, &S::deadstemn_storage, &S::deadstemn_transfer,
     kWoody},
    {&F::livecrootn_storage_to_livecrootn_transfer, &S::livecrootn_storage, &S::livecrootn_transfer,
     kWoody},
    {&F::deadcrootn_storage_to_deadcrootn_transfer, &S::deadcrootn_storage, &S::deadcrootn_transfer,
     kWoody},
};

}  // namespace

int daily_nitrogen_state_update(nflux& nf, nstate& ns, int alloc_day, int woody, int evergreen) {
  apply_routes<kBeforeDecomposition>(nf, ns, woody);
  for_each_route<kDecompositionSteps>([&](auto i) { decompose<i>(nf, ns); });
  // The recalcitrant pool mineralizes all of its N; 1% of it is volatilized.
  nf.sminn_to_nvol_s4 = kVolatilizedProportion * nf.soil4n_to_sminn;
  apply_route(route{&F::soil4n_to_sminn, &S::soil4n, &S::sminn, kAll}, nf, ns);
  apply_route(route{&F::sminn_to_nvol_s4, &S::sminn, &S::nvol_snk, kAll}, nf, ns);
  apply_routes<kUptakeAndAllocation>(nf, ns, woody);
  if (alloc_day != 0) {
    move_storage_to_transfer<kAllocationDayRoutes>(nf, ns, woody);
    if (evergreen == 0) {
      clear_tiny_pool(ns.leafn);
      clear_tiny_pool(ns.frootn);
    }
  }
  return 0;
}
