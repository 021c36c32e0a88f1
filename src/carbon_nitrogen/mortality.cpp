// Whole-plant mortality and fire.
#include <cstddef>

#include "carbon_nitrogen.h"
#include "carbon_nitrogen_internal.h"

namespace {

// Together with kDeadWoodBurned this adds up to 1, so the fire rate of dead wood is split in two:
// 0.8 of it joins the mortality flux to debris and 0.2 burns in the later fire pass. Changing one
// without the other changes the total share of dead wood that fire removes.
constexpr double kFireKilledToCwd = 0.8;  // fire-killed dead wood left as coarse woody debris
// Used as the scale of the stem and coarse root dead wood rows in both fire tables. With a dead
// stem pool of 95 after mortality and a fire rate of 0.05, 95 x 0.05 x 0.2 = 0.95 burns.
constexpr double kDeadWoodBurned = 0.2;   // share of the dead-wood fire rate that burns
// Applied to the debris pool after mortality has added to it, so wood that fell in this call can
// also burn in it. A pool of 10 that receives 5 burns 15 x 0.05 x 0.3 = 0.225 at a fire rate of
// 0.05.
constexpr double kCwdBurned = 0.3;        // share of the fire rate that burns coarse woody debris

// How a mortality flux is sized: as a share of its source pool (pool x rate x
// scale), or by the explicit statements of mortality().
enum class sizing { proportional, computed };

// One mortality flux: its route (the field, the pool it leaves, the pool or
// sink it enters, and whether only woody types have it), and how it is sized.
template <class Flux, class State>
struct mortality_route : flux_route<Flux, State> {
  // Read only by size_proportional; apply_routes sees just the flux_route base and applies
  // computed rows like the others. A computed row therefore needs its own statement in mortality()
  // before the table is applied, or the value already in the flux record would be moved.
  sizing how;
  // Rows that leave this out take the full rate. It has no effect on computed rows.
  double scale = 1.0;  // proportional: share of pool x rate
};

using c_route = mortality_route<cflux, cstate>;
using n_route = mortality_route<nflux, nstate>;
// Also used for the storage and transfer pools of stems and coarse roots, so those rows run for
// nonwoody types too; a pool at zero then gives a zero flux.
constexpr route_rule kAll = route_rule::every_day;
// Tested both when a flux is sized and when it is applied. For a nonwoody type the flux field
// keeps its earlier value and neither pool changes.
constexpr route_rule kWoody = route_rule::woody_only;
constexpr sizing P = sizing::proportional;
// Marks fluxes that are not a plain share of their own pool: leaf and fine root litter split by
// fractions, dead wood with a fire part, and nitrogen derived from a carbon flux through a C:N
// ratio.
constexpr sizing X = sizing::computed;

// Whole-plant mortality, carbon, in the order they are applied.
constexpr c_route kMortalityC[] = {
    {{&cflux::m_leafc_to_litr1c, &cstate::leafc, &cstate::litr1c, kAll}, X},
    {{&cflux::m_leafc_to_litr2c, &cstate::leafc, &cstate::litr2c, kAll}, X},
    {{&cflux::m_leafc_to_litr3c, &cstate::leafc, &cstate::litr3c, kAll}, X},
    {{&cflux::m_leafc_to_litr4c, &cstate::leafc, &cstate::litr4c, kAll}, X},
    {{&cflux::m_frootc_to_litr1c, &cstate::frootc, &cstate::litr1c, kAll}, X},
    {{&cflux::m_frootc_to_litr2c, &cstate::frootc, &cstate::litr2c, kAll}, X},
    {{&cflux::m_frootc_to_litr3c, &cstate::frootc, &cstate::litr3c, kAll}, X},
    {{&cflux::m_frootc_to_litr4c, &cstate::frootc, &cstate::litr4c, kAll}, X},
    {{&cflux::m_leafc_storage_to_litr1c, &cstate::leafc_storage, &cstate::litr1c, kAll}, P},
    {{&cflux::m_frootc_storage_to_litr1c, &cstate::frootc_storage, &cstate::litr1c, kAll}, P},
    {{&cflux::m_livestemc_storage_to_litr1c, &cstate::livestemc_storage, &cstate::litr1c, kAll}, P},
    {{&cflux::m_deadstemc_storage_to_litr1c, &cstate::deadstemc_storage, &cstate::litr1c, kAll}, P},
    {{&cflux::m_livecrootc_storage_to_litr1c, &cstate::livecrootc_storage, &cstate::litr1c, kAll},
     P},
    {{&cflux::m_deadcrootc_storage_to_litr1c, &cstate::deadcrootc_storage, &cstate::litr1c, kAll},
     P},
    {{&cflux::m_leafc_transfer_to_litr1c, &cstate::leafc_transfer, &cstate::litr1c, kAll}, P},
    {{&cflux::m_frootc_transfer_to_litr1c, &cstate::frootc_transfer, &cstate::litr1c, kAll}, P},
    {{&cflux::m_livestemc_transfer_to_litr1c, &cstate::livestemc_transfer, &cstate::litr1c, kAll},
     P},
    {{&cflux::m_deadstemc_transfer_to_litr1c, &cstate::deadstemc_transfer, &cstate::litr1c, kAll},
     P},
    {{&cflux::m_livecrootc_transfer_to_litr1c, &cstate::livecrootc_transfer, &cstate::litr1c, kAll},
     P},
    {{&cflux::m_deadcrootc_transfer_to_litr1c, &cstate::deadcrootc_transfer, &cstate::litr1c, kAll},
     P},
    {{&cflux::m_livestemc_to_cwdc, &cstate::livestemc, &cstate::cwdc, kWoody}, P},
    {{&cflux::m_deadstemc_to_cwdc, &cstate::deadstemc, &cstate::cwdc, kWoody}, X},
    {{&cflux::m_livecrootc_to_cwdc, &cstate::livecrootc, &cstate::cwdc, kWoody}, P},
    {{&cflux::m_deadcrootc_to_cwdc, &cstate::deadcrootc, &cstate::cwdc, kWoody}, X},
    {{&cflux::m_gresp_storage_to_litr1c, &cstate::gresp_storage, &cstate::litr1c, kAll}, P},
    {{&cflux::m_gresp_transfer_to_litr1c, &cstate::gresp_transfer, &cstate::litr1c, kAll}, P},
};

// Whole-plant mortality, nitrogen, in the order they are applied.
constexpr n_route kMortalityN[] = {
    {{&nflux::m_leafn_to_litr1n, &nstate::leafn, &nstate::litr1n, kAll}, X},
    {{&nflux::m_leafn_to_litr2n, &nstate::leafn, &nstate::litr2n, kAll}, X},
    {{&nflux::m_leafn_to_litr3n, &nstate::leafn, &nstate::litr3n, kAll}, X},
    {{&nflux::m_leafn_to_litr4n, &nstate::leafn, &nstate::litr4n, kAll}, X},
    {{&nflux::m_frootn_to_litr1n, &nstate::frootn, &nstate::litr1n, kAll}, X},
    {{&nflux::m_frootn_to_litr2n, &nstate::frootn, &nstate::litr2n, kAll}, X},
    {{&nflux::m_frootn_to_litr3n, &nstate::frootn, &nstate::litr3n, kAll}, X},
    {{&nflux::m_frootn_to_litr4n, &nstate::frootn, &nstate::litr4n, kAll}, X},
    {{&nflux::m_leafn_storage_to_litr1n, &nstate::leafn_storage, &nstate::litr1n, kAll}, P},
    {{&nflux::m_frootn_storage_to_litr1n, &nstate::frootn_storage, &nstate::litr1n, kAll}, P},
    {{&nflux::m_livestemn_storage_to_litr1n, &nstate::livestemn_storage, &nstate::litr1n, kAll}, P},
    {{&nflux::m_deadstemn_storage_to_litr1n, &nstate::deadstemn_storage, &nstate::litr1n, kAll}, P},
    {{&nflux::m_livecrootn_storage_to_litr1n, &nstate::livecrootn_storage, &nstate::litr1n, kAll},
     P},
    {{&nflux::m_deadcrootn_storage_to_litr1n, &nstate::deadcrootn_storage, &nstate::litr1n, kAll},
     P},
    {{&nflux::m_leafn_transfer_to_litr1n, &nstate::leafn_transfer, &nstate::litr1n, kAll}, P},
    {{&nflux::m_frootn_transfer_to_litr1n, &nstate::frootn_transfer, &nstate::litr1n, kAll}, P},
    {{&nflux::m_livestemn_transfer_to_litr1n, &nstate::livestemn_transfer, &nstate::litr1n, kAll},
     P},
    {{&nflux::m_deadstemn_transfer_to_litr1n, &nstate::deadstemn_transfer, &nstate::litr1n, kAll},
     P},
    {{&nflux::m_livecrootn_transfer_to_litr1n, &nstate::livecrootn_transfer, &nstate::litr1n, kAll},
     P},
    {{&nflux::m_deadcrootn_transfer_to_litr1n, &nstate::deadcrootn_transfer, &nstate::litr1n, kAll},
     P},
    {{&nflux::m_livestemn_to_litr1n, &nstate::livestemn, &nstate::litr1n, kWoody}, X},
    {{&nflux::m_livestemn_to_cwdn, &nstate::livestemn, &nstate::cwdn, kWoody}, X},
    {{&nflux::m_deadstemn_to_cwdn, &nstate::deadstemn, &nstate::cwdn, kWoody}, X},
    {{&nflux::m_livecrootn_to_litr1n, &nstate::livecrootn, &nstate::litr1n, kWoody}, X},
    {{&nflux::m_livecrootn_to_cwdn, &nstate::livecrootn, &nstate::cwdn, kWoody}, X},
    {{&nflux::m_deadcrootn_to_cwdn, &nstate::deadcrootn, &nstate::cwdn, kWoody}, X},
    {{&nflux::m_retransn_to_litr1n, &nstate::retransn, &nstate::litr1n, kAll}, P},
};

// Fire, carbon, in the order they are applied.
constexpr c_route kFireC[] = {
    {{&cflux::m_leafc_to_fire, &cstate::leafc, &cstate::fire_snk, kAll}, P},
    {{&cflux::m_frootc_to_fire, &cstate::frootc, &cstate::fire_snk, kAll}, P},
    {{&cflux::m_leafc_storage_to_fire, &cstate::leafc_storage, &cstate::fire_snk, kAll}, P},
    {{&cflux::m_frootc_storage_to_fire, &cstate::frootc_storage, &cstate::fire_snk, kAll}, P},
    {{&cflux::m_livestemc_storage_to_fire, &cstate::livestemc_storage, &cstate::fire_snk, kAll}, P},
    {{&cflux::m_deadstemc_storage_to_fire, &cstate::deadstemc_storage, &cstate::fire_snk, kAll}, P},
    {{&cflux::m_livecrootc_storage_to_fire, &cstate::livecrootc_storage, &cstate::fire_snk, kAll},
     P},
    {{&cflux::m_deadcrootc_storage_to_fire, &cstate::deadcrootc_storage, &cstate::fire_snk, kAll},
     P},
    {{&cflux::m_leafc_transfer_to_fire, &cstate::leafc_transfer, &cstate::fire_snk, kAll}, P},
    {{&cflux::m_frootc_transfer_to_fire, &cstate::frootc_transfer, &cstate::fire_snk, kAll}, P},
    {{&cflux::m_livestemc_transfer_to_fire, &cstate::livestemc_transfer, &cstate::fire_snk, kAll},
     P},
    {{&cflux::m_deadstemc_transfer_to_fire, &cstate::deadstemc_transfer, &cstate::fire_snk, kAll},
     P},
    {{&cflux::m_livecrootc_transfer_to_fire, &cstate::livecrootc_transfer, &cstate::fire_snk, kAll},
     P},
    {{&cflux::m_deadcrootc_transfer_to_fire, &cstate::deadcrootc_transfer, &cstate::fire_snk, kAll},
     P},
    {{&cflux::m_livestemc_to_fire, &cstate::livestemc, &cstate::fire_snk, kWoody}, P},
    {{&cflux::m_deadstemc_to_fire, &cstate::deadstemc, &cstate::fire_snk, kWoody},
     P,
     kDeadWoodBurned},
    {{&cflux::m_livecrootc_to_fire, &cstate::livecrootc, &cstate::fire_snk, kWoody}, P},
    {{&cflux::m_deadcrootc_to_fire, &cstate::deadcrootc, &cstate::fire_snk, kWoody},
     P,
     kDeadWoodBurned},
    {{&cflux::m_gresp_storage_to_fire, &cstate::gresp_storage, &cstate::fire_snk, kAll}, P},
    {{&cflux::m_gresp_transfer_to_fire, &cstate::gresp_transfer, &cstate::fire_snk, kAll}, P},
    {{&cflux::m_litr1c_to_fire, &cstate::litr1c, &cstate::fire_snk, kAll}, P},
    {{&cflux::m_litr2c_to_fire, &cstate::litr2c, &cstate::fire_snk, kAll}, P},
    {{&cflux::m_litr3c_to_fire, &cstate::litr3c, &cstate::fire_snk, kAll}, P},
    {{&cflux::m_litr4c_to_fire, &cstate::litr4c, &cstate::fire_snk, kAll}, P},
    {{&cflux::m_cwdc_to_fire, &cstate::cwdc, &cstate::fire_snk, kAll}, P, kCwdBurned},
};

// Fire, nitrogen, in the order they are applied.
constexpr n_route kFireN[] = {
    {{&nflux::m_leafn_to_fire, &nstate::leafn, &nstate::fire_snk, kAll}, X},
    {{&nflux::m_frootn_to_fire, &nstate::frootn, &nstate::fire_snk, kAll}, X},
    {{&nflux::m_leafn_storage_to_fire, &nstate::leafn_storage, &nstate::fire_snk, kAll}, P},
    {{&nflux::m_frootn_storage_to_fire, &nstate::frootn_storage, &nstate::fire_snk, kAll}, P},
    {{&nflux::m_livestemn_storage_to_fire, &nstate::livestemn_storage, &nstate::fire_snk, kAll}, P},
    {{&nflux::m_deadstemn_storage_to_fire, &nstate::deadstemn_storage, &nstate::fire_snk, kAll}, P},
    {{&nflux::m_livecrootn_storage_to_fire, &nstate::livecrootn_storage, &nstate::fire_snk, kAll},
     P},
    {{&nflux::m_deadcrootn_storage_to_fire, &nstate::deadcrootn_storage, &nstate::fire_snk, kAll},
     P},
    {{&nflux::m_leafn_transfer_to_fire, &nstate::leafn_transfer, &nstate::fire_snk, kAll}, P},
    {{&nflux::m_frootn_transfer_to_fire, &nstate::frootn_transfer, &nstate::fire_snk, kAll}, P},
    {{&nflux::m_livestemn_transfer_to_fire, &nstate::livestemn_transfer, &nstate::fire_snk, kAll},
     P},
    {{&nflux::m_deadstemn_transfer_to_fire, &nstate::deadstemn_transfer, &nstate::fire_snk, kAll},
     P},
    {{&nflux::m_livecrootn_transfer_to_fire, &nstate::livecrootn_transfer, &nstate::fire_snk, kAll},
     P},
    {{&nflux::m_deadcrootn_transfer_to_fire, &nstate::deadcrootn_transfer, &nstate::fire_snk, kAll},
     P},
    {{&nflux::m_livestemn_to_fire, &nstate::livestemn, &nstate::fire_snk, kWoody}, P},
    {{&nflux::m_deadstemn_to_fire, &nstate::deadstemn, &nstate::fire_snk, kWoody},
     P,
     kDeadWoodBurned},
    {{&nflux::m_livecrootn_to_fire, &nstate::livecrootn, &nstate::fire_snk, kWoody}, P},
    {{&nflux::m_deadcrootn_to_fire, &nstate::deadcrootn, &nstate::fire_snk, kWoody},
     P,
     kDeadWoodBurned},
    {{&nflux::m_retransn_to_fire, &nstate::retransn, &nstate::fire_snk, kAll}, P},
    {{&nflux::m_litr1n_to_fire, &nstate::litr1n, &nstate::fire_snk, kAll}, P},
    {{&nflux::m_litr2n_to_fire, &nstate::litr2n, &nstate::fire_snk, kAll}, P},
    {{&nflux::m_litr3n_to_fire, &nstate::litr3n, &nstate::fire_snk, kAll}, P},
    {{&nflux::m_litr4n_to_fire, &nstate::litr4n, &nstate::fire_snk, kAll}, P},
    {{&nflux::m_cwdn_to_fire, &nstate::cwdn, &nstate::fire_snk, kAll}, P, kCwdBurned},
};

// Sizes the proportional fluxes of a table: pool x rate x scale.
template <const auto& Routes, class Flux, class State>
void size_proportional(double rate, int woody, const State& s, Flux& f) {
  // The index arrives as a compile-time constant carried by the type of i, which is what allows
  // Routes[i] to initialize a constexpr reference. An ordinary loop variable would not compile
  // here.
  for_each_route<Routes>([&](auto i) {
    // The record type is built from the flux and state arguments, so pairing a carbon table with
    // nitrogen records fails to compile. The table needs static storage duration for this
    // reference to be a constant.
    constexpr const mortality_route<Flux, State>& r = Routes[i];
    // Computed rows are skipped, so this call never overwrites values set by explicit statements.
    // The state is const here, so every row sees the same pools whatever its position. A pool of
    // 50 at rate 0.02 and scale 1 gives a flux of 1.
    if (r.how == sizing::proportional && route_applies(r, woody))
      f.*r.flux = s.*r.from * rate * r.scale;
  });
}

}  // namespace

