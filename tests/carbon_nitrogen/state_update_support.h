// Shared by the tests of the two daily state updates: records seen as arrays
// of doubles, fields found by name, random days, and an independent oracle
// that applies a list of named routes in the listed order.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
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

}  // namespace pindor_test
