// What the routines of the carbon and nitrogen cycle share among themselves:
// the leaf photosynthesis behind the canopy's, the flux routes of the state
// updates and of mortality, and the two halves of the daily allocation.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

#include "carbon_nitrogen.h"
#include "pindor_messages.h"
#include "pindor_records.h"

// Leaf photosynthesis of one canopy class: the smaller of the carboxylation-
// and the electron-transport-limited net assimilation, each the root of the
// demand equation combined with A = g (Ca - Ci). Prints "negative root error
// in psn routine" for each negative discriminant and then returns 1.
//   p  in-out: inputs c3 (flag), pa (Pa), co2 (ppm), t (deg C), lnc (kgN m-2
//      of leaf), flnr (1), ppfd (umol m-2 s-1), g (umol m-2 s-1 Pa-1), dlmr
//      (umol m-2 s-1); outputs ci, o2, ca, gamma, kc, ko (Pa), vmax, jmax, j,
//      av, aj, a (umol m-2 s-1)
int photosynthesis(message_sink& msg, psn& p);

// The temperature responses of photosynthesis at one leaf temperature t
// (deg C), shared by the leaf classes at that temperature
// (leaf_temperature_terms).
leaf_temperature_terms leaf_temperature_response(double t);

// photosynthesis with the temperature responses of p.t given, computed once
// for both leaf classes of a day.
int photosynthesis(message_sink& msg, psn& p, const leaf_temperature_terms& terms);

// ---------------------------------------------------------------------------
// Flux routes of the daily state updates and of mortality: each flux of the
// day's flux record moves between two fields of the state record, and the
// routines walk their tables of routes in order, so the order of the
// floating-point operations is the order of the table.
// ---------------------------------------------------------------------------

// How a route changes its two state fields.
enum class route_rule {
  every_day,   // from -> to, applied on every day
  woody_only,  // from -> to, applied only for woody types
  from_source  // a run-long source grows by the flux, and so does the pool "to"
};

template <class Flux, class State>
struct flux_route {
  double Flux::*flux;   // the day's flux
  double State::*from;  // pool it leaves (for from_source: the source accumulator)
  double State::*to;    // pool or sink it enters
  route_rule rule;
};

// Whether a route runs for a type: woody-only routes only when woody.
template <class Flux, class State>
constexpr bool route_applies(const flux_route<Flux, State>& r, int woody) {
  return r.rule != route_rule::woody_only || woody != 0;
}

// Applies one flux F of a route: to = to + F, then from = from - F (a source
// accumulator grows by F instead).
template <class Flux, class State>
void apply_route(const flux_route<Flux, State>& r, const Flux& f, State& s) {
  const double flux = f.*r.flux;
  s.*r.to += flux;
  if (r.rule == route_rule::from_source)
    s.*r.from += flux;
  else
    s.*r.from -= flux;
}

// Calls step(i) for each index i of a table, in table order, with i a
// compile-time constant. The table is a template argument, so Routes[i] is a
// constant route and every field a constant offset: the walk compiles to
// straight-line code, the same loads, additions and subtractions in the same
// order as a loop over the table.
template <const auto& Routes, class Step>
void for_each_route(Step&& step) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (step(std::integral_constant<std::size_t, I>{}), ...);
  }
  (std::make_index_sequence<std::size(Routes)>{});
}

// Applies the routes of a table in order; woody-only routes only when woody.
// The table may hold records that extend flux_route with more about each
// flux (how mortality sizes its fluxes).
template <const auto& Routes, class Flux, class State>
void apply_routes(const Flux& f, State& s, int woody) {
  for_each_route<Routes>([&](auto i) {
    constexpr const flux_route<Flux, State>& r = Routes[i];
    if (route_applies(r, woody))
      apply_route(r, f, s);
  });
}

// The allocation-day move: every storage-to-transfer flux is first set to the
// whole content of its storage pool, then the fluxes are applied, leaving each
// storage pool at exactly 0 and the moved amounts in the flux record.
template <const auto& Routes, class Flux, class State>
void move_storage_to_transfer(Flux& f, State& s, int woody) {
  for_each_route<Routes>([&](auto i) {
    constexpr const flux_route<Flux, State>& r = Routes[i];
    if (route_applies(r, woody))
      f.*r.flux = s.*r.from;
  });
  apply_routes<Routes>(f, s, woody);
}

// Clears a displayed pool of a deciduous type that has fallen below 1e-10 at
// the end of the litterfall period; the amount removed is booked nowhere.
inline void clear_tiny_pool(double& pool) {
  if (pool < 1e-10)
    pool = 0.0;
}

// ---------------------------------------------------------------------------
// The two halves of the daily allocation, shared by the normal run and the
// spinup run: first the plant's carbon and nitrogen demand, then the sharing
// of soil mineral N between plant and microbes with the resulting growth and
// decomposition fluxes. A caller may change the soil mineral N between the
// halves (the spinup's nitrogen supplement).
// ---------------------------------------------------------------------------

// The day's carbon supply and nitrogen demand.
struct allocation_demand {
  double day_gpp = 0.0;        // kgC m-2 d-1; sunlit plus shaded photosynthesis
  double avail_c = 0.0;        // kgC m-2 d-1; carbon left for growth after respiration and deficit
  double c_allometry = 0.0;    // kgC per kgC of new leaf, growth respiration included
  double n_allometry = 0.0;    // kgN per kgC of new leaf
  double plant_ndemand = 0.0;  // kgN m-2 d-1; N the plant needs to use avail_c
  double sum_ndemand = 0.0;    // kgN m-2 d-1; plant demand plus potential immobilization
};

// Carbon available for growth (photosynthesis less maintenance respiration,
// less a cpool deficit), the tissue allometry and the nitrogen demands.
//   cf   in: photosynthesis and maintenance respiration, kgC m-2 d-1
//   cs   in: cpool, kgC m-2
//   epc  in: allocation ratios and tissue C:N
//   pot  in: potential immobilization pot_immob, kgN m-2 d-1
allocation_demand allocation_demands(const cflux& cf, const cstate& cs, const epconst& epc,
                                     const decomp_potentials& pot);

// Plant-microbe competition for ns.sminn, then allocation of new growth at
// the tissue C:N and the actual decomposition fluxes.
//   d    in: the demands of allocation_demands
//   cf   in-out: photosynthesis (reduced when N-limited), allocation and
//        decomposition fluxes out, kgC m-2 d-1
//   cs   in: litter and soil carbon pools, kgC m-2
//   nf   out: plant uptake, allocation and decomposition N fluxes, kgN m-2 d-1
//   ns   in: sminn, retransn and the litter N pools, kgN m-2
//   epc  in: allocation ratios, tissue C:N, woody flag
//   epv  out: daily_gross_nimmob and daily_net_nmin, kgN m-2 d-1
//   pot  in-out: potential losses and immobilization, rescaled when limited
void allocate_against_sminn(const allocation_demand& d, cflux& cf, const cstate& cs, nflux& nf,
                            const nstate& ns, const epconst& epc, epvar& epv,
                            decomp_potentials& pot);