// Runs two passes, background mortality and then fire, each of which sizes all its fluxes before
// it applies any. Within a pass carbon is sized before nitrogen, because many nitrogen fluxes are
// the carbon flux divided by a C:N ratio. Both state records are changed in place, and the flux
// records keep the amounts moved. The C:N ratios used as divisors must not be zero.
int mortality(const epconst& epc, cstate& cs, cflux& cf, nstate& ns, nflux& nf) {
  // Share of a pool lost to background mortality in one call.
  const double m = epc.daily_mortality_turnover;
  // Share of a pool exposed to fire in one call; it enters the first pass too, through the dead
  // wood fluxes to debris.
  const double mf = epc.daily_fire_turnover;
  const int woody = epc.woody;

  // Whole-plant mortality, sized from the pools on entry.
  cf.m_leafc_to_litr1c = epc.leaflitr_flab * cs.leafc * m;
  // All four leaf fluxes read the same untouched leafc, so they add up to leafc x m when the
  // litter fractions add up to 1. With leafc 0.2, m 0.05 and fractions 0.4, 0.2, 0.3 and 0.1 they
  // are 0.004, 0.002, 0.003 and 0.001, in total 0.01.
  cf.m_leafc_to_litr2c = epc.leaflitr_fucel * cs.leafc * m;
  cf.m_leafc_to_litr3c = epc.leaflitr_fscel * cs.leafc * m;
  cf.m_leafc_to_litr4c = epc.leaflitr_flig * cs.leafc * m;
  // Fine roots follow the same scheme with their own litter fractions.
  cf.m_frootc_to_litr1c = epc.frootlitr_flab * cs.frootc * m;
  cf.m_frootc_to_litr2c = epc.frootlitr_fucel * cs.frootc * m;
  cf.m_frootc_to_litr3c = epc.frootlitr_fscel * cs.frootc * m;
  cf.m_frootc_to_litr4c = epc.frootlitr_flig * cs.frootc * m;
  // Has to precede the woody nitrogen block below, which reads the live stem and live coarse root
  // fluxes to debris that this call sets.
  size_proportional<kMortalityC>(m, woody, cs, cf);
  if (woody) {
    // Dead wood killed by fire falls to coarse woody debris with the dead
    // wood of background mortality.
    cf.m_deadstemc_to_cwdc = (mf * kFireKilledToCwd + m) * cs.deadstemc;
    // With mf 0.05 and m 0.01 the rate is 0.05 x 0.8 + 0.01 = 0.05, so a pool of 100 sends 5 to
    // debris.
    cf.m_deadcrootc_to_cwdc = (mf * kFireKilledToCwd + m) * cs.deadcrootc;
  }

  // Nitrogen leaves at the fixed leaf C:N, not as a share of leafn, so the two pools stay in
  // proportion only if leafn already equals leafc / leaf_cn. A carbon flux of 0.004 at C:N 25
  // carries 0.00016 of nitrogen.
  nf.m_leafn_to_litr1n = cf.m_leafc_to_litr1c / epc.leaf_cn;
  nf.m_leafn_to_litr2n = cf.m_leafc_to_litr2c / epc.leaf_cn;
  nf.m_leafn_to_litr3n = cf.m_leafc_to_litr3c / epc.leaf_cn;
  nf.m_leafn_to_litr4n = cf.m_leafc_to_litr4c / epc.leaf_cn;
  // The fine root fluxes are tied to carbon in the same way, through froot_cn.
  nf.m_frootn_to_litr1n = cf.m_frootc_to_litr1c / epc.froot_cn;
  nf.m_frootn_to_litr2n = cf.m_frootc_to_litr2c / epc.froot_cn;
  nf.m_frootn_to_litr3n = cf.m_frootc_to_litr3c / epc.froot_cn;
  nf.m_frootn_to_litr4n = cf.m_frootc_to_litr4c / epc.froot_cn;
  // Covers storage, transfer and retranslocated nitrogen, sized from the nitrogen pools
  // themselves.
  size_proportional<kMortalityN>(m, woody, ns, nf);
  if (woody) {
    // Dead live wood goes to debris at the dead-wood C:N; the rest of its N
    // goes to labile litter (negative when the wood holds less N than that).
    nf.m_livestemn_to_cwdn = cf.m_livestemc_to_cwdc / epc.deadwood_cn;
    // Takes the remainder, so the debris flux must be set first and the two together remove
    // exactly m x livestemn, apart from rounding. With 1 of carbon going to debris at C:N 500, m
    // 0.01 and livestemn 2, debris gets 0.002 and litter 0.018.
    nf.m_livestemn_to_litr1n = m * ns.livestemn - nf.m_livestemn_to_cwdn;
    // Derived from the carbon flux, so it already includes the fire-killed part. Dead wood has no
    // litter remainder: all of this nitrogen goes to debris.
    nf.m_deadstemn_to_cwdn = cf.m_deadstemc_to_cwdc / epc.deadwood_cn;
    nf.m_livecrootn_to_cwdn = cf.m_livecrootc_to_cwdc / epc.deadwood_cn;
    nf.m_livecrootn_to_litr1n = m * ns.livecrootn - nf.m_livecrootn_to_cwdn;
    nf.m_deadcrootn_to_cwdn = cf.m_deadcrootc_to_cwdc / epc.deadwood_cn;
  }

  // Safe to apply only now that every row has been sized, since each route changes pools that the
  // sizing reads. What leaves one pool enters another, so total carbon is unchanged apart from
  // rounding.
  apply_routes<kMortalityC>(cf, cs, woody);
  apply_routes<kMortalityN>(nf, ns, woody);

  // Fire, sized from the pools as mortality has left them.
  size_proportional<kFireC>(mf, woody, cs, cf);
  // Leaf and fine root nitrogen are computed rows and stay unset until the next two statements.
  size_proportional<kFireN>(mf, woody, ns, nf);
  // Uses the carbon fire flux just sized from the reduced leaf pool. If mortality took leafc from
  // 0.2 to 0.19, a fire rate of 0.05 burns 0.0095 of carbon and, at C:N 25, 0.00038 of nitrogen.
  nf.m_leafn_to_fire = cf.m_leafc_to_fire / epc.leaf_cn;
  nf.m_frootn_to_fire = cf.m_frootc_to_fire / epc.froot_cn;

  // Everything burned collects in fire_snk, including litter that arrived in the mortality pass.
  apply_routes<kFireC>(cf, cs, woody);
  apply_routes<kFireN>(nf, ns, woody);
  // The result is 0 on every path, so it tells a caller nothing about the inputs.
  return 0;
}
