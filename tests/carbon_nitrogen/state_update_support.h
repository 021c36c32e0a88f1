// Shared by the tests of the two daily state updates: records seen as arrays
// of doubles, fields found by name, random days, and an independent oracle
// that applies a list of named routes in the listed order.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pindor_output_table.h"
#include "pindor_records.h"

namespace pindor_test {

template <class Record>
using doubles = std::array<double, sizeof(Record) / sizeof(double)>;

template <class Record>
doubles<Record> as_doubles(const Record& r) {
  return std::bit_cast<doubles<Record>>(r);
}

template <class Record>
Record from_doubles(const doubles<Record>& d) {
  return std::bit_cast<Record>(d);
}

// Index of a field, by name, among the doubles of a record that has output
// codes; extra lists the fields without a code as {name, offset} pairs.
struct named_offset {
  const char* name;
  std::size_t offset;
};

inline std::size_t field_index(output_record record, std::string_view name,
                               const std::vector<named_offset>& extra = {}) {
  for (const auto& v : output_vars)
    if (v.record == record && name == v.name)
      return v.offset / sizeof(double);
  for (const auto& e : extra)
    if (name == e.name)
      return e.offset / sizeof(double);
  ADD_FAILURE() << "no field named " << name;
  return 0;
}

// A route as the tables of the model give it: the flux, the pool it leaves
// and the pool it enters. from_source: a run-long source that grows with the
// pool it feeds.
enum class gate { every_day, woody_only, from_source };

struct named_route {
  const char* flux;
  const char* from;
  const char* to;
  gate when = gate::every_day;
};

// Applies named routes in order to array views of the records.
template <class Flux, class State>
void apply_named_routes(const std::vector<named_route>& routes, const doubles<Flux>& f,
                        doubles<State>& s, bool woody, output_record flux_record,
                        output_record state_record,
                        const std::vector<named_offset>& extra_flux_fields = {}) {
  for (const auto& r : routes) {
    if (r.when == gate::woody_only && !woody)
      continue;
    const double flux = f[field_index(flux_record, r.flux, extra_flux_fields)];
    s[field_index(state_record, r.to)] += flux;
    if (r.when == gate::from_source)
      s[field_index(state_record, r.from)] += flux;
    else
      s[field_index(state_record, r.from)] -= flux;
  }
}

// Fills every double of a record from a uniform distribution.
template <class Record>
Record random_record(std::mt19937_64& rng, double lo, double hi) {
  std::uniform_real_distribution<double> u(lo, hi);
  doubles<Record> d{};
  for (auto& x : d) x = u(rng);
  return from_doubles<Record>(d);
}

// Pools plus sinks minus sources: every field of a state record is a pool or
// a sink except the sources, given by index.
template <class State>
double stand_balance(const State& s, const std::vector<std::size_t>& sources) {
  const auto d = as_doubles(s);
  double total = 0.0;
  for (std::size_t i = 0; i < d.size(); ++i) {
    bool source = false;
    for (auto k : sources) source = source || k == i;
    if (source)
      total -= d[i];
    else
      total += d[i];
  }
  return total;
}

// What the tests of one element's state update know of it.
template <class Flux, class State>
struct update_tables {
  int (*update)(Flux&, State&, int, int, int);
  output_record flux_record;
  output_record state_record;
  std::vector<named_offset> uncoded_fluxes;  // flux fields without an output code
  std::vector<named_route> day_routes;       // in the order they are applied
  std::vector<named_route> storage_moves;    // of the allocation day
  std::vector<const char*> cleared_pools;    // below 1e-10 for deciduous types
  std::vector<const char*> sources;
  void (*computed_fluxes)(doubles<Flux>&) = nullptr;  // fluxes the update sets itself

  std::size_t flux(const char* name) const {
    return field_index(flux_record, name, uncoded_fluxes);
  }
  std::size_t pool(const char* name) const { return field_index(state_record, name); }

  double balance(const State& s) const {
    std::vector<std::size_t> src;
    for (const char* name : sources) src.push_back(pool(name));
    return stand_balance(s, src);
  }

