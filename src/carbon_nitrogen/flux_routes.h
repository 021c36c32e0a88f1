// Flux routes of the daily state updates and of mortality: each flux of the
// day's flux record moves between two fields of the state record, and the
// routines walk their tables of routes in order, so the order of the
// floating-point operations is the order of the table.
#pragma once

#include <cstddef>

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
bool route_applies(const flux_route<Flux, State>& r, int woody) {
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

// Applies the routes of a table in order; woody-only routes only when woody.
// The table may hold records that extend flux_route with more about each
// flux (how mortality sizes its fluxes).
template <class Route, class Flux, class State, std::size_t N>
void apply_routes(const Route (&routes)[N], const Flux& f, State& s, int woody) {
  for (const flux_route<Flux, State>& r : routes)
    if (route_applies(r, woody))
      apply_route(r, f, s);
}

// The allocation-day move: every storage-to-transfer flux is first set to the
// whole content of its storage pool, then the fluxes are applied, leaving each
// storage pool at exactly 0 and the moved amounts in the flux record.
template <class Flux, class State, std::size_t N>
void move_storage_to_transfer(const flux_route<Flux, State> (&routes)[N], Flux& f, State& s,
                              int woody) {
  for (const auto& r : routes)
    if (route_applies(r, woody))
      f.*r.flux = s.*r.from;
  apply_routes(routes, f, s, woody);
}

// Clears a displayed pool of a deciduous type that has fallen below 1e-10 at
// the end of the litterfall period; the amount removed is booked nowhere.
inline void clear_tiny_pool(double& pool) {
  if (pool < 1e-10)
    pool = 0.0;
}