  // The expected result of a day, from the route lists.
  void expected_day(doubles<Flux>& f, doubles<State>& s, bool alloc_day, bool woody,
                    bool evergreen) const {
    if (computed_fluxes)
      computed_fluxes(f);
    apply_named_routes<Flux, State>(day_routes, f, s, woody, flux_record, state_record,
                                    uncoded_fluxes);
    if (!alloc_day)
      return;
    for (const auto& r : storage_moves)
      if (woody || r.when != gate::woody_only)
        f[flux(r.flux)] = s[pool(r.from)];
    apply_named_routes<Flux, State>(storage_moves, f, s, woody, flux_record, state_record,
                                    uncoded_fluxes);
    if (!evergreen)
      for (const char* name : cleared_pools)
        if (s[pool(name)] < 1e-10)
          s[pool(name)] = 0.0;
  }
};

// Every flux random (those the update must leave alone included): the result
// matches the route lists bit for bit, and pools + sinks - sources is
// unchanged, for woody and non-woody, deciduous and evergreen types, on
// ordinary and allocation days.
template <class Flux, class State>
void check_random_days(const update_tables<Flux, State>& tables, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  for (int trial = 0; trial < 200; ++trial) {
    const int woody = trial % 2;
    const int alloc_day = (trial / 2) % 2;
    const int evergreen = (trial / 4) % 2;
    SCOPED_TRACE(testing::Message() << "trial " << trial << " woody " << woody << " alloc_day "
                                    << alloc_day << " evergreen " << evergreen);
    State s = random_record<State>(rng, 0.5, 2.0);
    Flux f = random_record<Flux>(rng, -0.05, 0.1);
    const double before = tables.balance(s);

    auto want_f = as_doubles(f);
    auto want_s = as_doubles(s);
    tables.expected_day(want_f, want_s, alloc_day, woody, evergreen);

    ASSERT_EQ(tables.update(f, s, alloc_day, woody, evergreen), 0);
    const auto got_s = as_doubles(s);
    const auto got_f = as_doubles(f);
    for (std::size_t i = 0; i < got_s.size(); ++i) EXPECT_EQ(got_s[i], want_s[i]) << "state " << i;
    for (std::size_t i = 0; i < got_f.size(); ++i) EXPECT_EQ(got_f[i], want_f[i]) << "flux " << i;
    EXPECT_NEAR(tables.balance(s), before, 1e-12);
  }
}

// With every flux 0: on the allocation day each storage pool ends at exactly
// 0, its flux holds the amount moved and nothing else changes; on an
// ordinary day nothing changes at all.
template <class Flux, class State>
void check_storage_moves(const update_tables<Flux, State>& tables) {
  std::mt19937_64 rng(11);
  State s = random_record<State>(rng, 0.1, 1.0);
  Flux f{};
  const auto before = as_doubles(s);
  ASSERT_EQ(tables.update(f, s, 1, 1, 1), 0);
  auto after = as_doubles(s);
  const auto moved = as_doubles(f);
  for (const auto& r : tables.storage_moves) {
    SCOPED_TRACE(r.flux);
    EXPECT_EQ(after[tables.pool(r.from)], 0.0);
    EXPECT_EQ(moved[tables.flux(r.flux)], before[tables.pool(r.from)]);
    EXPECT_EQ(after[tables.pool(r.to)], before[tables.pool(r.to)] + before[tables.pool(r.from)]);
    after[tables.pool(r.from)] = before[tables.pool(r.from)];
    after[tables.pool(r.to)] = before[tables.pool(r.to)];
  }
  EXPECT_EQ(after, before);

  State same = from_doubles<State>(before);
  Flux none{};
  tables.update(none, same, 0, 1, 1);
  EXPECT_EQ(as_doubles(same), before);
}

// A non-woody type leaves the given pools alone, on ordinary and allocation
// days, with every flux random except those zeroed.
template <class Flux, class State>
void check_woody_pools_unchanged(const update_tables<Flux, State>& tables,
                                 const std::vector<const char*>& pools,
                                 const std::vector<const char*>& zero_fluxes = {}) {
  std::mt19937_64 rng(7);
  for (int alloc_day : {0, 1}) {
    State s = random_record<State>(rng, 0.5, 2.0);
    auto f = as_doubles(random_record<Flux>(rng, 0.0, 0.1));
    for (const char* name : zero_fluxes) f[tables.flux(name)] = 0.0;
    Flux flux = from_doubles<Flux>(f);
    const auto before = as_doubles(s);
    tables.update(flux, s, alloc_day, 0, 0);
    const auto after = as_doubles(s);
    for (const char* name : pools)
      EXPECT_EQ(after[tables.pool(name)], before[tables.pool(name)]) << name;
  }
}

}  // namespace pindor_test
